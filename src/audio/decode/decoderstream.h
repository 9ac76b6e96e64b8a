#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/decode/audiodecoder.h"
#include "audio/decode/preparedfile.h"
#include "audio/decode/streamfeed.h"

namespace tafelton {

// The decoder sleeps until this much room is free and then fills the ring
// in one burst, which costs far less than waking for every packet.
inline constexpr std::size_t kRefillFrames = 16384;

// One open file: its decoder thread (and, while the length is unknown, a
// counting thread) filling the feed (this object's StreamFeed side) that
// the mixer reads. Every pass of a loop comes from a freshly opened
// decoder, so that each pass is the same frames and a loop repeats without
// a seam.
//
// A stream made from a prepared file starts with the file's decoded head
// in its feed and its length known, so it can start before its file is
// even opened: once begin() is called, the decoder thread opens it, drops
// what the head holds and goes on from the frame right after it. Until
// then the thread waits, so that such a stream can be made (its ring and
// its thread) before the press that plays it.
class DecoderStream : public StreamFeed {
public:
    using Clock = std::chrono::steady_clock;

    // notifyOnPush: wake waitForData() on every frame pushed (the Driven
    // output, whose render() waits for the decoder). prepared: the file's
    // preparation for path, to start from (copied; may go away afterwards).
    DecoderStream(StreamHandle handle, std::string path, int rate, bool notifyOnPush,
                  const PreparedFile* prepared = nullptr);
    // Quits and joins the threads. Any thread but the stream's own.
    ~DecoderStream();
    DecoderStream(const DecoderStream&) = delete;
    DecoderStream& operator=(const DecoderStream&) = delete;

    // Caller of AudioEngine::open(), before any other thread sees the
    // stream: opens the file and decodes the first block. False when the
    // file is not playable. Never called for a prepared stream, which has
    // its first block already and leaves the file to its decoder thread.
    bool open();
    // Caller of AudioEngine::open(), after a successful open(); for a
    // prepared stream, whoever makes it. A clip decoded whole starts no
    // thread here: only a loop (setLastPass() beyond the first pass) does.
    void startThread();
    // Any thread: decoder threads running in the process (tests, benchmarks).
    static int runningDecoders();
    // Any thread: a prepared stream's decoder goes to work. Nothing else
    // needs it.
    void begin();

    // Any thread: the file it plays.
    const std::string& path() const { return m_path; }

    // Any thread.
    void requestQuit();
    // Any thread: makes the decoder look at its work again.
    void wake();

    // Any thread but the decoder's: frames per pass, waiting for the count
    // when needed; the container's estimate when nothing better comes.
    std::int64_t waitForLength();
    // Any thread: the index of the last pass to play.
    void setLastPass(std::int64_t last);
    // A thread that mixes on demand (never a real-time one): waits until the
    // ring holds frames or the decoder has nothing more.
    void waitForData(std::size_t frames, Clock::time_point deadline);

private:
    // Where the decoder stands within the current pass.
    enum class Phase {
        Opening,   // a prepared stream's head plays: open the file, skip the head
        Decoding,  // taking frames from the decoder
        Settling,  // the decoder is through: fix the length, pad or trim to it
        Complete,  // every frame of the pass is in the ring
    };
    // Where the pass length comes from.
    enum class LengthSource {
        Known,      // the container said it exactly, or it is settled
        Counting,   // a counting thread is at it; the end of the pass waits for it
        FirstPass,  // whatever the first pass yields
    };
    // Progress: call again. Full: the ring has no room. AwaitCount: the
    // pass cannot be finished before the count arrives. Idle: nothing to do
    // until the loop count changes.
    enum class Step { Progress, Full, AwaitCount, Idle };

    void run();
    Step step();
    void collectCount();
    Step nextPass();
    bool pendingBlocks();
    Step decodeMore();
    Step settle();
    Step goIdle();
    Step openBehindHead();
    std::size_t pendingCount() const { return m_pending.size() - m_pendingStart; }
    std::size_t pushPending();
    void publishLength(std::int64_t frames);
    void notifyData();

    const std::string m_path;
    const int m_rate;
    const bool m_notifyOnPush;

    // Decoder thread only (or open() before the thread starts).
    AudioDecoder m_decoder;
    std::vector<StereoFrame> m_pending;
    std::size_t m_pendingStart = 0;
    std::int64_t m_length = -1;    // the decoder's copy of the length
    std::int64_t m_produced = 0;   // frames of this pass put into the feed (head included)
    std::int64_t m_skip = 0;       // frames still to drop: the head holds them
    std::int64_t m_estimate = -1;  // written before other threads exist
    Phase m_phase = Phase::Decoding;
    LengthSource m_lengthSource = LengthSource::Known;

    // Written by the decoder under m_mutex, read under it elsewhere.
    std::int64_t m_pass = 0;

    std::atomic<bool> m_quit{false};
    std::atomic<std::int64_t> m_counted;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_wake = false;        // guarded by m_mutex
    bool m_begun;               // guarded by m_mutex
    bool m_threadless = false;  // guarded by m_mutex: every frame of a pass is in the head, no thread yet

    std::thread m_thread;
    std::thread m_counter;
};

}  // namespace tafelton
