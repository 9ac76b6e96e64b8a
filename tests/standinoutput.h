#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/engine/audioengine.h"
#include "audio/output/audiooutput.h"

namespace tafelton::test {

// A sound device the test controls: there or not, calling the mixer from a
// thread of its own or stalled, breaking down by itself, late for one call,
// or saying it ran dry. It records the loudest sample it was given, so that
// a test can tell sound from silence without timing anything.
class StandInDevice {
public:
    std::atomic<bool> present{true};
    std::atomic<bool> stalled{false};
    std::atomic<bool> broken{false};
    // The device's better way (a sound server) is closed: the factory opens
    // a stand-in for it, marked as such, and nothing when asked for the
    // preferred way only.
    std::atomic<bool> preferredClosed{false};
    std::atomic<int> opened{0};
    // Each is taken by the next call and cleared: the call comes this much
    // later than its period; it says the device ran dry; the sound server
    // sent an underflow or an overflow notice before it.
    std::atomic<int> lateByMs{0};
    std::atomic<bool> underflowNext{false};
    std::atomic<bool> serverUnderflowNext{false};
    std::atomic<bool> serverOverflowNext{false};
    std::string absentReason = "no card in the stand-in";

    // Loudest sample since the last call, in thousandths of full scale.
    int takePeak() { return m_peak.exchange(0); }

    OutputFactory factory()
    {
        return [this](const OutputRequest& request, AudioOutput::RenderFn render, void* context,
                      OutputProblem& problem) -> std::unique_ptr<AudioOutput> {
            {
                std::lock_guard lock(m_mutex);
                m_lastChoice = request.choice;
            }
            if (!present.load() || (preferredClosed.load() && request.preferredOnly)) {
                problem = {OutputProblem::Kind::NoDevice, absentReason};
                return nullptr;
            }
            ++opened;
            auto output = std::make_unique<Output>(*this, render, context, request.figures);
            const bool standIn = preferredClosed.load();
            output->setRoute(standIn ? "second best" : "best", standIn);
            return output;
        };
    }

    // Engine options that open this device and watch it with quickWatchdog().
    AudioEngine::Options options()
    {
        AudioEngine::Options options;
        options.factory = factory();
        options.watchdog = quickWatchdog();
        return options;
    }

    // Timings that let a test see a stall and a return within milliseconds.
    static WatchdogTimings quickWatchdog()
    {
        WatchdogTimings t;
        t.checkEvery = std::chrono::milliseconds(2);
        t.stallAfter = std::chrono::milliseconds(300);
        t.stallPeriods = 1;
        t.reopenEvery = std::chrono::milliseconds(10);
        t.preferredEvery = std::chrono::milliseconds(10);
        return t;
    }

    // What the engine asked for last.
    OutputChoice lastChoice()
    {
        std::lock_guard lock(m_mutex);
        return m_lastChoice;
    }

private:
    class Output final : public AudioOutput {
    public:
        Output(StandInDevice& device, RenderFn render, void* context, OutputFigures* figures)
            : m_device(device), m_render(render), m_context(context), m_figures(figures), m_thread([this] { run(); })
        {}
        ~Output() override { stop(); }
        void stop() override
        {
            m_quit.store(true);
            if (m_thread.joinable())
                m_thread.join();
        }
        AudioOutputKind kind() const override { return AudioOutputKind::Automatic; }
        bool failed(std::string* detail) const override
        {
            if (!m_device.broken.load())
                return false;
            if (detail)
                *detail = "the stand-in broke";
            return true;
        }
        std::size_t periodFrames() const override { return kPeriod; }
        std::size_t bufferFrames() const override { return 2 * kPeriod; }

    private:
        static constexpr std::size_t kPeriod = 128;
        void run()
        {
            std::vector<float> buffer(2 * kPeriod);
            while (!m_quit.load()) {
                if (!m_device.stalled.load()) {
                    if (const int late = m_device.lateByMs.exchange(0))
                        std::this_thread::sleep_for(std::chrono::milliseconds(late));
                    if (m_figures && m_device.serverUnderflowNext.exchange(false))
                        m_figures->serverUnderflows.fetch_add(1);
                    if (m_figures && m_device.serverOverflowNext.exchange(false))
                        m_figures->serverOverflows.fetch_add(1);
                    m_render(m_context, buffer.data(), kPeriod, m_device.underflowNext.exchange(false));
                    float peak = 0;
                    for (float v : buffer)
                        peak = std::max(peak, std::abs(v));
                    const int thousandths = static_cast<int>(peak * 1000);
                    int seen = m_device.m_peak.load();
                    while (thousandths > seen && !m_device.m_peak.compare_exchange_weak(seen, thousandths)) {
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        StandInDevice& m_device;
        const RenderFn m_render;
        void* const m_context;
        OutputFigures* const m_figures;
        std::atomic<bool> m_quit{false};
        std::thread m_thread;
    };

    std::atomic<int> m_peak{0};
    std::mutex m_mutex;
    OutputChoice m_lastChoice;
};

// A sound server's stream as the test drives it: pump() hands audio out
// into its queue as the server would ask for it, played() moves the
// server's read index, and a start or a stop is mixed into the queued part
// behind that index (plus margin), as the real output does. history() is
// everything handed out, rewrites included. It calls the mixer only on the
// test's thread, so the engine must watch it with a watchdog that never
// fires (options()).
class StandInQueue {
public:
    static constexpr std::size_t kMargin = 64;
    // What the output says it keeps ahead of the listener; set before init.
    std::size_t heardAfter = 0;

    AudioEngine::Options options()
    {
        AudioEngine::Options options;
        options.factory = [this](const OutputRequest& request, AudioOutput::RenderFn render, void* context,
                                 OutputProblem&) -> std::unique_ptr<AudioOutput> {
            return std::make_unique<Output>(*this, request.figures, render, context);
        };
        options.watchdog.stallAfter = std::chrono::hours(1);
        return options;
    }

    void pump(std::size_t frames)
    {
        std::lock_guard lock(m_mutex);
        const std::size_t at = m_history.size();
        if (m_figures)
            m_figures->queuedAtCall.store(static_cast<std::int64_t>(at / 2) - m_readIndex);
        m_history.resize(at + 2 * frames);
        m_render(m_context, m_history.data() + at, frames, false);
    }
    void played(std::int64_t readIndex)
    {
        std::lock_guard lock(m_mutex);
        m_readIndex = readIndex;
    }
    std::vector<float> history()
    {
        std::lock_guard lock(m_mutex);
        return m_history;
    }
    // The first frame of the last rewrite, -1 before any.
    std::int64_t rewrittenFrom()
    {
        std::lock_guard lock(m_mutex);
        return m_rewrittenFrom;
    }

private:
    class Output final : public AudioOutput {
    public:
        Output(StandInQueue& queue, OutputFigures* figures, RenderFn render, void* context)
            : m_queue(queue), m_figures(figures)
        {
            std::lock_guard lock(queue.m_mutex);
            queue.m_render = render;
            queue.m_context = context;
            queue.m_figures = figures;
        }
        void stop() override {}
        AudioOutputKind kind() const override { return AudioOutputKind::Automatic; }
        std::size_t periodFrames() const override { return 512; }
        std::size_t bufferFrames() const override { return 4096; }
        std::size_t heardAfterFrames() const override { return m_queue.heardAfter; }
        void startSoon(StartEarlyFn startEarly, void* context) override
        {
            std::lock_guard lock(m_queue.m_mutex);
            const auto written = static_cast<std::int64_t>(m_queue.m_history.size() / 2);
            const std::int64_t from = m_queue.m_readIndex + static_cast<std::int64_t>(kMargin);
            if (from >= written)
                return;
            if (m_figures) {
                m_figures->rewriteFrom.store(from);
                m_figures->rewriteReadIndex.store(m_queue.m_readIndex);
            }
            if (startEarly(context, m_queue.m_history.data() + 2 * from, static_cast<std::size_t>(written - from)))
                m_queue.m_rewrittenFrom = from;
        }

    private:
        StandInQueue& m_queue;
        OutputFigures* const m_figures;
    };

    std::mutex m_mutex;
    AudioOutput::RenderFn m_render = nullptr;
    void* m_context = nullptr;
    OutputFigures* m_figures = nullptr;
    std::vector<float> m_history;
    std::int64_t m_readIndex = 0;
    std::int64_t m_rewrittenFrom = -1;
};

}  // namespace tafelton::test
