// The ring between decoders and the mixer. The two-thread run is the one to
// build with -DTAFELTON_SANITIZE=thread (scripts/tsan.sh).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include "audio/common/spscring.h"

namespace tafelton {
namespace {

std::vector<int> sequence(int from, int count)
{
    std::vector<int> v(static_cast<std::size_t>(count));
    std::iota(v.begin(), v.end(), from);
    return v;
}

TEST(SpscRing, CapacityIsRoundedUpToAPowerOfTwo)
{
    EXPECT_EQ(SpscRing<int>(1).capacity(), 1u);
    EXPECT_EQ(SpscRing<int>(5).capacity(), 8u);
    EXPECT_EQ(SpscRing<int>(8).capacity(), 8u);
}

TEST(SpscRing, EmptyRingGivesNothing)
{
    SpscRing<int> ring(8);
    int value = -1;
    std::vector<int> out(4, -1);
    EXPECT_FALSE(ring.pop(value));
    EXPECT_EQ(ring.read(out.data(), 4), 0u);
    EXPECT_EQ(ring.peek(out.data(), 4), 0u);
    ring.consume(3);  // nothing to give back: must not run ahead of the writer
    EXPECT_EQ(ring.readable(), 0u);
    ASSERT_TRUE(ring.push(7));
    ASSERT_TRUE(ring.pop(value));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(out, std::vector<int>(4, -1));
}

TEST(SpscRing, FullRingTakesWhatFitsAndNoMore)
{
    SpscRing<int> ring(8);
    const auto in = sequence(0, 12);
    EXPECT_EQ(ring.write(in.data(), 12), 8u);
    EXPECT_EQ(ring.writable(), 0u);
    EXPECT_FALSE(ring.push(99));
    std::vector<int> out(12, -1);
    EXPECT_EQ(ring.read(out.data(), 12), 8u);
    EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + 8), sequence(0, 8));
}

TEST(SpscRing, WritesAndReadsAcrossTheWrapKeepOrder)
{
    SpscRing<int> ring(8);
    std::vector<int> out(8);
    // Every start position and every length, so that each split of a copy
    // at the end of the storage is taken.
    int next = 0;
    int expected = 0;
    for (std::size_t offset = 0; offset < 8; ++offset) {
        for (std::size_t length = 1; length <= 8; ++length) {
            const auto in = sequence(next, static_cast<int>(length));
            ASSERT_EQ(ring.write(in.data(), length), length);
            next += static_cast<int>(length);
            ASSERT_EQ(ring.peek(out.data(), length), length);
            ring.consume(length);
            for (std::size_t i = 0; i < length; ++i)
                ASSERT_EQ(out[i], expected++) << "offset " << offset << " length " << length;
        }
        ring.push(next++);
        int skipped = 0;
        ring.pop(skipped);
        ++expected;
    }
}

TEST(SpscRing, TwoThreadsPassEveryElementOnceInOrder)
{
    constexpr std::uint32_t kCount = 2'000'000;
    SpscRing<std::uint32_t> ring(1024);
    std::thread producer([&] {
        std::mt19937 random(1);
        std::vector<std::uint32_t> block(700);
        for (std::uint32_t next = 0; next < kCount;) {
            const std::size_t want = std::min<std::size_t>(random() % block.size() + 1, kCount - next);
            for (std::size_t i = 0; i < want; ++i)
                block[i] = next + static_cast<std::uint32_t>(i);
            const std::size_t n = ring.write(block.data(), want);
            next += static_cast<std::uint32_t>(n);
            if (n == 0)
                std::this_thread::yield();
        }
    });
    std::mt19937 random(2);
    std::vector<std::uint32_t> block(900);
    std::uint32_t received = 0;
    std::int64_t firstWrong = -1;
    // Drains to the end even after a fault, so that the producer finishes.
    while (received < kCount) {
        const std::size_t n = ring.read(block.data(), random() % block.size() + 1);
        for (std::size_t i = 0; i < n; ++i, ++received)
            if (block[i] != received && firstWrong < 0)
                firstWrong = received;
        if (n == 0)
            std::this_thread::yield();
    }
    producer.join();
    EXPECT_EQ(firstWrong, -1) << "element " << firstWrong << " came out of order";
    EXPECT_EQ(ring.readable(), 0u);
}

// What was read last stays readable behind the consumer, and the producer
// never writes over it however full it keeps the ring.
TEST(SpscRing, KeepsWhatWasReadLastForALookBack)
{
    SpscRing<int> ring(8, 4);
    EXPECT_EQ(ring.capacity(), 8u);  // as asked, with 4 more kept behind
    int next = 0;
    int seen = 0;
    for (int round = 0; round < 20; ++round) {
        while (ring.writable() > 0)
            ring.push(next++);
        int out[3];
        ASSERT_EQ(ring.read(out, 3), 3u);
        seen += 3;
        const int kept = std::min(seen, 4);
        ASSERT_EQ(ring.keptBehind(), static_cast<std::size_t>(kept));
        int back[4];
        ASSERT_TRUE(ring.peekBehind(back, kept, kept));
        for (int i = 0; i < kept; ++i)
            ASSERT_EQ(back[i], seen - kept + i) << round;
    }
    int one = 0;
    EXPECT_FALSE(ring.peekBehind(&one, 5, 1));  // further back than kept
}

}  // namespace
}  // namespace tafelton
