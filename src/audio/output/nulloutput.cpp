#include "audio/output/nulloutput.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "audio/common/threadtuning.h"

namespace tafelton {

namespace {

// Calls come from a clock thread scheduled as a device's callback thread is.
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

}  // namespace

std::unique_ptr<AudioOutput> openNullOutput(int rate, AudioOutput::RenderFn render, void* context)
{
    return std::make_unique<RealTimeNullOutput>(rate, render, context);
}

}  // namespace tafelton
