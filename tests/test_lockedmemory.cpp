// Keeping the audio path's buffers in memory within the limit an ordinary
// user has: what fits is locked, what does not plays unlocked and is
// counted, and freeing a buffer gives its share back.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "audio/common/lockedmemory.h"
#include "audio/common/spscring.h"

namespace tafelton {
namespace {

struct Pages {
    explicit Pages(std::size_t count) : bytes(count * PageLocker::pageSize()), data(allocatePages(bytes)) {}
    ~Pages() { freePages(data, bytes); }
    std::size_t bytes;
    void* data;
};

TEST(LockedMemory, LocksWhatFitsTheLimitCountsTheRestAndGivesBackWhatIsFreed)
{
    const std::size_t page = PageLocker::pageSize();
    PageLocker locker(8 * page);
    Pages ring(4), head(4), more(4), small(1);

    EXPECT_TRUE(locker.lock(ring.data, ring.bytes, LockClaim::Playing));
    // A prepared file may take half the limit at most: the rest stays free
    // for the rings of what is on air.
    EXPECT_FALSE(locker.lock(head.data, head.bytes, LockClaim::Prepared));
    EXPECT_TRUE(locker.lock(more.data, more.bytes, LockClaim::Playing));
    EXPECT_FALSE(locker.lock(small.data, small.bytes, LockClaim::Playing));
    EXPECT_EQ(locker.figures(), (LockedMemoryFigures{8 * page, 8 * page, 2}));

    // Locking the same buffer twice holds it once.
    EXPECT_TRUE(locker.lock(ring.data, ring.bytes, LockClaim::Playing));
    EXPECT_EQ(locker.figures().lockedBytes, 8 * page);

    locker.unlock(ring.data);
    locker.unlock(small.data);  // never locked: nothing changes
    EXPECT_TRUE(locker.lock(small.data, small.bytes, LockClaim::Playing));
    EXPECT_EQ(locker.figures(), (LockedMemoryFigures{5 * page, 8 * page, 2}));
    locker.unlock(more.data);
    locker.unlock(small.data);
    EXPECT_EQ(locker.figures().lockedBytes, 0u);
}

// The engine's buffers go through the process's locker: a ring locked for
// playing is unlocked when it goes, whatever else holds pages meanwhile.
TEST(LockedMemory, ARingIsUnlockedWhenItIsFreed)
{
    const LockedMemoryFigures before = lockedMemory();
    auto ring = std::make_unique<SpscRing<float>>(4096);
    const std::size_t bytes = PageLocker::roundToPages(4096 * sizeof(float));
    if (before.lockedBytes + bytes > before.limitBytes)
        GTEST_SKIP() << "the lock limit here is " << before.limitBytes << " bytes";
    ASSERT_TRUE(ring->lockPages(LockClaim::Playing));
    EXPECT_EQ(lockedMemory().lockedBytes, before.lockedBytes + bytes);
    ring.reset();
    EXPECT_EQ(lockedMemory().lockedBytes, before.lockedBytes);
}

}  // namespace
}  // namespace tafelton
