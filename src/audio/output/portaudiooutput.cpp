#include "audio/output/portaudiooutput.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <pa_linux_alsa.h>
#include <portaudio.h>

#include "audio/common/threadtuning.h"
#include "audio/output/latencypresets.h"

namespace tafelton {

namespace {

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
void quietJack(const char*) {}

// PortAudio's start, stop and device list must not run on two threads at
// once; the device list and the watchdog's reopening may.
std::mutex& portAudioLock()
{
    static std::mutex lock;
    return lock;
}

// One use of PortAudio: initialised for as long as it lives. PortAudio
// counts these, and only the last release rescans the devices on the next
// start, which is what lets a device that came back be found.
class PortAudioSession {
public:
    PortAudioSession()
    {
        // ALSA and JACK print their probing of absent devices and servers.
        snd_lib_error_set_handler(quietAlsa);
        jack_set_error_function(quietJack);
        jack_set_info_function(quietJack);
        m_error = Pa_Initialize();
    }
    ~PortAudioSession()
    {
        if (m_error == paNoError)
            Pa_Terminate();
    }
    PortAudioSession(const PortAudioSession&) = delete;
    PortAudioSession& operator=(const PortAudioSession&) = delete;

    PaError error() const { return m_error; }

private:
    PaError m_error;
};

// PortAudio's words for an error, with the host's own (ALSA's) where
// PortAudio only says that the host failed.
std::string errorText(PaError error)
{
    if (error == paUnanticipatedHostError) {
        const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo();
        if (host && host->errorText && *host->errorText)
            return host->errorText;
    }
    return Pa_GetErrorText(error);
}

// Why the system's default output is missing, in ALSA's words when ALSA can
// say (the sound server refused the connection, no card, ...).
std::string whyNoDefaultDevice()
{
    snd_pcm_t* pcm = nullptr;
    const int rc = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (rc < 0)
        return snd_strerror(rc);
    snd_pcm_close(pcm);
    return Pa_GetErrorText(paDeviceUnavailable);
}

bool playsStereo(const PaDeviceInfo* info)
{
    return info && info->maxOutputChannels >= 2;
}

PaDeviceIndex findDevice(const std::string& name)
{
    if (name.empty())
        return Pa_GetDefaultOutputDevice();
    const PaDeviceIndex count = Pa_GetDeviceCount();
    PaDeviceIndex found = paNoDevice;
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (!playsStereo(info) || name != info->name)
            continue;
        // The same name under two host APIs: the default host's one.
        if (found == paNoDevice || info->hostApi == Pa_GetDefaultHostApi())
            found = i;
    }
    return found;
}

class PortAudioOutput final : public DeviceOutput {
public:
    PortAudioOutput(AudioOutput::RenderFn render, void* context) : m_render(render), m_context(context) {}

    ~PortAudioOutput() override
    {
        std::lock_guard lock(portAudioLock());
        stopLocked();
        if (m_stream)
            Pa_CloseStream(m_stream);
        m_stream = nullptr;
        m_session.reset();
    }

    // Caller holds portAudioLock().
    bool open(const OutputRequest& request, OutputProblem& problem)
    {
        m_session = std::make_unique<PortAudioSession>();
        if (m_session->error() != paNoError) {
            problem = {OutputProblem::Kind::NoDevice, errorText(m_session->error())};
            return false;
        }
        const PaDeviceIndex device = findDevice(request.choice.device);
        const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
        if (!playsStereo(info)) {
            if (!request.choice.device.empty())
                problem = {OutputProblem::Kind::DeviceNotFound, request.choice.device};
            else
                problem = {OutputProblem::Kind::NoDevice, whyNoDefaultDevice()};
            return false;
        }
        const LatencyFigures figures = deviceLatency(request.choice.latency);
        PaStreamParameters params{};
        params.device = device;
        params.channelCount = 2;
        params.sampleFormat = paFloat32;
        params.suggestedLatency = tuningKnob("TAFELTON_AUDIO_LATENCY_MS", figures.queuedSeconds * 1000) / 1000;
        const auto perCallback = static_cast<unsigned long>(
            tuningKnob("TAFELTON_AUDIO_PERIOD", static_cast<double>(figures.framesPerCallback)));
        PaError rc = Pa_OpenStream(&m_stream, nullptr, &params, request.rate,
                                   perCallback ? perCallback : paFramesPerBufferUnspecified, paNoFlag,
                                   &PortAudioOutput::callback, this);
        if (rc != paNoError) {
            m_stream = nullptr;
            problem = {OutputProblem::Kind::OpenFailed, errorText(rc)};
            return false;
        }
        Pa_SetStreamFinishedCallback(m_stream, &PortAudioOutput::finished);
        // The callback thread at real-time priority where the process may
        // have it, so that a busy machine cannot make the device run dry.
        const PaHostApiInfo* host = Pa_GetHostApiInfo(info->hostApi);
        if (host && host->type == paALSA && realtimeOutputWanted())
            PaAlsa_EnableRealtimeScheduling(m_stream, 1);
        if (const PaStreamInfo* streamInfo = Pa_GetStreamInfo(m_stream))
            m_bufferFrames = static_cast<std::size_t>(std::max(0.0, streamInfo->outputLatency) * request.rate);
        m_periodFrames = perCallback;
        rc = Pa_StartStream(m_stream);
        if (rc != paNoError) {
            problem = {OutputProblem::Kind::OpenFailed, errorText(rc)};
            return false;
        }
        m_started = true;
        return true;
    }

    void stop() override
    {
        std::lock_guard lock(portAudioLock());
        stopLocked();
    }

private:
    void stopLocked()
    {
        if (!m_started)
            return;
        m_stopping.store(true, std::memory_order_release);
        // Abort, not stop: nothing waits for queued audio of a device that
        // may be gone, and the engine has ended its streams already.
        Pa_AbortStream(m_stream);
        m_started = false;
    }

    static int callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags flags, void* self)
    {
        auto* me = static_cast<PortAudioOutput*>(self);
        me->m_render(me->m_context, static_cast<float*>(output), frames, (flags & paOutputUnderflow) != 0);
        return paContinue;
    }

    // PortAudio's thread ended; unless we stopped it, the device gave up.
    static void finished(void* self)
    {
        auto* me = static_cast<PortAudioOutput*>(self);
        if (!me->m_stopping.load(std::memory_order_acquire))
            me->markFailed();
    }

    const AudioOutput::RenderFn m_render;
    void* const m_context;
    std::unique_ptr<PortAudioSession> m_session;
    PaStream* m_stream = nullptr;
    bool m_started = false;
    std::atomic<bool> m_stopping{false};
};

}  // namespace

std::vector<OutputDevice> listOutputDevices()
{
    std::lock_guard lock(portAudioLock());
    PortAudioSession session;
    std::vector<OutputDevice> devices;
    if (session.error() != paNoError)
        return devices;
    const PaDeviceIndex defaultDevice = Pa_GetDefaultOutputDevice();
    const PaDeviceIndex count = Pa_GetDeviceCount();
    for (PaDeviceIndex i = 0; i < count; ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (!playsStereo(info))
            continue;
        const PaHostApiInfo* host = Pa_GetHostApiInfo(info->hostApi);
        OutputDevice device{info->name, host ? host->name : "", i == defaultDevice, {}};
        if (device.isDefault)
            devices.insert(devices.begin(), std::move(device));
        else
            devices.push_back(std::move(device));
    }
    return devices;
}

std::unique_ptr<AudioOutput> openPortAudioOutput(const OutputRequest& request, AudioOutput::RenderFn render,
                                                 void* context, OutputProblem& problem)
{
    auto output = std::make_unique<PortAudioOutput>(render, context);
    {
        std::lock_guard lock(portAudioLock());
        if (output->open(request, problem))
            return output;
    }
    return nullptr;  // the destructor closes what was opened
}

}  // namespace tafelton
