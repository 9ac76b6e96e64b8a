#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "audio/common/audiotypes.h"
#include "audio/common/lockedmemory.h"
#include "audio/common/playrecord.h"
#include "audio/common/spscring.h"
#include "audio/decode/audiodecoder.h"

namespace tafelton {

// Last pass of a stream that repeats until stopped.
inline constexpr std::int64_t kEndless = std::numeric_limits<std::int64_t>::max();
// About 1.5 s at 44.1 kHz (1.4 s at 48 kHz): how far back the mixer can
// take a stream's frames again, to fade out audio it queued already (a stop
// that must not wait behind the output's queue, 1.25 s at most).
inline constexpr std::size_t kRewindFrames = 65536;
// 4.5 s at 44.1 kHz (4.1 s at 48 kHz) ahead of the mixer: a decoder that
// gets no CPU for seconds on a machine loaded far beyond its cores still
// finds the clip playing when it comes back. With the frames kept behind
// for a stop, the ring is 2 MB per playing stream, written as it fills
// (thirty long clips on air: 60 MB); a stream made for a press that has not
// come yet touches none of it.
inline constexpr std::size_t kRingFrames = 262144 - kRewindFrames;

// The first frames of a file (or all of a short one), decoded before anyone
// pressed for it. Never changed once made, so that any number of streams
// can share it. Its pages can be locked in memory.
using DecodedHead = std::vector<StereoFrame, PageAllocator<StereoFrame>>;

// What one stream's decoder and the mixer share: the ring of decoded frames
// and the few numbers both sides read. A test can fill one by hand and give
// it to the mixer without any decoder.
struct StreamFeed {
    explicit StreamFeed(StreamHandle handle, std::size_t ringFrames = kRingFrames,
                        std::shared_ptr<const DecodedHead> head = nullptr)
        : handle(handle), ring(ringFrames, kRewindFrames), head(std::move(head))
    {}
    StreamFeed(const StreamFeed&) = delete;
    StreamFeed& operator=(const StreamFeed&) = delete;

    const StreamHandle handle;

    // Decoder writes, mixer reads.
    SpscRing<StereoFrame> ring;
    // A prepared stream's head: the mixer plays it before anything in the
    // ring, whose first frame is the one right after it. Null for a stream
    // whose decoder starts at the beginning.
    const std::shared_ptr<const DecodedHead> head;
    // Mixer writes, any thread reads: frames of the head taken so far.
    std::atomic<std::size_t> headTaken{0};
    // Frames per pass, -1 until fixed; written once by the decoder side
    // (a prepared stream whose file has gone by the time its decoder opens
    // it cuts it down to its head).
    std::atomic<std::int64_t> length{-1};
    // Set by the decoder when it has put out everything it will until the
    // last pass grows (or for good after an error).
    std::atomic<bool> idle{false};

    // Any thread writes, decoder and mixer read: the index of the last pass.
    std::atomic<std::int64_t> lastPass{0};

    // Mixer writes, any thread reads: frames taken over all passes.
    std::atomic<std::int64_t> consumed{0};
    // Mixer writes, any thread reads: frames of output time mixed since its
    // last frame, once it ran out (0 before). Its end is still on its way
    // to the listener for as long as the output keeps queued.
    std::atomic<std::int64_t> silentAfter{0};
    // Mixer writes: it holds no reference to the feed any more.
    std::atomic<bool> mixerDone{false};

    // What this play went through, for the play log; mixer writes.
    PlayRecord record;

    // Engine side: stop() or close() was called; no end notice, fade out.
    std::atomic<bool> stopped{false};
    // Engine side, stored before stopped: the length of that fade in frames;
    // 0 for the mixer's short de-click. Lowered while the fade runs, it cuts
    // the fade short from where it stands.
    std::atomic<std::int32_t> stopFadeFrames{0};
    // Engine side: the output this stream played on was lost; the mixer
    // drops it without a sound and without an end notice.
    std::atomic<bool> lost{false};
    // Any thread writes, mixer reads: the factor the stream's frames are
    // multiplied by to bring it to the loudness target (1: as recorded).
    // What is set before the stream is given to the mixer is its gain from
    // its first frame on; a change after that is ramped.
    std::atomic<float> loudnessGain{1.0f};
    static_assert(std::atomic<float>::is_always_lock_free, "the mixer reads the gain without a lock");

    // Any thread: frames the mixer could take now. A snapshot that only
    // grows until the mixer takes some.
    std::size_t available() const
    {
        const std::size_t headLeft = head ? head->size() - headTaken.load(std::memory_order_acquire) : 0;
        return headLeft + ring.readable();
    }

    // Mixer only: takes up to count frames, the head's before the ring's.
    std::size_t read(StereoFrame* dst, std::size_t count)
    {
        std::size_t n = 0;
        if (head) {
            const std::size_t taken = headTaken.load(std::memory_order_relaxed);
            n = std::min(count, head->size() - taken);
            if (n) {
                std::copy_n(head->data() + taken, n, dst);
                headTaken.store(taken + n, std::memory_order_release);
            }
        }
        return n + ring.read(dst + n, count - n);
    }

    // Mixer only: how many of the frames taken last reread() can give.
    std::size_t rereadable() const
    {
        const std::size_t fromRing = ring.readTotal();
        if (fromRing > ring.keptBehind())
            return ring.keptBehind();
        return headTaken.load(std::memory_order_relaxed) + fromRing;
    }

    // Mixer only: copies count frames taken before, starting `back` frames
    // before the next one to take (count <= back); false, copying nothing,
    // when they are no longer kept (more than kRewindFrames back in the
    // ring).
    bool reread(StereoFrame* dst, std::size_t back, std::size_t count) const
    {
        const std::size_t fromHead = headTaken.load(std::memory_order_relaxed);
        const std::size_t total = fromHead + ring.readTotal();
        if (count > back || back > total)
            return false;
        const std::size_t start = total - back;
        const std::size_t inHead = start < fromHead ? std::min(count, fromHead - start) : 0;
        const std::size_t ringBack = total - std::max(start, fromHead);
        if (inHead < count && !ring.peekBehind(dst + inHead, ringBack, count - inHead))
            return false;
        if (inHead)
            std::copy_n(head->data() + start, inHead, dst);
        return true;
    }

    // Frames of the stream's current run that remain before its end; -1
    // when the end is not in sight (length unknown or looping forever).
    // Any thread; exact on the mixer's.
    std::int64_t framesToEnd() const
    {
        const std::int64_t frames = length.load(std::memory_order_acquire);
        if (frames < 0)
            return -1;
        if (frames == 0)
            return 0;
        const std::int64_t taken = consumed.load(std::memory_order_relaxed);
        const std::int64_t last = lastPass.load(std::memory_order_acquire);
        if (last == kEndless || last >= kEndless / frames - 1)
            return -1;
        return std::max<std::int64_t>((last + 1) * frames - taken, 0);
    }
};

}  // namespace tafelton
