#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "audio/common/playrecord.h"

namespace tafelton {

// One finished play as the log writes it: its record read out, and what
// the engine knows besides.
struct PlaySummary {
    std::uint64_t stream = 0;
    int channel = -1;
    std::string path;
    std::string ending;  // "end" (ran out), "stop", "lost" (the output went away)
    int rate = 44100;
    double queueMs = 0;      // the audio the output keeps queued
    std::string scheduling;  // the mixing thread's policy then, e.g. "SCHED_RR/70", "SCHED_OTHER", "unknown"
    std::int64_t pressNs = 0, firstMixNs = 0, doneNs = 0;
    std::uint64_t outputCalls = 0, underflows = 0, lateCalls = 0;
    std::int64_t longestGapNs = 0;
    std::uint64_t serverUnderflows = 0, serverOverflows = 0;
    std::int64_t lowestQueueFrames = PlayRecord::kNone;
    std::int64_t longestHoldNs = 0;
    std::uint64_t starvations = 0, starvedFrames = 0;
    std::uint64_t rewrites = 0;
    std::int64_t nearestRewriteFrames = PlayRecord::kNone;
    std::int64_t startQueuedFrames = 0, startFrom = -1, startReadIndex = -1;
    std::int64_t stopQueuedFrames = -1;
};

// Reads a record's figures out (any thread; exact once the mixer let go).
void readRecord(const PlayRecord& record, PlaySummary& summary);

// The mixing thread's scheduling policy and priority as text, for a
// kernel thread id (0 or gone: "unknown").
std::string schedulingOf(int threadId);

// One line of JSON, without the line end; the path cut to a bounded length.
std::string playLine(const PlaySummary& play);

// Appends one line per play to a file, for benches that match gaps heard
// with what the engine went through. Never on the audio thread: the
// engine writes from its notifier thread once a play is over. Bounded: it
// stops writing once it wrote kMaxBytes in this run. Any thread.
class PlayLog {
public:
    static constexpr std::size_t kMaxBytes = 64u << 20;

    // The file is opened for appending (and made) at once; a file that
    // cannot be opened is said on stderr, and nothing is written.
    explicit PlayLog(const std::string& path);
    ~PlayLog();
    PlayLog(const PlayLog&) = delete;
    PlayLog& operator=(const PlayLog&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    void write(const PlaySummary& play);

private:
    std::mutex m_mutex;
    int m_fd = -1;
    std::size_t m_written = 0;
};

}  // namespace tafelton
