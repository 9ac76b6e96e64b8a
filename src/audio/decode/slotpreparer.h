#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/decode/decoderstream.h"
#include "audio/decode/lengthcache.h"
#include "audio/decode/loudnessmeter.h"
#include "audio/decode/preparedfile.h"

namespace tafelton {

// Makes the files of assigned channels ready to start at once, in the
// background: each is opened, measured (through the length cache) and its
// head decoded, by a small pool of worker threads, so that a cart of
// thirty long files never holds up the window. A newer request for a
// channel replaces an older one, cancelling its count if it runs.
//
// Once nothing waits to be made ready, the same workers measure the
// loudness of each ready file whose loudness is not known yet (EBU R128:
// integrated loudness and true peak), from its decoded clip when it is
// whole, else by decoding it once more, and keep it in the length cache.
// A newer request for the channel cancels that too.
//
// Beside each ready file the pool keeps a stream made from it (its ring
// allocated, its decoder thread started and waiting), so that a press
// neither allocates nor starts a thread: on a busy machine either can hold
// the caller for milliseconds. A stream taken by a press is replaced.
//
// Threads: every public method may be called from any thread and never
// waits for a preparation, except the destructor, which joins the pool.
class SlotPreparer {
public:
    // Makes a waiting stream from a prepared file; called on a worker.
    using StreamMaker = std::function<std::shared_ptr<DecoderStream>(const PreparedFile&)>;
    // Told, on a worker, that the loudness of the channel's file is known
    // (measured, silent or not measurable).
    using LoudnessDone = std::function<void(int channel)>;

    // wholeBudgetBytes: the most that clips decoded whole may take together.
    SlotPreparer(int rate, int channels, LengthCache& lengths, int workers, StreamMaker makeStream,
                 std::size_t wholeBudgetBytes = kWholeClipBudgetBytes, LoudnessDone loudnessDone = nullptr);
    ~SlotPreparer();
    SlotPreparer(const SlotPreparer&) = delete;
    SlotPreparer& operator=(const SlotPreparer&) = delete;

    // Prepares path for the channel, dropping what it held.
    void prepare(int channel, const std::string& path);
    // Drops the channel's preparation, finished or not.
    void release(int channel);
    // What a press takes: the channel's preparation, when it is ready and
    // for path (null otherwise), and the stream waiting beside it, when
    // there is one. The stream is the caller's from here on; another is made.
    struct Taken {
        std::shared_ptr<const PreparedFile> file;
        std::shared_ptr<DecoderStream> stream;
    };
    Taken take(int channel, const std::string& path);
    // Hands back a stream taken but not played, to be ended on a worker.
    void dispose(std::shared_ptr<DecoderStream> stream);
    // A press found the channel's preparation for path missing or out of
    // date: prepares it again unless that is under way already.
    void refresh(int channel, const std::string& path);

    // For tests and benchmarks: no preparation starts while held.
    void hold(bool held);
    // Channels with a ready preparation.
    int readyCount() const;
    // Memory the ready heads take, in bytes, clips decoded whole included
    // (the waiting streams' rings are not touched until they play).
    std::size_t headBytes() const;
    // Channels whose clip is decoded whole, and the memory those take.
    int wholeCount() const;
    std::size_t wholeBytes() const;

private:
    enum class State { None, Pending, Ready, Failed };
    struct Channel {
        std::string path;  // empty: nothing asked for
        State state = State::None;
        std::uint64_t generation = 0;
        std::shared_ptr<std::atomic<bool>> cancel;
        std::shared_ptr<const PreparedFile> ready;
        std::shared_ptr<DecoderStream> waiting;             // made from ready, for the next press
        std::shared_ptr<std::atomic<bool>> loudnessCancel;  // its loudness job's, while one waits or runs
    };
    struct Job {
        int channel = 0;
        std::uint64_t generation = 0;
        std::string path;
        std::shared_ptr<std::atomic<bool>> cancel;
        bool streamOnly = false;  // the file is ready: make the waiting stream anew
    };
    // Measures the loudness of the channel's ready file.
    struct LoudnessJob {
        int channel = 0;
        std::uint64_t generation = 0;
        std::shared_ptr<std::atomic<bool>> cancel;
    };

    bool valid(int channel) const { return channel >= 0 && channel < static_cast<int>(m_channels.size()); }
    // With m_mutex held.
    void queue(int channel, const std::string& path, bool first);
    void dropPending(Channel& channel);
    bool dropWaiting(Channel& channel);  // true when a stream was left to a worker
    void work();
    void prepareFile(const Job& job);
    void makeWaitingStream(const Job& job);
    // With m_mutex held: a loudness job for the channel's ready file when
    // its loudness is not known.
    void queueLoudness(int channel);
    void measureLoudness(const LoudnessJob& job);
    std::shared_ptr<const PreparedFile> make(const Job& job, std::size_t& reserved);
    // How many frames to decode for a clip of this length; reserves the
    // whole clip's memory when that is the answer.
    std::int64_t framesToDecode(std::int64_t length, std::size_t& reserved);
    void unreserve(std::size_t bytes);
    std::size_t wholeBytesLocked() const;  // with m_mutex held

    const int m_rate;
    const std::int64_t m_headFrames;
    const std::int64_t m_wholeFrames;
    const std::size_t m_wholeBudget;
    LengthCache& m_lengths;
    const StreamMaker m_makeStream;
    const LoudnessDone m_loudnessDone;
    // Loudness measurements that may run at once: all workers but one.
    const int m_measuringLimit;

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Channel> m_channels;  // guarded by m_mutex
    std::deque<Job> m_jobs;           // guarded by m_mutex
    // Taken only while m_jobs is empty. Guarded by m_mutex.
    std::deque<LoudnessJob> m_loudnessJobs;
    int m_loudnessRunning = 0;  // guarded by m_mutex
    // Streams no longer wanted: ending one joins its thread, which is a
    // worker's business, never the caller's. Guarded by m_mutex.
    std::vector<std::shared_ptr<DecoderStream>> m_unwanted;
    bool m_held = false;  // guarded by m_mutex
    // Memory of whole clips being decoded, not yet ready. Guarded by m_mutex.
    std::size_t m_wholeReserved = 0;
    bool m_quit = false;  // guarded by m_mutex
    std::vector<std::thread> m_workers;
};

}  // namespace tafelton
