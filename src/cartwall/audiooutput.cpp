#include "cartwall/audiooutput.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <portaudio.h>
#include <pthread.h>

namespace tafelton {

namespace {

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
void quietJack(const char*) {}

bool nullRequestedByEnvironment()
{
    const char* value = std::getenv("TAFELTON_AUDIO_OUTPUT");
    return value && std::strcmp(value, "null") == 0;
}

// Consumes frames at the real rate without a device, so that positions
// advance and streams end exactly as they would with a sound card.
class RealTimeNullOutput final : public AudioOutput {
public:
    RealTimeNullOutput(int rate, RenderFn render, void* context)
        : m_rate(rate), m_render(render), m_context(context)
    {
    }
    ~RealTimeNullOutput() override { stop(); }

    bool start() override
    {
        if (m_thread.joinable())
            return true;
        m_running.store(true);
        m_thread = std::thread([this] { run(); });
        return true;
    }

    void stop() override
    {
        m_running.store(false);
        if (m_thread.joinable())
            m_thread.join();
    }

    AudioOutputKind kind() const override { return AudioOutputKind::RealTimeNull; }

private:
    void run()
    {
        pthread_setname_np(pthread_self(), "tafelton-clock");
        using Clock = std::chrono::steady_clock;
        constexpr auto period = std::chrono::milliseconds(10);
        constexpr std::size_t maxBlock = 1024;
        std::vector<float> buffer(maxBlock * 2);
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
                const auto n = static_cast<std::size_t>(std::min<std::int64_t>(due - rendered, maxBlock));
                m_render(m_context, buffer.data(), n);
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
    bool start() override { return true; }
    void stop() override {}
    AudioOutputKind kind() const override { return AudioOutputKind::Driven; }
};

// The default sound device through PortAudio. The stream is opened once and
// runs until stop(): starting and stopping it per clip loses the first
// moments of sound on PulseAudio.
class PortAudioOutput final : public AudioOutput {
public:
    static std::unique_ptr<PortAudioOutput> open(int rate, RenderFn render, void* context)
    {
        // ALSA and JACK print their probing of absent devices and servers.
        snd_lib_error_set_handler(quietAlsa);
        jack_set_error_function(quietJack);
        jack_set_info_function(quietJack);
        if (Pa_Initialize() != paNoError)
            return nullptr;
        std::unique_ptr<PortAudioOutput> output(new PortAudioOutput(render, context));
        output->m_initialised = true;
        if (Pa_GetDeviceCount() <= 0)
            return nullptr;
        const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
        const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
        if (!info || info->maxOutputChannels < 2)
            return nullptr;
        PaStreamParameters params{};
        params.device = device;
        params.channelCount = 2;
        params.sampleFormat = paFloat32;
        // A press should sound at once; the device's low latency is what it
        // claims to manage, with a floor against underruns on busy machines.
        params.suggestedLatency = std::max(info->defaultLowOutputLatency, 0.02);
        const PaError rc = Pa_OpenStream(&output->m_stream, nullptr, &params, rate, paFramesPerBufferUnspecified,
                                         paNoFlag, &PortAudioOutput::callback, output.get());
        if (rc != paNoError) {
            output->m_stream = nullptr;
            return nullptr;
        }
        return output;
    }

    ~PortAudioOutput() override
    {
        stop();
        if (m_stream)
            Pa_CloseStream(m_stream);
        if (m_initialised)
            Pa_Terminate();
    }

    bool start() override
    {
        if (m_started)
            return true;
        m_started = Pa_StartStream(m_stream) == paNoError;
        return m_started;
    }

    void stop() override
    {
        if (m_started) {
            Pa_StopStream(m_stream);
            m_started = false;
        }
    }

    AudioOutputKind kind() const override { return AudioOutputKind::Automatic; }

private:
    PortAudioOutput(RenderFn render, void* context) : m_render(render), m_context(context) {}

    static int callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* self)
    {
        auto* me = static_cast<PortAudioOutput*>(self);
        me->m_render(me->m_context, static_cast<float*>(output), frames);
        return paContinue;
    }

    const RenderFn m_render;
    void* const m_context;
    PaStream* m_stream = nullptr;
    bool m_initialised = false;
    bool m_started = false;
};

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::create(AudioOutputKind requested, int rate, RenderFn render,
                                                 void* context)
{
    if (requested == AudioOutputKind::Driven)
        return std::make_unique<DrivenOutput>();
    if (requested == AudioOutputKind::Automatic && !nullRequestedByEnvironment()) {
        auto device = PortAudioOutput::open(rate, render, context);
        if (device && device->start())
            return device;
    }
    return std::make_unique<RealTimeNullOutput>(rate, render, context);
}

}  // namespace tafelton
