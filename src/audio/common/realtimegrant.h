#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tafelton {

// How the output thread came by real-time scheduling, or why it did not.
struct RealtimeGrant {
    enum class Way {
        NotAsked,     // no output thread has asked yet (or asking is switched off)
        Direct,       // the process may raise it itself (root, or RLIMIT_RTPRIO)
        RealtimeKit,  // granted by RealtimeKit, as desktop sound servers get it
        Refused,      // neither: the thread runs at ordinary priority
    };
    Way way = Way::NotAsked;
    int priority = 0;    // granted priority, 1-99
    std::string reason;  // Refused: why, in the system's words
    bool operator==(const RealtimeGrant&) const = default;
};

// What deciding on real-time scheduling needs from the system; the real
// one is the kernel and RealtimeKit on the system bus, a test's a script.
class RealtimeMeans {
public:
    virtual ~RealtimeMeans() = default;

    // Real-time round-robin for thread tid of this process; 0 or the errno.
    virtual int setRealtime(std::int64_t tid, int priority) = 0;
    // RLIMIT_RTPRIO's soft limit: the highest priority allowed directly.
    virtual int realtimePriorityLimit() = 0;

    // RealtimeKit's limits: the highest priority it grants and the most CPU
    // time (µs) a real-time thread may take without sleeping. False, with
    // the reason, when it cannot be asked (no system bus, not running).
    struct KitLimits {
        int maxPriority = 0;
        std::int64_t rttimeUsecMax = 0;
    };
    virtual bool kitLimits(KitLimits& limits, std::string& error) = 0;
    // RLIMIT_RTTIME's hard limit in µs (-1: unlimited), and setting both
    // limits to usec; 0 or the errno.
    virtual std::int64_t cpuTimeLimit() = 0;
    virtual int setCpuTimeLimit(std::int64_t usec) = 0;
    // Asks RealtimeKit for the thread; false with its reason when refused.
    virtual bool kitMakeRealtime(std::int64_t tid, int priority, std::string& error) = 0;

    // A nice level for thread tid of this process; 0 or the errno.
    virtual int setNice(std::int64_t tid, int nice) = 0;
    // RealtimeKit's lowest (most favoured) nice level; false with the
    // reason when it cannot be asked.
    virtual bool kitMinNice(int& nice, std::string& error) = 0;
    // Asks RealtimeKit for a nice level; false with its reason when refused.
    virtual bool kitMakeHighPriority(std::int64_t tid, int nice, std::string& error) = 0;
};

// Real-time scheduling for thread tid at priority, or as near below it as
// allowed: directly where the process may, else through RealtimeKit within
// its limits (RLIMIT_RTTIME set to its maximum first, which it insists on,
// as sound servers and JACK clients do). Never throws; a refusal leaves the
// thread as it was.
RealtimeGrant decideRealtime(std::int64_t tid, int priority, RealtimeMeans& means);

// A raised (negative) nice level for thread tid, or as near to it as
// allowed: directly where the process may, else through RealtimeKit, which
// gives desktop users down to its minimum (-15 as shipped). The grant's
// priority holds the nice level. Never throws; a refusal leaves the thread
// as it was.
RealtimeGrant decideHighPriority(std::int64_t tid, int nice, RealtimeMeans& means);

// The kernel and RealtimeKit over the system bus (sd-bus), each call
// bounded to a short time.
std::unique_ptr<RealtimeMeans> systemRealtimeMeans();

// Asks for real-time scheduling of the calling thread at priority, in the
// background: the call returns at once, the grant follows a moment later
// (a bus that answers slowly must not hold up the output it belongs to).
// Any thread but an audio callback; an output thread calls it as it starts.
void requestRealtime(int priority);
// The outcome for the output thread that asked last. Any thread.
RealtimeGrant realtimeGrant();

// Asks for a raised nice level for the calling thread, in the background
// as requestRealtime() does: for the thread that takes the operator's
// presses, which must not wait behind every busy process of the session
// for its turn. Not real time: it paints and opens files.
void requestHighPriority(int nice);

}  // namespace tafelton
