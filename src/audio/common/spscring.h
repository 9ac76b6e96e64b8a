#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>

#include "audio/common/lockedmemory.h"

namespace tafelton {

// Lock-free ring for exactly one producer thread and one consumer thread.
// Neither side ever blocks or allocates, so the audio callback can be either.
// The capacity is rounded up to a power of two so that indices wrap with a
// mask; the indices themselves run freely and only their difference counts.
// A ring made with keepBehind leaves that many elements behind the consumer
// untouched, so that it can look back at what it read last (peekBehind).
template <typename T>
class SpscRing {
    static_assert(std::is_trivially_copyable_v<T>, "elements are copied as raw memory");

public:
    explicit SpscRing(std::size_t minCapacity, std::size_t keepBehind = 0)
    {
        std::size_t cap = 1;
        while (cap < minCapacity + keepBehind)
            cap <<= 1;
        m_keepBehind = keepBehind;
        // Room ahead as asked, however far the power of two rounds up.
        m_ahead = keepBehind ? minCapacity : cap;
        m_capacity = cap;
        m_mask = cap - 1;
        // Left unset: an element is only ever read after it was written, and
        // a large ring is then not touched page by page by whoever makes it
        // (the GUI thread, on a press).
        m_data =
            std::unique_ptr<T, FreePages>(static_cast<T*>(allocatePages(cap * sizeof(T))), FreePages{cap * sizeof(T)});
    }
    SpscRing(const SpscRing&) = delete;
    SpscRing& operator=(const SpscRing&) = delete;

    // Elements the producer may have ahead of the consumer.
    std::size_t capacity() const { return m_ahead; }

    // Keeps the ring's pages in memory while the limit allows (see
    // PageLocker); true when they are. Any thread but the audio callback,
    // and best before the ring is in use: it faults every page in.
    bool lockPages(LockClaim claim) { return pageLocker().lock(m_data.get(), m_capacity * sizeof(T), claim); }

    // Either side: a snapshot that can only grow for the consumer and only
    // shrink for the producer until the other side acts.
    std::size_t readable() const
    {
        return m_write.load(std::memory_order_acquire) - m_read.load(std::memory_order_acquire);
    }
    std::size_t writable() const { return capacity() - readable(); }

    // Producer only. Copies as many elements as fit; returns how many.
    std::size_t write(const T* src, std::size_t count)
    {
        const std::size_t w = m_write.load(std::memory_order_relaxed);
        const std::size_t r = m_read.load(std::memory_order_acquire);
        const std::size_t n = std::min(count, capacity() - (w - r));
        const std::size_t at = w & m_mask;
        const std::size_t first = std::min(n, m_capacity - at);
        std::copy_n(src, first, m_data.get() + at);
        if (first < n)
            std::copy_n(src + first, n - first, m_data.get());
        m_write.store(w + n, std::memory_order_release);
        return n;
    }

    // Producer only.
    bool push(const T& value) { return write(&value, 1) == 1; }

    // Consumer only. Copies up to count elements out; returns how many.
    std::size_t read(T* dst, std::size_t count)
    {
        const std::size_t n = peek(dst, count);
        consume(n);
        return n;
    }

    // Consumer only. Like read() but leaves the elements in the ring.
    std::size_t peek(T* dst, std::size_t count) const
    {
        const std::size_t r = m_read.load(std::memory_order_relaxed);
        const std::size_t w = m_write.load(std::memory_order_acquire);
        const std::size_t n = std::min(count, w - r);
        const std::size_t at = r & m_mask;
        const std::size_t first = std::min(n, m_capacity - at);
        std::copy_n(m_data.get() + at, first, dst);
        if (first < n)
            std::copy_n(m_data.get(), n - first, dst + first);
        return n;
    }

    // Consumer only. Gives up to count readable elements back to the producer.
    void consume(std::size_t count)
    {
        const std::size_t r = m_read.load(std::memory_order_relaxed);
        const std::size_t w = m_write.load(std::memory_order_acquire);
        m_read.store(r + std::min(count, w - r), std::memory_order_release);
    }

    // Consumer only.
    bool pop(T& value) { return read(&value, 1) == 1; }

    // Consumer only: elements read so far.
    std::size_t readTotal() const { return m_read.load(std::memory_order_relaxed); }
    // Consumer only: how many of the elements read last are still kept.
    std::size_t keptBehind() const { return std::min(m_read.load(std::memory_order_relaxed), m_keepBehind); }

    // Consumer only: copies count elements starting `back` elements before
    // the next one to read (back <= keptBehind()); false, copying nothing,
    // when they are no longer kept. The producer never writes there.
    bool peekBehind(T* dst, std::size_t back, std::size_t count) const
    {
        if (back > keptBehind() || count > back)
            return false;
        const std::size_t at = (m_read.load(std::memory_order_relaxed) - back) & m_mask;
        const std::size_t first = std::min(count, m_capacity - at);
        std::copy_n(m_data.get() + at, first, dst);
        if (first < count)
            std::copy_n(m_data.get(), count - first, dst + first);
        return true;
    }

private:
    // The two indices live on separate cache lines so that the producer's
    // and the consumer's stores do not fight over one line.
    alignas(64) std::atomic<std::size_t> m_write{0};
    alignas(64) std::atomic<std::size_t> m_read{0};
    alignas(64) std::size_t m_capacity = 0;
    std::size_t m_mask = 0;
    std::size_t m_keepBehind = 0;
    std::size_t m_ahead = 0;
    struct FreePages {
        std::size_t bytes = 0;
        void operator()(T* data) const { freePages(data, bytes); }
    };
    std::unique_ptr<T, FreePages> m_data;
};

}  // namespace tafelton
