/*
 * Turns a finished play's figures into one line of JSON and appends it to a log file. readRecord()
 * copies the play record's atomics into a PlaySummary, and schedulingOf() makes text for the
 * summary's scheduling member. PlayLog::write() has playLine() format the summary, then appends
 * the line under the mutex that guards the byte count.
 */
#include "audio/engine/playlog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace tafelton {

namespace {

// Longer paths are cut: a line stays small whatever the file is called.
constexpr std::size_t kLongestPath = 1024;

// Quotes, backslashes and control bytes are escaped, so a newline in a path cannot split a line.
// Bytes from 0x20 up otherwise pass unchanged.
void appendJsonString(std::string& out, const std::string& text)
{
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

// Each overload writes its own leading comma, so a member must already stand before it. Callers
// cast integers to long long, because an int or a 64-bit count would be ambiguous between this
// overload and the double one.
void field(std::string& out, const char* name, long long value)
{
    out += ",\"";
    out += name;
    out += "\":";
    out += std::to_string(value);
}

void field(std::string& out, const char* name, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    out += ",\"";
    out += name;
    out += "\":";
    out += text;
}

void field(std::string& out, const char* name, const std::string& value)
{
    out += ",\"";
    out += name;
    out += "\":";
    appendJsonString(out, value);
}

// Nanoseconds between two clock readings in ms; null when either is missing.
void span(std::string& out, const char* name, std::int64_t from, std::int64_t to)
{
    // 0 is the summary's default for a time never set; subtracting it would give a huge false
    // span.
    if (from == 0 || to == 0) {
        out += ",\"";
        out += name;
        out += "\":null";
        return;
    }
    field(out, name, static_cast<double>(to - from) / 1e6);
}

}  // namespace

// Fills only what the record holds: stream, path, ending, rate, queueMs and scheduling stay as the
// caller left them.
void readRecord(const PlayRecord& r, PlaySummary& s)
{
    // Relaxed loads keep each value whole but do not order them, so figures read during play may
    // belong to different moments.
    constexpr auto relaxed = std::memory_order_relaxed;
    s.channel = r.channel.load(relaxed);
    s.pressNs = r.pressNs.load(relaxed);
    s.firstMixNs = r.firstMixNs.load(relaxed);
    s.doneNs = r.doneNs.load(relaxed);
    s.outputCalls = r.outputCalls.load(relaxed);
    s.underflows = r.underflows.load(relaxed);
    s.lateCalls = r.lateCalls.load(relaxed);
    s.longestGapNs = r.longestGapNs.load(relaxed);
    s.serverUnderflows = r.serverUnderflows.load(relaxed);
    s.serverOverflows = r.serverOverflows.load(relaxed);
    s.lowestQueueFrames = r.lowestQueueFrames.load(relaxed);
    s.longestHoldNs = r.longestHoldNs.load(relaxed);
    s.starvations = r.starvations.load(relaxed);
    s.starvedFrames = r.starvedFrames.load(relaxed);
    s.rewrites = r.rewrites.load(relaxed);
    s.nearestRewriteFrames = r.nearestRewriteFrames.load(relaxed);
    s.startQueuedFrames = r.startQueuedFrames.load(relaxed);
    s.startFrom = r.startFrom.load(relaxed);
    s.startReadIndex = r.startReadIndex.load(relaxed);
    s.stopQueuedFrames = r.stopQueuedFrames.load(relaxed);
}

std::string schedulingOf(int threadId)
{
    // To the scheduler calls, 0 means the calling thread, which would report the wrong thread's
    // policy.
    if (threadId <= 0)
        return "unknown";
    const int policy = sched_getscheduler(threadId);
    sched_param param{};
    if (policy < 0 || sched_getparam(threadId, &param) < 0)
        return "unknown";
    // The kernel may return the reset-on-fork flag combined with the policy, and no case would
    // match with it set.
    switch (policy & ~SCHED_RESET_ON_FORK) {
    case SCHED_FIFO: return "SCHED_FIFO/" + std::to_string(param.sched_priority);
    case SCHED_RR: return "SCHED_RR/" + std::to_string(param.sched_priority);
    case SCHED_BATCH: return "SCHED_BATCH";
    case SCHED_IDLE: return "SCHED_IDLE";
    case SCHED_OTHER: return "SCHED_OTHER";
    default: return "policy " + std::to_string(policy);
    }
}

std::string playLine(const PlaySummary& p)
{
    // At 48000 frames a second, 480 frames become 10 ms; a rate of 0 or less counts as 44100,
    // which avoids dividing by zero.
    const double msPerFrame = 1000.0 / (p.rate > 0 ? p.rate : 44100);
    std::string out = "{\"stream\":" + std::to_string(p.stream);
    field(out, "channel", static_cast<long long>(p.channel));
    // The cut counts bytes before escaping, where one byte can grow to six.
    field(out, "file", p.path.size() > kLongestPath ? p.path.substr(0, kLongestPath) : p.path);
    field(out, "ending", p.ending);
    field(out, "press_ns", static_cast<long long>(p.pressNs));
    span(out, "press_to_mix_ms", p.pressNs, p.firstMixNs);
    span(out, "on_air_ms", p.firstMixNs, p.doneNs);
    field(out, "queue_ms", p.queueMs);
    field(out, "scheduling", p.scheduling);
    field(out, "output_calls", static_cast<long long>(p.outputCalls));
    field(out, "underflows", static_cast<long long>(p.underflows));
    field(out, "late_calls", static_cast<long long>(p.lateCalls));
    field(out, "longest_call_gap_ms", static_cast<double>(p.longestGapNs) / 1e6);
    field(out, "server_underflows", static_cast<long long>(p.serverUnderflows));
    field(out, "server_overflows", static_cast<long long>(p.serverOverflows));
    // kNone marks a figure never taken, so it must not be scaled as a frame count.
    if (p.lowestQueueFrames == PlayRecord::kNone)
        out += ",\"lowest_queue_ms\":null";
    else
        field(out, "lowest_queue_ms", static_cast<double>(p.lowestQueueFrames) * msPerFrame);
    field(out, "longest_hold_ms", static_cast<double>(p.longestHoldNs) / 1e6);
    field(out, "starvations", static_cast<long long>(p.starvations));
    field(out, "starved_ms", static_cast<double>(p.starvedFrames) * msPerFrame);
    field(out, "rewrites", static_cast<long long>(p.rewrites));
    if (p.nearestRewriteFrames == PlayRecord::kNone)
        out += ",\"nearest_rewrite_ms\":null";
    else
        field(out, "nearest_rewrite_ms", static_cast<double>(p.nearestRewriteFrames) * msPerFrame);
    field(out, "start_queued_ms", static_cast<double>(p.startQueuedFrames) * msPerFrame);
    field(out, "start_from", static_cast<long long>(p.startFrom));
    field(out, "start_read_index", static_cast<long long>(p.startReadIndex));
    // Either index is -1 when unknown, and then the key is left out. At 48000, a start at 48960
    // with the reader at 48000 gives 20 ms.
    if (p.startFrom >= 0 && p.startReadIndex >= 0)
        field(out, "start_margin_ms", static_cast<double>(p.startFrom - p.startReadIndex) * msPerFrame);
    if (p.stopQueuedFrames >= 0)
        field(out, "stop_queued_ms", static_cast<double>(p.stopQueuedFrames) * msPerFrame);
    out += '}';
    return out;
}

PlayLog::PlayLog(const std::string& path)
{
    // O_APPEND puts each write at the file's current end, even when other runs write there too.
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (m_fd < 0)
        std::fprintf(stderr, "tafelton: cannot open the play log %s: %s\n", path.c_str(), std::strerror(errno));
}

PlayLog::~PlayLog()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void PlayLog::write(const PlaySummary& play)
{
    const std::string line = playLine(play) + '\n';
    std::lock_guard lock(m_mutex);
    // A line that would pass the limit is dropped whole. Only bytes written through this object
    // count, not what the file already held.
    if (m_fd < 0 || m_written + line.size() > kMaxBytes)
        return;
    // One write per line, so that lines of several runs appending to one
    // file do not mix.
    const ssize_t n = ::write(m_fd, line.data(), line.size());
    // A failed write returns -1, which would wrap to a huge size if added.
    if (n > 0)
        m_written += static_cast<std::size_t>(n);
}

}  // namespace tafelton
