#pragma once

#include <atomic>
#include <cstdint>
#include <limits>

namespace tafelton {

// What an output tells about itself as it goes, so that a gap heard in a
// play can be matched with its cause: the sound server's own notices, the
// thread that calls the mixer, and the rewrite being made. The output
// writes (its thread, or whoever it lets rewrite while it holds its own
// lock); anyone reads. Relaxed atomics only: fit for the real-time thread.
struct OutputFigures {
    std::atomic<std::uint64_t> serverUnderflows{0};
    std::atomic<std::uint64_t> serverOverflows{0};
    // The kernel's id of the thread that calls the mixer; 0 until it called.
    std::atomic<int> mixingThread{0};
    // Stored by the output right before it lets the mixer rewrite queued
    // audio: the first frame written again, and where the sound server
    // read then (-1 when the output cannot tell), as frame positions in
    // everything the output wrote.
    std::atomic<std::int64_t> rewriteFrom{0};
    std::atomic<std::int64_t> rewriteReadIndex{-1};
    // Stored by the output right before each call: the audio the server
    // still had queued when it asked, in frames (-1: the output cannot
    // tell). A queue near empty at a call says the request came late.
    std::atomic<std::int64_t> queuedAtCall{-1};
    // The longest a press or a stop kept the output's own calls out (its
    // lock held for a rewrite) since the last call; the call takes it.
    std::atomic<std::int64_t> holdNs{0};
    // Stored by the output right before each call: how far what it wrote
    // runs ahead of what is heard, in frames (-1: the output cannot tell;
    // AudioOutput::heardAfterFrames() stands then). A server may keep less
    // queued than it was asked to, so this is measured, not configured.
    std::atomic<std::int64_t> heardAfterFrames{-1};
};

// One play as the mixer saw it, kept beside its frames. The mixer thread is
// the only writer (the press time aside, stored before the mixer sees the
// stream); any thread may read, and the play log does once the mixer let go.
struct PlayRecord {
    static constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();

    std::atomic<int> channel{-1};             // stored with pressNs
    std::atomic<std::int64_t> pressNs{0};     // CLOCK_MONOTONIC when play() was called
    std::atomic<std::int64_t> firstMixNs{0};  // first mixed, in a call or into the queue
    std::atomic<std::int64_t> doneNs{0};      // the mixer let go
    std::atomic<bool> ranToEnd{false};        // it ended by itself, not by a stop

    // Output calls while it sounded, and what they went through.
    std::atomic<std::uint64_t> outputCalls{0};
    std::atomic<std::uint64_t> underflows{0};   // the device said it ran dry
    std::atomic<std::uint64_t> lateCalls{0};    // came after the queue must have run out
    std::atomic<std::int64_t> longestGapNs{0};  // longest time between two calls
    std::atomic<std::uint64_t> serverUnderflows{0};
    std::atomic<std::uint64_t> serverOverflows{0};
    // The least audio the server had left when a call came (kNone: not
    // known), and the longest a rewrite kept a call waiting.
    std::atomic<std::int64_t> lowestQueueFrames{kNone};
    std::atomic<std::int64_t> longestHoldNs{0};

    // Its ring ran dry before its end: steps and frames of silence.
    std::atomic<std::uint64_t> starvations{0};
    std::atomic<std::uint64_t> starvedFrames{0};

    // Rewrites of the output's queue while it sounded, and the nearest any
    // came to the server's read index, in frames (kNone: none measured).
    std::atomic<std::uint64_t> rewrites{0};
    std::atomic<std::int64_t> nearestRewriteFrames{kNone};
    // Its own start mixed into the queue: frames of the queue it took, where
    // the rewrite began and where the server read then (-1: not so).
    std::atomic<std::int64_t> startQueuedFrames{0};
    std::atomic<std::int64_t> startFrom{-1};
    std::atomic<std::int64_t> startReadIndex{-1};
    // Its stop's fade mixed into the queue: frames of the queue rewritten
    // (-1: the stop, if any, waited behind the queue).
    std::atomic<std::int64_t> stopQueuedFrames{-1};

    // Mixer thread: the only writer, so a load and a store will do.
    static void add(std::atomic<std::uint64_t>& counter, std::uint64_t n)
    {
        counter.store(counter.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
    }
    static void raise(std::atomic<std::int64_t>& figure, std::int64_t value)
    {
        if (value > figure.load(std::memory_order_relaxed))
            figure.store(value, std::memory_order_relaxed);
    }
    static void lower(std::atomic<std::int64_t>& figure, std::int64_t value)
    {
        if (value < figure.load(std::memory_order_relaxed))
            figure.store(value, std::memory_order_relaxed);
    }
};

// What the mixer is told about an output call before it mixes for it.
struct OutputCall {
    std::int64_t nowNs = 0;
    std::int64_t gapNs = 0;  // since the call before; 0 for the first
    bool underflow = false;
    bool late = false;
    std::uint64_t serverUnderflows = 0;  // notices since the call before
    std::uint64_t serverOverflows = 0;
    std::int64_t queuedFrames = -1;  // the server's queue then; -1: not known
    std::int64_t holdNs = 0;         // the longest rewrite since the call before
};

}  // namespace tafelton
