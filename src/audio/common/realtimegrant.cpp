/*
 * Gets a thread real-time scheduling or a raised nice level, first by asking the kernel directly,
 * then through RealtimeKit on the system bus. A request function notes its caller's kernel thread
 * id and queues it; one worker thread, started by the first request, takes requests in order and
 * runs the matching decide function with the queue's lock released. Those functions reach the
 * system only through RealtimeMeans, so the order of attempts stands apart from the calls that
 * carry them out. A real-time outcome is stored for realtimeGrant(), while a nice level's outcome
 * is dropped.
 */
#include "audio/common/realtimegrant.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

namespace tafelton {

namespace {

constexpr const char* kKitService = "org.freedesktop.RealtimeKit1";
constexpr const char* kKitPath = "/org/freedesktop/RealtimeKit1";
// A RealtimeKit that has not answered by then is as good as absent.
constexpr std::uint64_t kBusTimeoutUsec = 2'000'000;

// Takes a positive errno; sd-bus returns negative ones, so callers holding its result negate it
// first.
std::string errnoText(int error)
{
    return std::strerror(error);
}

RealtimeGrant refused(std::string reason)
{
    return {RealtimeGrant::Way::Refused, 0, std::move(reason)};
}

// The bus is opened by the first RealtimeKit call that needs it and kept until destruction.
// Nothing here locks it, so one object must serve one thread at a time.
class SystemMeans final : public RealtimeMeans {
public:
    // Also right when the bus was never opened: sd-bus accepts null here.
    ~SystemMeans() override { sd_bus_flush_close_unref(m_bus); }

    int setRealtime(std::int64_t tid, int priority) override
    {
        sched_param param{};
        param.sched_priority = priority;
        // SCHED_RESET_ON_FORK keeps a child process from inheriting it.
        return sched_setscheduler(static_cast<pid_t>(tid), SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0 ? 0 : errno;
    }

    int realtimePriorityLimit() override
    {
        rlimit limit{};
        if (getrlimit(RLIMIT_RTPRIO, &limit) != 0)
            return 0;
        // Capped while still an unsigned rlim_t, since a huge limit would not survive the cast to
        // int.
        return limit.rlim_cur == RLIM_INFINITY ? 99 : static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 99));
    }

    bool kitLimits(KitLimits& limits, std::string& error) override
    {
        if (!connect(error))
            return false;
        // sd-bus writes through an untyped pointer, so these widths must match the type codes
        // below: 'i' is 32 bits, 'x' is 64.
        std::int32_t priority = 0;
        std::int64_t rttime = 0;
        if (!property("MaxRealtimePriority", 'i', &priority, error) || !property("RTTimeUSecMax", 'x', &rttime, error))
            return false;
        limits.maxPriority = priority;
        limits.rttimeUsecMax = rttime;
        return true;
    }

    std::int64_t cpuTimeLimit() override
    {
        rlimit limit{};
        // A failed query also gives -1, so decideRealtime() then sets the limit as if there were
        // none.
        if (getrlimit(RLIMIT_RTTIME, &limit) != 0 || limit.rlim_max == RLIM_INFINITY)
            return -1;
        return static_cast<std::int64_t>(limit.rlim_max);
    }

    int setCpuTimeLimit(std::int64_t usec) override
    {
        rlimit limit{};
        // This holds for the whole process, and without privilege a hard limit once lowered cannot
        // be raised again.
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(usec);
        return setrlimit(RLIMIT_RTTIME, &limit) == 0 ? 0 : errno;
    }

    bool kitMakeRealtime(std::int64_t tid, int priority, std::string& error) override
    {
        if (!connect(error))
            return false;
        sd_bus_error busError = SD_BUS_ERROR_NULL;
        // The arguments are variadic, so each cast must fit its letter in the signature: t is an
        // unsigned 64-bit value, u an unsigned 32-bit one.
        const int rc = sd_bus_call_method(m_bus, kKitService, kKitPath, kKitService, "MakeThreadRealtimeWithPID",
                                          &busError, nullptr, "ttu", static_cast<std::uint64_t>(getpid()),
                                          static_cast<std::uint64_t>(tid), static_cast<std::uint32_t>(priority));
        if (rc < 0)
            error = busErrorText(busError, rc);
        sd_bus_error_free(&busError);
        return rc >= 0;
    }

    int setNice(std::int64_t tid, int nice) override
    {
        return setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0 ? 0 : errno;
    }

    bool kitMinNice(int& nice, std::string& error) override
    {
        if (!connect(error))
            return false;
        std::int32_t level = 0;
        if (!property("MinNiceLevel", 'i', &level, error))
            return false;
        nice = level;
        return true;
    }

    bool kitMakeHighPriority(std::int64_t tid, int nice, std::string& error) override
    {
        if (!connect(error))
            return false;
        sd_bus_error busError = SD_BUS_ERROR_NULL;
        // The last argument is a signed i here, because nice levels are negative.
        const int rc = sd_bus_call_method(m_bus, kKitService, kKitPath, kKitService, "MakeThreadHighPriorityWithPID",
                                          &busError, nullptr, "tti", static_cast<std::uint64_t>(getpid()),
                                          static_cast<std::uint64_t>(tid), static_cast<std::int32_t>(nice));
        if (rc < 0)
            error = busErrorText(busError, rc);
        sd_bus_error_free(&busError);
        return rc >= 0;
    }

private:
    bool connect(std::string& error)
    {
        if (m_bus)
            return true;
        const int rc = sd_bus_open_system(&m_bus);
        if (rc < 0) {
            // Left null on failure, so that the next call tries to connect again.
            m_bus = nullptr;
            error = "no system bus: " + errnoText(-rc);
            return false;
        }
        sd_bus_set_method_call_timeout(m_bus, kBusTimeoutUsec);
        return true;
    }

    // Needs connect() to have succeeded first; value must point to storage of the size that type
    // stands for.
    bool property(const char* name, char type, void* value, std::string& error)
    {
        sd_bus_error busError = SD_BUS_ERROR_NULL;
        const int rc =
            sd_bus_get_property_trivial(m_bus, kKitService, kKitPath, kKitService, name, &busError, type, value);
        if (rc < 0)
            error = busErrorText(busError, rc);
        sd_bus_error_free(&busError);
        return rc >= 0;
    }

    // Prefers the service's own message, then the error's name, then the errno text. The result is
    // a copy, so it outlives sd_bus_error_free().
    static std::string busErrorText(const sd_bus_error& busError, int rc)
    {
        if (busError.message && *busError.message)
            return busError.message;
        if (busError.name && *busError.name)
            return busError.name;
        return errnoText(-rc);
    }

    sd_bus* m_bus = nullptr;
};

// One thread asks on behalf of every output thread, one request at a
// time; the latest outcome is kept for the window.
class Requests {
public:
    // Waits for the request in progress, bus calls included; requests still queued are dropped,
    // since work() checks m_quit first.
    ~Requests()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_cv.notify_all();
        if (m_worker.joinable())
            m_worker.join();
    }

    enum class Kind { Realtime, HighPriority };

    // For HighPriority, priority carries the nice level.
    void ask(std::int64_t tid, int priority, Kind kind = Kind::Realtime)
    {
        {
            std::lock_guard lock(m_mutex);
            m_pending.push_back({tid, priority, kind});
            // Checked under the lock, so two threads asking first at once cannot both start a
            // worker.
            if (!m_worker.joinable())
                m_worker = std::thread([this] { work(); });
        }
        m_cv.notify_all();
    }

    // Reads NotAsked until the first real-time request has been decided, not merely queued.
    RealtimeGrant grant() const
    {
        std::lock_guard lock(m_mutex);
        return m_grant;
    }

private:
    void work()
    {
        // Made on the worker, so the bus is opened, used and closed on one thread.
        std::unique_ptr<RealtimeMeans> means = systemRealtimeMeans();
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_cv.wait(lock, [this] { return m_quit || !m_pending.empty(); });
            if (m_quit)
                return;
            const Request request = m_pending.front();
            m_pending.pop_front();
            // Deciding may wait seconds for the bus; ask() and grant() must not wait with it.
            lock.unlock();
            if (request.kind == Kind::HighPriority) {
                decideHighPriority(request.tid, request.priority, *means);
                lock.lock();
                continue;
            }
            const RealtimeGrant grant = decideRealtime(request.tid, request.priority, *means);
            lock.lock();
            m_grant = grant;
        }
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    struct Request {
        std::int64_t tid;
        int priority;
        Kind kind;
    };
    std::deque<Request> m_pending;  // guarded by m_mutex
    RealtimeGrant m_grant;          // guarded by m_mutex
    bool m_quit = false;            // guarded by m_mutex
    std::thread m_worker;
};

Requests& requests()
{
    static Requests instance;
    return instance;
}

}  // namespace

RealtimeGrant decideRealtime(std::int64_t tid, int priority, RealtimeMeans& means)
{
    priority = std::clamp(priority, 1, 99);
    int error = means.setRealtime(tid, priority);
    if (error == 0)
        return {RealtimeGrant::Way::Direct, priority, {}};
    // A limit below what was asked (an audio group's, say) still allows
    // real time, a little lower.
    const int allowed = means.realtimePriorityLimit();
    // For example, asked for 20 with a limit of 10, the second try is at 10. Its error replaces
    // the first in a later refusal.
    if (allowed > 0 && allowed < priority) {
        error = means.setRealtime(tid, allowed);
        if (error == 0)
            return {RealtimeGrant::Way::Direct, allowed, {}};
    }
    RealtimeMeans::KitLimits limits;
    std::string kitError;
    if (!means.kitLimits(limits, kitError))
        return refused(errnoText(error) + "; RealtimeKit: " + kitError);
    if (limits.maxPriority < 1)
        return refused("RealtimeKit grants no real-time priority");
    const int kitPriority = std::min(priority, limits.maxPriority);
    // RealtimeKit refuses a process that could keep a core to itself: its
    // real-time threads must have a CPU time limit no higher than its own.
    if (limits.rttimeUsecMax > 0) {
        const std::int64_t current = means.cpuTimeLimit();
        // A limit already at or below RealtimeKit's maximum stays: with a maximum of 200000, a
        // current 100000 is kept, while 300000 or -1 is replaced.
        if (current < 0 || current > limits.rttimeUsecMax) {
            const int limitError = means.setCpuTimeLimit(limits.rttimeUsecMax);
            if (limitError != 0)
                return refused("RLIMIT_RTTIME: " + errnoText(limitError));
        }
    }
    if (!means.kitMakeRealtime(tid, kitPriority, kitError))
        return refused("RealtimeKit: " + kitError);
    return {RealtimeGrant::Way::RealtimeKit, kitPriority, {}};
}

RealtimeGrant decideHighPriority(std::int64_t tid, int nice, RealtimeMeans& means)
{
    nice = std::clamp(nice, -20, 0);
    const int error = means.setNice(tid, nice);
    if (error == 0)
        return {RealtimeGrant::Way::Direct, nice, {}};
    int least = 0;
    std::string kitError;
    if (!means.kitMinNice(least, kitError))
        return refused(errnoText(error) + "; RealtimeKit: " + kitError);
    // A lower nice is more favoured, so the larger value is the one within both bounds: asked for
    // -18 with a minimum of -15, this gives -15.
    const int kitNice = std::max(nice, least);
    if (kitNice >= 0)
        return refused("RealtimeKit grants no raised priority");
    if (!means.kitMakeHighPriority(tid, kitNice, kitError))
        return refused("RealtimeKit: " + kitError);
    return {RealtimeGrant::Way::RealtimeKit, kitNice, {}};
}

std::unique_ptr<RealtimeMeans> systemRealtimeMeans()
{
    return std::make_unique<SystemMeans>();
}

void requestRealtime(int priority)
{
    // The id must be read here, on the calling thread; on the worker it would name the worker.
    requests().ask(static_cast<std::int64_t>(syscall(SYS_gettid)), priority);
}

RealtimeGrant realtimeGrant()
{
    return requests().grant();
}

void requestHighPriority(int nice)
{
    requests().ask(static_cast<std::int64_t>(syscall(SYS_gettid)), nice, Requests::Kind::HighPriority);
}

}  // namespace tafelton
