#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

namespace tafelton {

// A bounded ring between exactly one producer thread and one consumer
// thread, for elements that are not plain bytes (they hold shared strings).
// Its room is taken once, when it is made: a push never allocates, never
// locks and never waits; when the ring is full the push fails and the
// caller counts what it could not hand over. The consumer moves elements
// out, so the strings' last references drop on its side.
template <typename T, std::size_t Capacity>
class PlayQueue {
    static_assert((Capacity & (Capacity - 1)) == 0, "a power of two, so that indices wrap with a mask");

public:
    static constexpr std::size_t kCapacity = Capacity;

    // Producer only. False when full: nothing was taken.
    bool push(const T& item)
    {
        const std::size_t write = m_write.load(std::memory_order_relaxed);
        if (write - m_read.load(std::memory_order_acquire) >= Capacity)
            return false;
        m_items[write & (Capacity - 1)] = item;
        m_write.store(write + 1, std::memory_order_release);
        return true;
    }

    // Consumer only. False when empty.
    bool pop(T& item)
    {
        const std::size_t read = m_read.load(std::memory_order_relaxed);
        if (read == m_write.load(std::memory_order_acquire))
            return false;
        item = std::move(m_items[read & (Capacity - 1)]);
        m_items[read & (Capacity - 1)] = T{};
        m_read.store(read + 1, std::memory_order_release);
        return true;
    }

    // Either side: a snapshot.
    std::size_t size() const
    {
        return m_write.load(std::memory_order_acquire) - m_read.load(std::memory_order_acquire);
    }

private:
    std::array<T, Capacity> m_items{};
    alignas(64) std::atomic<std::size_t> m_write{0};
    alignas(64) std::atomic<std::size_t> m_read{0};
};

}  // namespace tafelton
