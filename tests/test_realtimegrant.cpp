// How the output thread comes by real-time scheduling: directly, through
// RealtimeKit, or not at all, decided against a scripted system (no bus,
// no privileges needed).

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "audio/common/realtimegrant.h"

namespace tafelton {
namespace {

using Way = RealtimeGrant::Way;

// The system as a script: what each call answers, and every call made.
class ScriptedMeans : public RealtimeMeans {
public:
    // Also decides setNice: a value above 0 lets the nice level through, so 99 plays root in both
    // tests, while 0 refuses direct scheduling and a direct nice level alike.
    int directUpTo = 0;  // setRealtime succeeds up to this priority (0: never)
    int rtprioLimit = 0;
    bool kitThere = true;
    // The first value is the highest priority the kit grants, the second the longest RLIMIT_RTTIME
    // it accepts, in microseconds. An ordinary user asking for 70 therefore ends at priority 20
    // under a limit of 200000.
    KitLimits kit{20, 200000};
    std::int64_t cpuLimit = -1;  // unlimited
    int cpuLimitError = 0;
    bool kitGrants = true;
    std::vector<std::string> calls;

    // The attempt is logged before it is answered, so a refused one shows in calls too. The errno
    // value is returned, not set.
    int setRealtime(std::int64_t, int priority) override
    {
        calls.push_back("direct " + std::to_string(priority));
        return priority <= directUpTo ? 0 : EPERM;
    }
    int realtimePriorityLimit() override { return rtprioLimit; }
    bool kitLimits(KitLimits& limits, std::string& error) override
    {
        calls.push_back("limits");
        if (!kitThere) {
            error = "The name org.freedesktop.RealtimeKit1 was not provided by any .service files";
            return false;
        }
        limits = kit;
        return true;
    }
    std::int64_t cpuTimeLimit() override { return cpuLimit; }
    // The new limit is stored only on success, so kitMakeRealtime logs the limit really in force.
    // With cpuLimitError at EPERM the expected list ends at "rttime 200000": the kit is not asked
    // under a limit that stayed unlimited.
    int setCpuTimeLimit(std::int64_t usec) override
    {
        calls.push_back("rttime " + std::to_string(usec));
        if (cpuLimitError == 0)
            cpuLimit = usec;
        return cpuLimitError;
    }
    bool kitMakeRealtime(std::int64_t, int priority, std::string& error) override
    {
        // Writing the current limit into the entry proves the order of steps: lowering the limit
        // after the request would log "under rttime -1" and fail the comparison.
        calls.push_back("kit " + std::to_string(priority) + " under rttime " + std::to_string(cpuLimit));
        if (!kitGrants)
            error = "Operation not permitted";
        return kitGrants;
    }
    int setNice(std::int64_t, int nice) override
    {
        // EACCES reads as "Permission denied" where EPERM reads as "Operation not permitted", so a
        // reason shows whether the direct call or the kit refused.
        calls.push_back("nice " + std::to_string(nice));
        return directUpTo > 0 ? 0 : EACCES;
    }
    bool kitMinNice(int& nice, std::string& error) override
    {
        calls.push_back("min nice");
        if (!kitThere) {
            error = "no system bus: No such file or directory";
            return false;
        }
        nice = kitMinNiceLevel;
        return true;
    }
    bool kitMakeHighPriority(std::int64_t, int nice, std::string& error) override
    {
        calls.push_back("kit nice " + std::to_string(nice));
        if (!kitGrants)
            error = "Operation not permitted";
        return kitGrants;
    }
    // A lower nice number is a stronger claim. Asked for -11, a minimum of -15 lets it stand,
    // while a minimum of -5 weakens the result to -5.
    int kitMinNiceLevel = -15;
};

// The thread that takes presses: a raised nice level directly where the
// process may, else from RealtimeKit down to its minimum, else unchanged
// with the reason.
TEST(HighPriority, DirectWhereAllowedElseRealtimeKitDownToItsMinimum)
{
    struct Case {
        const char* what;
        void (*setUp)(ScriptedMeans&);
        RealtimeGrant expected;
        std::vector<std::string> calls;
    };
    // Without a kit the reason joins the direct error and the kit's; when the kit answers and then
    // refuses, its own error stands alone. The calls are compared in order, so a missing or extra
    // step fails a case too.
    const Case cases[] = {
        {"root", [](ScriptedMeans& m) { m.directUpTo = 99; }, {Way::Direct, -11, ""}, {"nice -11"}},
        {"a desktop user",
         [](ScriptedMeans&) {},
         {Way::RealtimeKit, -11, ""},
         {"nice -11", "min nice", "kit nice -11"}},
        {"a kit that allows less",
         [](ScriptedMeans& m) { m.kitMinNiceLevel = -5; },
         {Way::RealtimeKit, -5, ""},
         {"nice -11", "min nice", "kit nice -5"}},
        {"no kit",
         [](ScriptedMeans& m) { m.kitThere = false; },
         {Way::Refused, 0, "Permission denied; RealtimeKit: no system bus: No such file or directory"},
         {"nice -11", "min nice"}},
        {"a kit that refuses",
         [](ScriptedMeans& m) { m.kitGrants = false; },
         {Way::Refused, 0, "RealtimeKit: Operation not permitted"},
         {"nice -11", "min nice", "kit nice -11"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh script for each case, since calls and cpuLimit change while the decision runs.
        ScriptedMeans means;
        c.setUp(means);
        EXPECT_EQ(decideHighPriority(1234, -11, means), c.expected);
        EXPECT_EQ(means.calls, c.calls);
    }
}

TEST(RealtimeGrant, DirectWhereAllowedElseRealtimeKitWithinItsLimits)
{
    struct Case {
        const char* what;
        void (*setUp)(ScriptedMeans&);
        RealtimeGrant expected;
        std::vector<std::string> calls;
    };
    // The kit is asked for the smaller of 70 and its maximum: 20 by default, 70 when it allows 95.
    // A maximum of 0 leaves nothing to ask for, so that case stops after "limits" and leaves the
    // CPU time limit alone.
    const Case cases[] = {
        {"root or a high RLIMIT_RTPRIO",
         [](ScriptedMeans& m) { m.directUpTo = 99; },
         {Way::Direct, 70, ""},
         {"direct 70"}},
        {"an audio group's lower RLIMIT_RTPRIO",
         [](ScriptedMeans& m) {
             // The first try fails because 70 is above 40; the second uses the limit itself and
             // succeeds, so the kit is not asked although it is there.
             m.directUpTo = 40;
             m.rtprioLimit = 40;
         },
         {Way::Direct, 40, ""},
         {"direct 70", "direct 40"}},
        // RLIMIT_RTTIME brought down to RealtimeKit's maximum before it is asked.
        {"an ordinary user",
         [](ScriptedMeans&) {},
         {Way::RealtimeKit, 20, ""},
         {"direct 70", "limits", "rttime 200000", "kit 20 under rttime 200000"}},
        {"a CPU time limit already below RealtimeKit's is kept",
         [](ScriptedMeans& m) { m.cpuLimit = 50000; },
         {Way::RealtimeKit, 20, ""},
         {"direct 70", "limits", "kit 20 under rttime 50000"}},
        {"RealtimeKit allowing more than asked",
         [](ScriptedMeans& m) { m.kit.maxPriority = 95; },
         {Way::RealtimeKit, 70, ""},
         {"direct 70", "limits", "rttime 200000", "kit 70 under rttime 200000"}},
        {"no RealtimeKit",
         [](ScriptedMeans& m) { m.kitThere = false; },
         {Way::Refused, 0,
          "Operation not permitted; RealtimeKit: The name org.freedesktop.RealtimeKit1 was not provided by any "
          ".service files"},
         {"direct 70", "limits"}},
        {"RealtimeKit refusing",
         [](ScriptedMeans& m) { m.kitGrants = false; },
         {Way::Refused, 0, "RealtimeKit: Operation not permitted"},
         {"direct 70", "limits", "rttime 200000", "kit 20 under rttime 200000"}},
        {"RealtimeKit granting no priority",
         [](ScriptedMeans& m) { m.kit.maxPriority = 0; },
         {Way::Refused, 0, "RealtimeKit grants no real-time priority"},
         {"direct 70", "limits"}},
        {"a CPU time limit that cannot be set",
         [](ScriptedMeans& m) { m.cpuLimitError = EPERM; },
         {Way::Refused, 0, "RLIMIT_RTTIME: Operation not permitted"},
         {"direct 70", "limits", "rttime 200000"}},
    };
    for (const Case& c : cases) {
        ScriptedMeans means;
        c.setUp(means);
        const RealtimeGrant grant = decideRealtime(1234, 70, means);
        EXPECT_EQ(grant, c.expected) << c.what << ": " << grant.reason;
        EXPECT_EQ(means.calls, c.calls) << c.what;
    }
}

}  // namespace
}  // namespace tafelton
