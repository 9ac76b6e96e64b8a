#include "audio/output/builtinoutputs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "audio/output/pipewireoutput.h"
#include "audio/output/portaudiooutput.h"
#include "audio/output/pulseoutput.h"
#include "audio/output/soundserver.h"
#include "audio/common/threadtuning.h"

namespace tafelton {

namespace {

bool nullRequestedByEnvironment()
{
    const char* value = std::getenv("TAFELTON_AUDIO_OUTPUT");
    return value && std::strcmp(value, "null") == 0;
}

// TAFELTON_AUDIO_BACKEND=portaudio skips the sound server, =pulse its
// PulseAudio protocol even on PipeWire, =pipewire all but PipeWire's own
// stream: to measure the difference.
bool backendAllowed(const char* backend)
{
    const char* only = std::getenv("TAFELTON_AUDIO_BACKEND");
    return !only || !*only || std::strcmp(only, backend) == 0;
}

// Consumes frames at the real rate without a device, so that positions
// advance and streams end exactly as they would with a sound card. Its
// clock thread is scheduled like a device's callback thread.
class RealTimeNullOutput final : public AudioOutput {
public:
    // Calls of about 5.8 ms, as a low-latency device makes them.
    static constexpr std::size_t kPeriod = 256;

    RealTimeNullOutput(int rate, RenderFn render, void* context) : m_rate(rate), m_render(render), m_context(context)
    {
        m_running.store(true);
        m_thread = std::thread([this] { run(); });
    }
    ~RealTimeNullOutput() override { stop(); }

    void stop() override
    {
        m_running.store(false);
        if (m_thread.joinable())
            m_thread.join();
    }

    AudioOutputKind kind() const override { return AudioOutputKind::RealTimeNull; }
    std::size_t periodFrames() const override { return kPeriod; }
    // What a device would hold: two periods.
    std::size_t bufferFrames() const override { return 2 * kPeriod; }

private:
    void run()
    {
        nameThread("tafelton-clock");
        if (realtimeOutputWanted())
            makeThreadRealtime(kRealtimePriority);
        using Clock = std::chrono::steady_clock;
        const auto period = std::chrono::nanoseconds(static_cast<std::int64_t>(kPeriod) * 1000000000 / m_rate);
        std::vector<float> buffer(kPeriod * 2);
        const auto origin = Clock::now();
        std::int64_t rendered = 0;
        auto next = origin;
        while (m_running.load(std::memory_order_relaxed)) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin);
            const std::int64_t due = elapsed.count() * m_rate / 1000000000;
            // After a stall (suspend, debugger) catch up at most a second
            // rather than racing through everything that was missed.
            if (due - rendered > m_rate)
                rendered = due - m_rate;
            while (rendered < due) {
                const auto n = static_cast<std::size_t>(std::min<std::int64_t>(due - rendered, kPeriod));
                m_render(m_context, buffer.data(), n, false);
                rendered += static_cast<std::int64_t>(n);
            }
            next += period;
            const auto now = Clock::now();
            if (next < now)
                next = now;
            std::this_thread::sleep_until(next);
        }
    }

    const int m_rate;
    const RenderFn m_render;
    void* const m_context;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

// Nothing pulls; the owner mixes with AudioEngine::render().
class DrivenOutput final : public AudioOutput {
public:
    void stop() override {}
    AudioOutputKind kind() const override { return AudioOutputKind::Driven; }
};

}  // namespace

std::unique_ptr<AudioOutput> openBuiltInOutput(const OutputRequest& request, AudioOutput::RenderFn render,
                                               void* context, OutputProblem& problem)
{
    switch (request.kind) {
    case AudioOutputKind::Driven:
        return std::make_unique<DrivenOutput>();
    case AudioOutputKind::RealTimeNull:
        return std::make_unique<RealTimeNullOutput>(request.rate, render, context);
    case AudioOutputKind::Automatic:
        break;
    }
    if (nullRequestedByEnvironment())
        return std::make_unique<RealTimeNullOutput>(request.rate, render, context);
    // A chosen device goes through PortAudio (ALSA, JACK), and so does the
    // default one when told to.
    if (!request.choice.device.empty() || !(backendAllowed("pulse") || backendAllowed("pipewire"))) {
        if (request.preferredOnly)
            return nullptr;
        auto output = openPortAudioOutput(request, render, context, problem);
        if (output)
            output->setRoute("PortAudio", false);
        return output;
    }
    // The default device on a desktop is the sound server: talk to it in
    // its own terms when it answers. Anything less is a stand-in, which the
    // engine replaces once the server is back.
    const ServerRoute route = routeForServer(soundServerName());
    const bool nativePipeWire = route == ServerRoute::PipeWire && backendAllowed("pipewire");
    if (nativePipeWire) {
        if (auto output = openPipeWireOutput(request, render, context, problem)) {
            output->setRoute("PipeWire", false);
            return output;
        }
    }
    if (route != ServerRoute::None && backendAllowed("pulse") && !(nativePipeWire && request.preferredOnly)) {
        if (auto output = openPulseOutput(request, render, context, problem)) {
            output->setRoute(route == ServerRoute::PipeWire ? "PulseAudio (on PipeWire)" : "PulseAudio", nativePipeWire);
            return output;
        }
    }
    if (request.preferredOnly)
        return nullptr;
    auto output = openPortAudioOutput(request, render, context, problem);
    if (output)
        output->setRoute("PortAudio", true);
    return output;
}

}  // namespace tafelton
