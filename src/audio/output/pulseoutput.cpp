#include "audio/output/pulseoutput.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <pulse/pulseaudio.h>

#include "audio/common/threadtuning.h"
#include "audio/output/latencypresets.h"
#include "audio/output/soundserver.h"

namespace tafelton {

namespace {

// A server that does not answer within this time is taken for absent.
constexpr auto kConnectLimit = std::chrono::seconds(2);
constexpr std::size_t kFrameBytes = 2 * sizeof(float);
// A start is mixed in no nearer to what the server plays now than this,
// so that the rewrite lands before the server reads it.
constexpr double kRewriteMarginMs = 4.0;

class PulseOutput final : public DeviceOutput {
public:
    PulseOutput(AudioOutput::RenderFn render, void* context) : m_render(render), m_context(context) {}
    ~PulseOutput() override { stop(); }

    bool open(const OutputRequest& request, OutputProblem& problem)
    {
        m_loop = pa_threaded_mainloop_new();
        if (!m_loop || pa_threaded_mainloop_start(m_loop) < 0) {
            problem = {OutputProblem::Kind::NoDevice, "cannot start the sound server's client"};
            return false;
        }
        pa_threaded_mainloop_lock(m_loop);
        m_ctx = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Tafelton");
        pa_context_set_state_callback(m_ctx, &PulseOutput::onContextState, this);
        const bool connecting = m_ctx && pa_context_connect(m_ctx, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
        pa_threaded_mainloop_unlock(m_loop);
        if (!connecting || !waitFor([this] { return contextSettled(); }) || !contextReady()) {
            problem = {OutputProblem::Kind::NoDevice, lastError()};
            return false;
        }

        const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(request.rate), 2};
        const LatencyFigures figures = serverLatency(request.choice.latency);
        const double queuedMs = tuningKnob("TAFELTON_AUDIO_LATENCY_MS", figures.queuedSeconds * 1000);
        const double period = tuningKnob("TAFELTON_AUDIO_PERIOD", static_cast<double>(figures.framesPerCallback));
        m_bufferFrames = static_cast<std::size_t>(queuedMs * request.rate / 1000);
        m_rate = request.rate;
        m_figures = request.figures;
        // What was handed out, to rewrite from: the whole queue with room to
        // spare, and never under a second.
        const double historySeconds = std::max(1.0, queuedMs / 1000 + 0.25);
        m_history.assign(2 * static_cast<std::size_t>(historySeconds * request.rate), 0.0f);
        m_scratch.assign(m_history.size(), 0.0f);
        m_rewrite = tuningKnob("TAFELTON_AUDIO_REWRITE", 1) != 0;
        m_periodFrames = static_cast<std::size_t>(std::max(period, 32.0));
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = static_cast<std::uint32_t>(m_bufferFrames * kFrameBytes);
        // Play on through an empty queue: a late fill is a short gap, not a
        // stream that stops and waits to be filled up again.
        attr.prebuf = 0;
        attr.minreq = static_cast<std::uint32_t>(m_periodFrames * kFrameBytes);
        attr.fragsize = static_cast<std::uint32_t>(-1);

        pa_threaded_mainloop_lock(m_loop);
        pa_channel_map map;
        pa_channel_map_init_stereo(&map);
        m_stream = pa_stream_new(m_ctx, "Cart wall", &format, &map);
        bool connected = false;
        if (m_stream) {
            pa_stream_set_state_callback(m_stream, &PulseOutput::onStreamState, this);
            pa_stream_set_write_callback(m_stream, &PulseOutput::onWrite, this);
            pa_stream_set_underflow_callback(m_stream, &PulseOutput::onUnderflow, this);
            pa_stream_set_overflow_callback(m_stream, &PulseOutput::onOverflow, this);
            const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING
                                                              | PA_STREAM_AUTO_TIMING_UPDATE);
            // A chosen sink holds the stream: were the sink to go, the server
            // would move it to another one, maybe the one on air. The stream
            // fails instead, and the sink is tried again.
            const std::optional<std::string> sink = serverSinkOf(request.choice.device);
            const auto sinkFlags = sink ? static_cast<pa_stream_flags_t>(flags | PA_STREAM_DONT_MOVE) : flags;
            connected =
                pa_stream_connect_playback(m_stream, sink ? sink->c_str() : nullptr, &attr, sinkFlags, nullptr, nullptr)
                >= 0;
        }
        pa_threaded_mainloop_unlock(m_loop);
        if (!connected || !waitFor([this] { return streamSettled(); }) || !streamReady()) {
            problem = {OutputProblem::Kind::OpenFailed, lastError()};
            return false;
        }
        return true;
    }

    void stop() override
    {
        if (!m_loop)
            return;
        m_stopping.store(true, std::memory_order_release);
        pa_threaded_mainloop_lock(m_loop);
        if (m_stream) {
            pa_stream_set_write_callback(m_stream, nullptr, nullptr);
            pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
            pa_stream_set_overflow_callback(m_stream, nullptr, nullptr);
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
            m_stream = nullptr;
        }
        if (m_ctx) {
            pa_context_set_state_callback(m_ctx, nullptr, nullptr);
            pa_context_disconnect(m_ctx);
            pa_context_unref(m_ctx);
            m_ctx = nullptr;
        }
        pa_threaded_mainloop_unlock(m_loop);
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }

    // A press need not wait behind the queue: the server keeps what it was
    // given until it plays it, and takes a write that seeks back over it.
    // The start (or a stop's fade) is mixed into the part not yet heard,
    // which is written again in place.
    void startSoon(StartEarlyFn startEarly, void* context) override
    {
        if (!m_loop || !m_rewrite)
            return;
        const auto asked = std::chrono::steady_clock::now();
        pa_threaded_mainloop_lock(m_loop);
        const std::int64_t readIndex = serverPlace().readIndex;
        if (readIndex >= 0) {
            const auto capacity = static_cast<std::int64_t>(m_history.size() / 2);
            const auto heard = readIndex + static_cast<std::int64_t>(kRewriteMarginMs * m_rate / 1000);
            const std::int64_t from = std::max(heard, m_written - capacity + 1);
            if (from < m_written) {
                if (m_figures) {
                    m_figures->rewriteFrom.store(from, std::memory_order_relaxed);
                    m_figures->rewriteReadIndex.store(readIndex, std::memory_order_relaxed);
                }
                const auto frames = static_cast<std::size_t>(m_written - from);
                copyHistory(from, frames, m_scratch.data(), true);
                if (startEarly(context, m_scratch.data(), frames)) {
                    const auto bytes = static_cast<std::int64_t>(frames * kFrameBytes);
                    if (pa_stream_write(m_stream, m_scratch.data(), frames * kFrameBytes, nullptr, -bytes,
                                        PA_SEEK_RELATIVE)
                        >= 0)
                        copyHistory(from, frames, m_scratch.data(), false);
                }
            }
        }
        pa_threaded_mainloop_unlock(m_loop);
        if (m_figures) {
            // Waiting for the lock counts too: the output's own call may
            // have held it, and a call of its own waits just the same.
            const std::int64_t held =
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - asked).count();
            std::int64_t known = m_figures->holdNs.load(std::memory_order_relaxed);
            while (held > known && !m_figures->holdNs.compare_exchange_weak(known, held, std::memory_order_relaxed)) {
            }
        }
    }

private:
    // With the main loop locked: where the server stands in everything
    // written, in frames (both -1 while it cannot tell). `heard`: what the
    // listener hears now; `readIndex`: the frame the server's sink takes in
    // next. What the sink took in already is past changing (rewriting it
    // would need the sink to rewind).
    struct ServerPlace {
        std::int64_t heard = -1;
        std::int64_t readIndex = -1;
    };
    ServerPlace serverPlace() const
    {
        pa_usec_t playing = 0;
        const pa_timing_info* timing = m_stream ? pa_stream_get_timing_info(m_stream) : nullptr;
        if (!timing || pa_stream_get_state(m_stream) != PA_STREAM_READY || pa_stream_get_time(m_stream, &playing) != 0)
            return {};
        const auto frames = [this](double usec) { return static_cast<std::int64_t>(usec * m_rate / 1e6); };
        return {frames(static_cast<double>(playing)), frames(static_cast<double>(playing + timing->sink_usec))};
    }

    // Polls (the client library's own wait has no time limit) until cond
    // holds; false when the server took too long.
    template <typename Cond>
    bool waitFor(Cond cond)
    {
        const auto deadline = std::chrono::steady_clock::now() + kConnectLimit;
        for (;;) {
            pa_threaded_mainloop_lock(m_loop);
            const bool done = cond();
            pa_threaded_mainloop_unlock(m_loop);
            if (done)
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // With the main loop locked, or from its callbacks.
    bool contextSettled() const
    {
        const pa_context_state_t s = pa_context_get_state(m_ctx);
        return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
    }
    bool contextReady() const
    {
        pa_threaded_mainloop_lock(m_loop);
        const bool ready = pa_context_get_state(m_ctx) == PA_CONTEXT_READY;
        pa_threaded_mainloop_unlock(m_loop);
        return ready;
    }
    bool streamSettled() const
    {
        const pa_stream_state_t s = pa_stream_get_state(m_stream);
        return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
    }
    bool streamReady() const
    {
        pa_threaded_mainloop_lock(m_loop);
        const bool ready = pa_stream_get_state(m_stream) == PA_STREAM_READY;
        pa_threaded_mainloop_unlock(m_loop);
        return ready;
    }
    std::string lastError() const
    {
        if (!m_ctx)
            return "cannot reach the sound server";
        pa_threaded_mainloop_lock(m_loop);
        std::string text = pa_strerror(pa_context_errno(m_ctx));
        pa_threaded_mainloop_unlock(m_loop);
        return text;
    }

    // With the main loop locked: copies frames from frame index `from` of
    // the stream out of the history (out) or into it.
    void copyHistory(std::int64_t from, std::size_t frames, float* data, bool out)
    {
        const std::size_t capacity = m_history.size() / 2;
        for (std::size_t i = 0; i < frames; ++i) {
            const std::size_t at = 2 * (static_cast<std::size_t>(from + static_cast<std::int64_t>(i)) % capacity);
            float* slot = m_history.data() + at;
            if (out) {
                data[2 * i] = slot[0];
                data[2 * i + 1] = slot[1];
            } else {
                slot[0] = data[2 * i];
                slot[1] = data[2 * i + 1];
            }
        }
    }

    static void onContextState(pa_context* ctx, void* self)
    {
        auto* me = static_cast<PulseOutput*>(self);
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(ctx)) && !me->m_stopping.load(std::memory_order_acquire))
            me->markFailed();
    }

    static void onStreamState(pa_stream* stream, void* self)
    {
        auto* me = static_cast<PulseOutput*>(self);
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)) && !me->m_stopping.load(std::memory_order_acquire))
            me->markFailed();
    }

    static void onUnderflow(pa_stream*, void* self)
    {
        auto* me = static_cast<PulseOutput*>(self);
        me->m_underflow.store(true, std::memory_order_relaxed);
        if (me->m_figures)
            me->m_figures->serverUnderflows.fetch_add(1, std::memory_order_relaxed);
    }

    // The server got more than its queue holds: what did not fit is lost.
    static void onOverflow(pa_stream*, void* self)
    {
        auto* me = static_cast<PulseOutput*>(self);
        if (me->m_figures)
            me->m_figures->serverOverflows.fetch_add(1, std::memory_order_relaxed);
    }

    // The main loop's thread, with the loop locked: the server wants bytes.
    static void onWrite(pa_stream* stream, std::size_t bytes, void* self)
    {
        auto* me = static_cast<PulseOutput*>(self);
        if (!me->m_tuned) {
            me->m_tuned = true;
            if (realtimeOutputWanted())
                makeThreadRealtime(kRealtimePriority);
        }
        if (me->m_figures) {
            const ServerPlace place = me->serverPlace();
            const auto ahead = [me](std::int64_t at) {
                return at >= 0 ? std::max<std::int64_t>(0, me->m_written - at) : -1;
            };
            me->m_figures->queuedAtCall.store(ahead(place.readIndex), std::memory_order_relaxed);
            me->m_figures->heardAfterFrames.store(ahead(place.heard), std::memory_order_relaxed);
        }
        while (bytes >= kFrameBytes) {
            void* data = nullptr;
            std::size_t n = bytes;
            if (pa_stream_begin_write(stream, &data, &n) < 0 || !data)
                return;
            const std::size_t frames = n / kFrameBytes;
            if (frames == 0) {
                pa_stream_cancel_write(stream);
                return;
            }
            me->m_render(me->m_context, static_cast<float*>(data), frames,
                         me->m_underflow.exchange(false, std::memory_order_relaxed));
            me->copyHistory(me->m_written, frames, static_cast<float*>(data), false);
            if (pa_stream_write(stream, data, frames * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                return;
            me->m_written += static_cast<std::int64_t>(frames);
            bytes -= std::min(bytes, frames * kFrameBytes);
        }
    }

    const AudioOutput::RenderFn m_render;
    void* const m_context;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_ctx = nullptr;
    pa_stream* m_stream = nullptr;
    int m_rate = 44100;
    OutputFigures* m_figures = nullptr;
    bool m_rewrite = true;
    bool m_tuned = false;  // main loop thread only
    // With the main loop locked: what was handed out, by frame index.
    std::vector<float> m_history;
    std::vector<float> m_scratch;
    std::int64_t m_written = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_underflow{false};
};

}  // namespace

std::unique_ptr<AudioOutput> openPulseOutput(const OutputRequest& request, AudioOutput::RenderFn render, void* context,
                                             OutputProblem& problem)
{
    auto output = std::make_unique<PulseOutput>(render, context);
    if (output->open(request, problem))
        return output;
    return nullptr;
}

}  // namespace tafelton
