#pragma once

#include "models/asrun/asrundatabase.h"
#include "models/asrun/playevent.h"
#include "models/asrun/playqueue.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace tafelton {

// The thread that puts plays into the database. The press path only hands
// it a PlayEvent through a bounded queue (push() never waits nor
// allocates); every kBatchMs it writes what waits in one transaction. A
// kill therefore loses at most what waits in the queue, kQueueRoom events
// at the very most and in practice the plays of the last tenth of a
// second, plus a transaction cut off before its commit; the database stays
// whole (SQLite's WAL).
class AsRunWriter {
public:
    static constexpr std::size_t kQueueRoom = 1024;
    static constexpr int kBatchMs = 100;
    // How often the session's "last known alive" time is written while no
    // play comes: what a play cut off by a kill is closed with.
    static constexpr int kHeartbeatMs = 2000;
    static constexpr int kDefaultRetentionDays = 400;
    // Rounds a batch may find the database locked by another program before
    // logging goes off (each round waits busyMs first).
    static constexpr int kLockedRounds = 15;

    struct Options {
        QString path;
        int retentionDays = kDefaultRetentionDays;
        int busyMs = 2000;
    };

    // What the thread has to say, on the thread itself: the receiver must
    // only hand it over.
    struct News {
        enum class Kind { Opened, Failed };
        Kind kind = Kind::Opened;
        // Opened: where a damaged database was kept before a fresh one took
        // its place (empty when it was whole), and what start-up tidied.
        QString damagedKeptAs;
        QString damagedReason;
        int abandonedClosed = 0;
        int oldRemoved = 0;
        // Failed: why; no row is written from then on.
        DatabaseError::Kind failure = DatabaseError::Kind::Other;
        QString file;
        QString reason;
        bool whileOpening = false;
    };
    using Listener = std::function<void(const News&)>;
    using Clock = std::function<std::int64_t()>;  // ms since the epoch, UTC

    // Starts the thread, which opens the database. GUI thread.
    AsRunWriter(Options options, Listener listener, Clock now = {});
    // Writes what still waits, closes the session and ends the thread.
    ~AsRunWriter();
    AsRunWriter(const AsRunWriter&) = delete;
    AsRunWriter& operator=(const AsRunWriter&) = delete;

    // The one producer (the GUI thread). False when the queue is full or
    // the writer has failed: the event is not logged.
    bool push(const PlayEvent& event);
    // Any thread: events handed over, and events in committed transactions.
    std::uint64_t handedOver() const { return m_handedOver.load(std::memory_order_acquire); }
    std::uint64_t committed() const { return m_committed.load(std::memory_order_acquire); }
    bool failed() const { return m_failed.load(std::memory_order_acquire); }
    // Any thread: the database is open and start-up's tidying is done.
    bool ready() const { return m_ready.load(std::memory_order_acquire); }

private:
    void run();
    bool openDatabase();
    void writeWaiting();
    void report(const News& news) const;

    const Options m_options;
    const Listener m_listener;
    const Clock m_now;
    PlayQueue<PlayEvent, kQueueRoom> m_queue;
    std::unique_ptr<AsRunDatabase> m_db;  // the thread's only
    std::vector<PlayEvent> m_batch;       // the thread's only: what is being written
    std::atomic<std::uint64_t> m_handedOver{0};
    std::atomic<std::uint64_t> m_committed{0};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_ready{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;  // guarded by m_mutex
    std::thread m_thread;
};

}  // namespace tafelton
