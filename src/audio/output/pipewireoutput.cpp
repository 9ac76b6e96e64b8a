#include "audio/output/pipewireoutput.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include "audio/common/threadtuning.h"
#include "audio/output/soundserver.h"

namespace tafelton {

namespace {

// A daemon whose graph has not pulled a first period by then is taken for
// one that cannot play (no sink, a stuck session manager).
constexpr auto kStartLimit = std::chrono::seconds(2);
constexpr std::uint32_t kChannels = 2;
constexpr std::size_t kFrameBytes = kChannels * sizeof(float);
// The rate node.latency is stated in: the graph's usual one, so that the
// quantum it settles on is exactly the power of two asked for.
constexpr unsigned kGraphRate = 48000;

void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

class PipeWireOutput final : public DeviceOutput {
public:
    PipeWireOutput(AudioOutput::RenderFn render, void* context) : m_render(render), m_context(context) {}
    ~PipeWireOutput() override { stop(); }

    bool open(const OutputRequest& request, OutputProblem& problem)
    {
        initialiseOnce();
        m_loop = pw_thread_loop_new("tafelton-pw", nullptr);
        if (!m_loop) {
            problem = {OutputProblem::Kind::NoDevice, "cannot start PipeWire's client"};
            return false;
        }
        m_pwContext = pw_context_new(pw_thread_loop_get_loop(m_loop), nullptr, 0);
        if (!m_pwContext || pw_thread_loop_start(m_loop) < 0) {
            problem = {OutputProblem::Kind::NoDevice, "cannot start PipeWire's client"};
            return false;
        }

        const unsigned quantum = static_cast<unsigned>(
            std::max(16.0, tuningKnob("TAFELTON_PIPEWIRE_QUANTUM", pipeWireQuantum(request.choice.latency))));
        m_periodFrames = std::max<std::size_t>(1, static_cast<std::size_t>(quantum) * request.rate / kGraphRate);
        // The graph holds about one period in flight besides the one being
        // pulled.
        m_bufferFrames = 2 * m_periodFrames;
        char latency[32];
        std::snprintf(latency, sizeof latency, "%u/%u", quantum, kGraphRate);

        pw_thread_loop_lock(m_loop);
        m_core = pw_context_connect(m_pwContext, nullptr, 0);
        bool connected = false;
        if (m_core) {
            pw_core_add_listener(m_core, &m_coreListener, &kCoreEvents, this);
            pw_properties* props = pw_properties_new(
                PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE, "Music",
                PW_KEY_APP_NAME, "Tafelton", PW_KEY_NODE_NAME, "tafelton", PW_KEY_NODE_LATENCY, latency, nullptr);
            // A chosen sink, and only that one: never another in its place
            // while it is missing or after it went (it is tried again).
            if (const std::optional<std::string> sink = serverSinkOf(request.choice.device)) {
                pw_properties_set(props, PW_KEY_TARGET_OBJECT, sink->c_str());
                pw_properties_set(props, PW_KEY_NODE_DONT_RECONNECT, "true");
                pw_properties_set(props, "node.dont-fallback", "true");
            }
            m_stream = pw_stream_new(m_core, "Cart wall", props);
        }
        if (m_stream) {
            pw_stream_add_listener(m_stream, &m_streamListener, &kStreamEvents, this);
            spa_audio_info_raw info{};
            info.format = SPA_AUDIO_FORMAT_F32;
            info.rate = static_cast<std::uint32_t>(request.rate);
            info.channels = kChannels;
            info.position[0] = SPA_AUDIO_CHANNEL_FL;
            info.position[1] = SPA_AUDIO_CHANNEL_FR;
            std::uint8_t buffer[512];
            spa_pod_builder builder{};
            spa_pod_builder_init(&builder, buffer, sizeof buffer);
            const spa_pod* params[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
            // RT_PROCESS: the mixer runs straight from the graph's data
            // thread. The client library's default set-up loads no real-time
            // module, so that thread asks for itself (see process()).
            const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS
                                                            | PW_STREAM_FLAG_RT_PROCESS);
            connected = params[0] && pw_stream_connect(m_stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) >= 0;
        }
        pw_thread_loop_unlock(m_loop);
        if (!connected) {
            problem = {OutputProblem::Kind::NoDevice,
                       m_core ? "PipeWire refused the stream" : "no PipeWire daemon answers"};
            return false;
        }
        // Open means sound flows: a stream that is linked but never pulled
        // would pass for a working output and swallow every press.
        const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
        while (m_pulled.load(std::memory_order_acquire) == 0) {
            if (failed(nullptr) || std::chrono::steady_clock::now() >= deadline) {
                problem = {OutputProblem::Kind::OpenFailed, "PipeWire did not start playing the stream"};
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The graph may run at a longer period than asked (a virtual
        // machine's floor, a user's setting): the queue, and with it what
        // counts as a late call, is the period it pulls.
        const std::size_t pulled = m_lastPull.load(std::memory_order_acquire);
        if (pulled > m_periodFrames) {
            m_periodFrames = pulled;
            m_bufferFrames = 2 * pulled;
        }
        return true;
    }

    void stop() override
    {
        if (!m_loop)
            return;
        m_stopping.store(true);
        // A period being mixed right now is let finish; none starts after.
        while (m_inProcess.load() != 0)
            std::this_thread::yield();
        pw_thread_loop_lock(m_loop);
        if (m_stream) {
            spa_hook_remove(&m_streamListener);
            pw_stream_destroy(m_stream);
            m_stream = nullptr;
        }
        if (m_core) {
            spa_hook_remove(&m_coreListener);
            pw_core_disconnect(m_core);
            m_core = nullptr;
        }
        pw_thread_loop_unlock(m_loop);
        pw_thread_loop_stop(m_loop);
        if (m_pwContext) {
            pw_context_destroy(m_pwContext);
            m_pwContext = nullptr;
        }
        pw_thread_loop_destroy(m_loop);
        m_loop = nullptr;
    }

private:
    // The graph's data thread, once per period.
    static void onProcess(void* self)
    {
        auto* me = static_cast<PipeWireOutput*>(self);
        me->m_inProcess.fetch_add(1);
        if (!me->m_stopping.load())
            me->process();
        me->m_inProcess.fetch_sub(1);
    }

    void process()
    {
        // Left as it is, the data thread competes with every busy process for
        // each period: it asks for real-time scheduling (directly, or through
        // RealtimeKit as a desktop user must). The first call is before the
        // output is handed out, so the request's cost is no one's.
        if (!m_tuned) {
            m_tuned = true;
            if (realtimeOutputWanted())
                makeThreadRealtime(kRealtimePriority);
        }
        pw_buffer* buffer = pw_stream_dequeue_buffer(m_stream);
        if (!buffer)
            return;
        spa_data& data = buffer->buffer->datas[0];
        if (data.data) {
            std::size_t frames = data.maxsize / kFrameBytes;
            if (buffer->requested)
                frames = std::min<std::size_t>(frames, buffer->requested);
            m_render(m_context, static_cast<float*>(data.data), frames, false);
            // Without a request the buffer's size says nothing of the period.
            m_lastPull.store(buffer->requested ? frames : 0, std::memory_order_relaxed);
            data.chunk->offset = 0;
            data.chunk->stride = static_cast<std::int32_t>(kFrameBytes);
            data.chunk->size = static_cast<std::uint32_t>(frames * kFrameBytes);
            m_pulled.fetch_add(1, std::memory_order_release);
        }
        pw_stream_queue_buffer(m_stream, buffer);
    }

    // The thread loop's thread.
    static void onStreamState(void* self, pw_stream_state, pw_stream_state state, const char*)
    {
        auto* me = static_cast<PipeWireOutput*>(self);
        if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED)
            me->lose();
    }

    // The thread loop's thread: an error on the core itself is the daemon
    // going away (or refusing us); one on another object is not ours to mind.
    static void onCoreError(void* self, std::uint32_t id, int, int, const char*)
    {
        if (id == PW_ID_CORE)
            static_cast<PipeWireOutput*>(self)->lose();
    }

    void lose()
    {
        if (!m_stopping.load())
            markFailed();
    }

    static pw_stream_events makeStreamEvents()
    {
        pw_stream_events events{};
        events.version = PW_VERSION_STREAM_EVENTS;
        events.state_changed = &PipeWireOutput::onStreamState;
        events.process = &PipeWireOutput::onProcess;
        return events;
    }
    static pw_core_events makeCoreEvents()
    {
        pw_core_events events{};
        events.version = PW_VERSION_CORE_EVENTS;
        events.error = &PipeWireOutput::onCoreError;
        return events;
    }
    static const pw_stream_events kStreamEvents;
    static const pw_core_events kCoreEvents;

    const AudioOutput::RenderFn m_render;
    void* const m_context;
    pw_thread_loop* m_loop = nullptr;
    pw_context* m_pwContext = nullptr;
    pw_core* m_core = nullptr;
    pw_stream* m_stream = nullptr;
    spa_hook m_coreListener{};
    spa_hook m_streamListener{};
    bool m_tuned = false;  // the graph's data thread only
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_inProcess{0};
    std::atomic<std::uint64_t> m_pulled{0};
    std::atomic<std::size_t> m_lastPull{0};  // frames of the graph's latest pull
};

const pw_stream_events PipeWireOutput::kStreamEvents = PipeWireOutput::makeStreamEvents();
const pw_core_events PipeWireOutput::kCoreEvents = PipeWireOutput::makeCoreEvents();

}  // namespace

unsigned pipeWireQuantum(LatencyPreset preset)
{
    // The graph runs at the smallest period any of its nodes asks for, so
    // this is forced on every other client while the wall is open: 256
    // frames (5.3 ms) is the period a recorder or a call already pulls a
    // desktop to, a wake-up rate the graph bears without gaps under load;
    // a press then waits half a period on average plus the one in flight.
    // Low halves it (2.7 ms, twice the wake-ups for everyone, and less
    // room under load); Safe leaves the graph near a desktop's own period.
    switch (preset) {
    case LatencyPreset::Low: return 128;
    case LatencyPreset::Safe: return 1024;
    case LatencyPreset::Normal: break;
    }
    return 256;
}

std::unique_ptr<AudioOutput> openPipeWireOutput(const OutputRequest& request, AudioOutput::RenderFn render,
                                                void* context, OutputProblem& problem)
{
    auto output = std::make_unique<PipeWireOutput>(render, context);
    if (output->open(request, problem))
        return output;
    return nullptr;
}

}  // namespace tafelton
