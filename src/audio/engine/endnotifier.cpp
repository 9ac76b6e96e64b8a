/*
 * A single thread sleeps until woken or polled, then empties the mixer's queue of ended streams
 * and runs the chores. Its running delivery count is compared with the mixer's count of flagged
 * ends to tell waiters when it has caught up. Ends still queued at stop() are not delivered.
 */
#include "audio/engine/endnotifier.h"

#include "audio/common/threadtuning.h"
#include "audio/engine/mixer.h"

namespace tafelton {

namespace {
// Ends are also picked up without a wake-up (the real-time mixer never
// signals anyone): within this time.
constexpr auto kPoll = std::chrono::milliseconds(10);
}  // namespace

EndNotifier::EndNotifier(Mixer& mixer, Deliver deliver, Chores chores)
    : m_mixer(mixer), m_deliver(std::move(deliver)), m_chores(std::move(chores))
{}

EndNotifier::~EndNotifier()
{
    stop();
}

void EndNotifier::start()
{
    m_thread = std::thread([this] { run(); });
}

void EndNotifier::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wakeCv.notify_all();
    // Not joinable before start() or after an earlier stop(), so the destructor may call this
    // again.
    if (m_thread.joinable())
        m_thread.join();
}

void EndNotifier::wake()
{
    {
        std::lock_guard lock(m_mutex);
        m_wake = true;
    }
    m_wakeCv.notify_all();
}

bool EndNotifier::waitForDelivered(std::chrono::milliseconds timeout)
{
    // Read once up front: ends flagged during the wait do not prolong it.
    const std::uint64_t due = m_mixer.endsFlagged();
    wake();
    std::unique_lock lock(m_mutex);
    return m_deliveredCv.wait_for(lock, timeout, [&] { return m_delivered.load(std::memory_order_acquire) >= due; });
}

void EndNotifier::run()
{
    nameThread("tafelton-notify");
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_wakeCv.wait_for(lock, kPoll, [this] { return m_wake || m_quit; });
            if (m_quit)
                return;
            // Cleared before the work, so a wake() during it brings another pass.
            m_wake = false;
        }
        deliverEnds();
        m_chores();
    }
}

void EndNotifier::deliverEnds()
{
    StreamHandle handle = 0;
    bool any = false;
    while (m_mixer.popEnded(handle)) {
        m_deliver(handle);
        // Counted only after the handler has returned.
        m_delivered.fetch_add(1, std::memory_order_release);
        any = true;
    }
    if (any) {
        {
            // Taking the lock keeps the notice from falling between a waiter's check of the count
            // and its sleep.
            std::lock_guard lock(m_mutex);
        }
        m_deliveredCv.notify_all();
    }
}

}  // namespace tafelton
