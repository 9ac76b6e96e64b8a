#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_map>

namespace tafelton {

// What a buffer is for, which decides how much of the limit it may take:
// what plays now (the mixer, a playing stream's ring) may take all of it,
// what waits for a press (a prepared file's decoded audio) at most half, so
// that a loaded cart never leaves the rings of the clips on air unlocked.
enum class LockClaim { Playing, Prepared };

// Where locking stands, for the Audio output dialog and benchmarks.
struct LockedMemoryFigures {
    std::size_t lockedBytes = 0;       // held in memory now
    std::size_t limitBytes = 0;        // what the process may lock (RLIMIT_MEMLOCK, or our own cap)
    std::uint64_t refusedBuffers = 0;  // buffers left unlocked since start: over the limit, or refused
    bool operator==(const LockedMemoryFigures&) const = default;
};

// Keeps the pages of the buffers the audio callback reads in memory, so
// that memory pressure from other programs can never make the callback
// wait for a page to come back. An ordinary user may lock only a little
// (8 MB on Debian), so each buffer is locked on its own, whole, while the
// limit allows, and its pages are faulted in as it is locked; a buffer over
// the limit plays unlocked, as every buffer did before, and is counted. A
// lock never fails playback.
//
// Buffers must come from allocatePages(), page-aligned and a whole number
// of pages long, so that unlocking one never unlocks a neighbour's page.
//
// Threads: any thread but the audio callback.
class PageLocker {
public:
    // limitBytes: 0 reads RLIMIT_MEMLOCK.
    explicit PageLocker(std::size_t limitBytes = 0);

    // Locks the buffer (from allocatePages(), bytes as allocated) when it
    // fits the claim's share of the limit; true when it is locked.
    bool lock(void* pages, std::size_t bytes, LockClaim claim);
    // Unlocks it when it was locked; nothing otherwise.
    void unlock(void* pages);

    LockedMemoryFigures figures() const;

    static std::size_t pageSize();
    static std::size_t roundToPages(std::size_t bytes);

private:
    mutable std::mutex m_mutex;
    std::size_t m_limit;
    std::size_t m_locked = 0;                       // guarded by m_mutex
    std::uint64_t m_refused = 0;                    // guarded by m_mutex
    std::unordered_map<void*, std::size_t> m_held;  // guarded by m_mutex
};

// The process's own locker, which every engine buffer goes through.
PageLocker& pageLocker();
inline LockedMemoryFigures lockedMemory()
{
    return pageLocker().figures();
}

// Page-aligned memory, whole pages, not touched (a large buffer costs
// nothing until it is written or locked), mapped on its own so that freeing
// it gives it back to the system at once. freePages() takes the size it was
// allocated with, and unlocks it first.
void* allocatePages(std::size_t bytes);
void freePages(void* pages, std::size_t bytes);

// For containers whose storage the callback reads: their storage comes
// from allocatePages(), so that it can be locked.
template <typename T>
struct PageAllocator {
    using value_type = T;
    PageAllocator() = default;
    template <typename U>
    PageAllocator(const PageAllocator<U>&) noexcept
    {}
    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(allocatePages(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { freePages(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const PageAllocator<U>&) const noexcept
    {
        return true;
    }
};

}  // namespace tafelton
