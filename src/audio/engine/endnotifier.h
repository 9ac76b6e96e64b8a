#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "audio/common/audiotypes.h"

namespace tafelton {

class Mixer;

// Takes the ends of streams from the mixer and hands each to its end
// handler, on a thread of its own (never the audio callback, never the
// caller's); between deliveries it runs the engine's chores (freeing
// closed streams).
class EndNotifier {
public:
    using Deliver = std::function<void(StreamHandle)>;
    using Chores = std::function<void()>;

    EndNotifier(Mixer& mixer, Deliver deliver, Chores chores);
    ~EndNotifier();
    EndNotifier(const EndNotifier&) = delete;
    EndNotifier& operator=(const EndNotifier&) = delete;

    void start();  // owner thread, once
    void stop();   // owner thread; joins

    // Any thread: look for ends and chores now rather than at the next poll.
    void wake();
    // Any thread: true on the notifier's own thread (inside an end handler).
    bool onThread() const { return m_thread.get_id() == std::this_thread::get_id(); }
    // Any thread but the notifier's: waits until every end flagged so far
    // has been delivered; false on time-out.
    bool waitForDelivered(std::chrono::milliseconds timeout);

private:
    void run();
    void deliverEnds();

    Mixer& m_mixer;
    const Deliver m_deliver;
    const Chores m_chores;

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wakeCv;       // wakes the notifier
    std::condition_variable m_deliveredCv;  // wakes waitForDelivered()
    bool m_wake = false;                    // guarded by m_mutex
    bool m_quit = false;                    // guarded by m_mutex
    std::atomic<std::uint64_t> m_delivered{0};
};

}  // namespace tafelton
