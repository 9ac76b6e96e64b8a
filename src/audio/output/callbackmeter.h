#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "audio/common/playrecord.h"

namespace tafelton {

// Counts what the output's callbacks go through: how many came, how many
// the device flagged as run dry, how many came so late that the audio it
// had queued must have run out, and the longest one. The callback side
// only does relaxed atomic arithmetic and reads the clock, so it is fit for
// the real-time thread; every other side may read at any time.
class CallbackMeter {
public:
    static std::int64_t nowNs()
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }

    // Output's owner, before the output starts: how long the audio the
    // device keeps queued lasts; 0 counts no late callbacks.
    void setQueuedNs(std::int64_t ns)
    {
        m_queuedNs.store(ns, std::memory_order_relaxed);
        m_lastNs.store(0, std::memory_order_relaxed);
    }

    // Callback, on entry; returns the time to give to leave(), and fills in
    // call's timing and flags when given one.
    std::int64_t enter(bool underflow, OutputCall* call = nullptr)
    {
        const std::int64_t now = nowNs();
        const std::int64_t last = m_lastNs.exchange(now, std::memory_order_relaxed);
        const std::int64_t queued = m_queuedNs.load(std::memory_order_relaxed);
        const bool late = last != 0 && queued > 0 && now - last > queued;
        if (call) {
            call->nowNs = now;
            call->gapNs = last != 0 ? now - last : 0;
            call->late = late;
            call->underflow = underflow;
        }
        if (late)
            m_late.fetch_add(1, std::memory_order_relaxed);
        if (underflow)
            m_underflows.fetch_add(1, std::memory_order_relaxed);
        m_callbacks.fetch_add(1, std::memory_order_release);
        return now;
    }

    // Callback, on exit.
    void leave(std::int64_t entered)
    {
        const auto spent = static_cast<std::uint64_t>(nowNs() - entered);
        std::uint64_t worst = m_worstNs.load(std::memory_order_relaxed);
        while (spent > worst && !m_worstNs.compare_exchange_weak(worst, spent, std::memory_order_relaxed)) {
        }
    }

    // Output's owner, when an output takes over: the frames between the
    // mixer and the listener that the mixer accounts for (see
    // AudioOutput::heardAfterFrames()).
    void setHeardAfterFrames(std::size_t frames) { m_heardAfter.store(frames, std::memory_order_relaxed); }
    std::size_t heardAfterFrames() const { return m_heardAfter.load(std::memory_order_relaxed); }

    std::int64_t queuedNs() const { return m_queuedNs.load(std::memory_order_relaxed); }
    std::uint64_t callbacks() const { return m_callbacks.load(std::memory_order_acquire); }
    std::uint64_t underflows() const { return m_underflows.load(std::memory_order_relaxed); }
    std::uint64_t lateCallbacks() const { return m_late.load(std::memory_order_relaxed); }
    std::uint64_t worstNs() const { return m_worstNs.load(std::memory_order_relaxed); }

    // Starts a new run of figures; the call count goes on (the watchdog
    // watches it move).
    void reset()
    {
        m_underflows.store(0, std::memory_order_relaxed);
        m_late.store(0, std::memory_order_relaxed);
        m_worstNs.store(0, std::memory_order_relaxed);
    }

private:
    std::atomic<std::int64_t> m_queuedNs{0};
    std::atomic<std::size_t> m_heardAfter{0};
    std::atomic<std::int64_t> m_lastNs{0};
    std::atomic<std::uint64_t> m_callbacks{0};
    std::atomic<std::uint64_t> m_underflows{0};
    std::atomic<std::uint64_t> m_late{0};
    std::atomic<std::uint64_t> m_worstNs{0};
};

}  // namespace tafelton
