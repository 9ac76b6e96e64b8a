#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "audio/output/audiooutput.h"
#include "audio/output/callbackmeter.h"
#include "audio/output/outputgate.h"

namespace tafelton {

// How quickly a dead output is noticed and retried.
struct WatchdogTimings {
    std::chrono::milliseconds checkEvery{20};
    // An output that made no call for this long, and for stallPeriods of its
    // periods, is taken for gone. Well above the worst stalls of a busy
    // machine, since giving the output up ends every clip on air.
    std::chrono::milliseconds stallAfter{500};
    int stallPeriods = 16;
    std::chrono::milliseconds reopenEvery{1000};
    // While a stand-in plays, how often the output it stands in for is tried.
    std::chrono::milliseconds preferredEvery{2000};
};

// Owns the engine's output: opens it, watches that it keeps calling, gives
// it up when it stalls or fails, and opens it again about every second
// until it comes back. A new choice of device or latency is applied the
// same way. While a stand-in plays (an output the factory marked as a
// fallback), the preferred output is tried every few seconds and takes over
// without a gap once it opens. Everything but the first opening happens on
// its own thread.
class OutputSupervisor {
public:
    struct Hooks {
        // Watchdog thread, after available() turned false and before the
        // broken output is closed: every stream that was given to the mixer
        // is gone.
        std::function<void()> lost;
        // Watchdog thread: available(), problem() or route() changed.
        std::function<void()> changed;
    };

    OutputSupervisor(OutputFactory factory, AudioOutput::RenderFn render, void* context, CallbackMeter& meter,
                     Hooks hooks, WatchdogTimings timings);
    ~OutputSupervisor();
    OutputSupervisor(const OutputSupervisor&) = delete;
    OutputSupervisor& operator=(const OutputSupervisor&) = delete;

    // Owner thread, once: opens the output now and returns whether it runs.
    // Outputs that can fail are then watched (and retried) on a thread.
    bool start(const OutputRequest& request);
    // Any thread: moves to another device or latency; the outcome shows in
    // available() and problem() and is announced through Hooks::changed,
    // also when it is the state as before.
    void choose(const OutputChoice& choice);
    // Any thread, after a start was queued: passes it on to the output
    // (AudioOutput::startSoon) unless the output is being replaced.
    void startSoon(AudioOutput::StartEarlyFn startEarly, void* context);
    // Owner thread: closes the output and ends the thread. Afterwards the
    // render function is never called again.
    void shutdown();

    bool available() const { return m_available.load(std::memory_order_acquire); }     // any thread
    OutputProblem problem() const;                                                     // any thread
    AudioOutputKind kind() const;                                                      // any thread
    OutputChoice choice() const;                                                       // any thread
    std::uint64_t losses() const { return m_losses.load(std::memory_order_relaxed); }  // any thread
    // The way the sound takes now (AudioOutput::routeName), and whether that
    // is a stand-in for the preferred one. Any thread.
    std::string route() const;
    bool onFallback() const;

private:
    void run();
    bool open(OutputProblem& problem);
    std::unique_ptr<AudioOutput> openThroughGate(const OutputRequest& request, std::unique_ptr<OutputGate>& gate,
                                                 OutputProblem& problem);
    bool returnToPreferred();
    void adopt(std::unique_ptr<AudioOutput> output, std::unique_ptr<OutputGate> gate);
    void close();
    void giveUp(const OutputProblem& why);
    bool stalled(std::chrono::steady_clock::time_point now);
    void publish(bool available, const OutputProblem& problem, AudioOutputKind kind);
    void publishRoute(const AudioOutput* output);

    const OutputFactory m_factory;
    const AudioOutput::RenderFn m_render;
    void* const m_context;
    CallbackMeter& m_meter;
    const Hooks m_hooks;
    const WatchdogTimings m_timings;

    // Owner thread until start() returns, then the watchdog thread only;
    // replaced under m_outputMutex, which startSoon() only tries to take.
    std::unique_ptr<AudioOutput> m_output;
    std::unique_ptr<OutputGate> m_gate;  // m_output's; outlives its calls
    OutputGate::Shared m_gates;
    std::mutex m_outputMutex;
    OutputRequest m_request;
    std::uint64_t m_seenCallbacks = 0;
    bool m_quietPublish = false;
    std::chrono::steady_clock::time_point m_lastProgress;

    std::atomic<bool> m_available{false};
    std::atomic<std::uint64_t> m_losses{0};

    mutable std::mutex m_mutex;  // guards what follows
    std::condition_variable m_cv;
    OutputProblem m_problem;
    bool m_announced = false;
    bool m_announceOutcome = false;  // the next publish() is a choice's outcome
    AudioOutputKind m_kind = AudioOutputKind::Automatic;
    std::string m_route;
    bool m_onFallback = false;
    OutputChoice m_choice;
    std::optional<OutputChoice> m_pendingChoice;
    bool m_quit = false;
    std::thread m_thread;
};

}  // namespace tafelton
