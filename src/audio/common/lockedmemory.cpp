#include "audio/common/lockedmemory.h"

#include <algorithm>
#include <new>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tafelton {

namespace {

// Where the limit is unlimited (root, or a raised limit): locking more than
// this would only take memory from everything else on the machine.
constexpr std::size_t kOwnCap = std::size_t{256} << 20;

std::size_t memlockLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_MEMLOCK, &limit) != 0)
        return 0;
    if (limit.rlim_cur == RLIM_INFINITY)
        return kOwnCap;
    return static_cast<std::size_t>(std::min<rlim_t>(limit.rlim_cur, kOwnCap));
}

}  // namespace

PageLocker::PageLocker(std::size_t limitBytes) : m_limit(limitBytes ? limitBytes : memlockLimit()) {}

std::size_t PageLocker::pageSize()
{
    static const std::size_t size = [] {
        const long page = sysconf(_SC_PAGESIZE);
        return page > 0 ? static_cast<std::size_t>(page) : std::size_t{4096};
    }();
    return size;
}

std::size_t PageLocker::roundToPages(std::size_t bytes)
{
    const std::size_t page = pageSize();
    return (std::max<std::size_t>(bytes, 1) + page - 1) / page * page;
}

bool PageLocker::lock(void* pages, std::size_t bytes, LockClaim claim)
{
    if (!pages)
        return false;
    bytes = roundToPages(bytes);
    std::lock_guard guard(m_mutex);
    if (m_held.count(pages))
        return true;
    const std::size_t share = claim == LockClaim::Playing ? m_limit : m_limit / 2;
    // mlock() faults every page in before it returns.
    if (m_locked + bytes > share || mlock(pages, bytes) != 0) {
        ++m_refused;
        return false;
    }
    m_held.emplace(pages, bytes);
    m_locked += bytes;
    return true;
}

void PageLocker::unlock(void* pages)
{
    std::lock_guard guard(m_mutex);
    const auto it = m_held.find(pages);
    if (it == m_held.end())
        return;
    munlock(pages, it->second);
    m_locked -= it->second;
    m_held.erase(it);
}

LockedMemoryFigures PageLocker::figures() const
{
    std::lock_guard guard(m_mutex);
    return {m_locked, m_limit, m_refused};
}

PageLocker& pageLocker()
{
    // Never destroyed: a buffer may be freed by an object that outlives
    // every other static.
    static PageLocker* const locker = new PageLocker;
    return *locker;
}

void* allocatePages(std::size_t bytes)
{
    void* pages =
        mmap(nullptr, PageLocker::roundToPages(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    return pages;
}

void freePages(void* pages, std::size_t bytes)
{
    if (!pages)
        return;
    pageLocker().unlock(pages);
    munmap(pages, PageLocker::roundToPages(bytes));
}

}  // namespace tafelton
