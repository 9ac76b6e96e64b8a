/*
 * Runs the thread that owns the database connection: it opens and tidies the database, then drains
 * the queue in rounds until the destructor asks it to stop. The producer shares only the queue,
 * the atomics and the mutex-guarded stop flag with it. A failure sets m_failed first and is then
 * reported through the listener, after which the thread ends and push() refuses events.
 */
#include "models/asrun/asrunwriter.h"

#include <QDateTime>
#include <chrono>

namespace tafelton {

namespace {

std::int64_t systemNow()
{
    return QDateTime::currentMSecsSinceEpoch();
}

constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;

}  // namespace

AsRunWriter::AsRunWriter(Options options, Listener listener, Clock now)
    : m_options(std::move(options)), m_listener(std::move(listener)), m_now(now ? std::move(now) : Clock(&systemNow))
{
    m_batch.reserve(kQueueRoom);
    m_thread = std::thread([this] { run(); });
}

AsRunWriter::~AsRunWriter()
{
    {
        // Set under the mutex so that the thread cannot check the flag, miss the change and then
        // sleep through the notification.
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

bool AsRunWriter::push(const PlayEvent& event)
{
    if (m_failed.load(std::memory_order_acquire) || !m_queue.push(event))
        return false;
    m_handedOver.fetch_add(1, std::memory_order_release);
    return true;
}

void AsRunWriter::report(const News& news) const
{
    if (m_listener)
        m_listener(news);
}

bool AsRunWriter::openDatabase()
{
    News opened;
    const auto failWith = [&](const DatabaseError& error) {
        m_failed.store(true, std::memory_order_release);
        News failed;
        failed.kind = News::Kind::Failed;
        failed.failure = error.kind();
        failed.file = error.file();
        failed.reason = error.reason();
        failed.whileOpening = true;
        report(failed);
    };
    try {
        // The inner try handles only a damaged file; other kinds, and a failure while replacing
        // the file, reach the outer catch, which drops the connection and ends logging.
        try {
            m_db = AsRunDatabase::open(m_options.path, AsRunDatabase::Access::Write, m_options.busyMs);
        } catch (const DatabaseError& error) {
            if (error.kind() != DatabaseError::Kind::Damaged)
                throw;
            // Never written over: kept aside under a new name, and a fresh
            // one takes its place.
            opened.damagedReason = error.reason();
            opened.damagedKeptAs = AsRunDatabase::keepAside(m_options.path, m_now());
            m_db = AsRunDatabase::open(m_options.path, AsRunDatabase::Access::Write, m_options.busyMs);
        }
        const std::int64_t now = m_now();
        m_db->beginSession(now);
        opened.abandonedClosed = m_db->closeAbandonedPlays();
        // Zero or a negative number of days removes nothing. The product needs 64 bits: 400 days
        // are 34,560,000,000 ms.
        if (m_options.retentionDays > 0)
            opened.oldRemoved = m_db->removePlaysBefore(now - std::int64_t(m_options.retentionDays) * kDayMs);
    } catch (const DatabaseError& error) {
        m_db.reset();
        failWith(error);
        return false;
    }
    // Set only after the tidying, because MeasurementDatabase waits for this flag before it opens
    // its own connection.
    m_ready.store(true, std::memory_order_release);
    report(opened);
    return true;
}

void AsRunWriter::run()
{
    if (!openDatabase())
        return;
    std::int64_t lastWrite = m_now();
    int lockedRounds = 0;
    bool stopping = false;
    while (!stopping) {
        {
            std::unique_lock lock(m_mutex);
            // push() does not notify, so a round normally starts when the time is up; only the
            // destructor cuts the wait short. The round that sees the stop flag still writes what
            // waits before it closes the session.
            m_wake.wait_for(lock, std::chrono::milliseconds(kBatchMs), [this] { return m_stopping; });
            stopping = m_stopping;
        }
        try {
            const std::int64_t now = m_now();
            if (m_queue.size() > 0 || !m_batch.empty()) {
                writeWaiting();
                lastWrite = now;
            } else if (now - lastWrite >= kHeartbeatMs) {
                m_db->touchSession(now);
                lastWrite = now;
            }
            if (stopping)
                m_db->closeSession(m_now());
            lockedRounds = 0;
        } catch (const DatabaseError& error) {
            // Another program's long transaction: the batch waits for the
            // next round (each has already waited busyMs), for a while.
            if (error.kind() == DatabaseError::Kind::Locked && !stopping && ++lockedRounds < kLockedRounds)
                continue;
            // Reached at the 15th locked round in a row, at once for any other kind of error, and
            // without a retry when stopping.
            m_failed.store(true, std::memory_order_release);
            News failed;
            failed.kind = News::Kind::Failed;
            failed.failure = error.kind();
            failed.file = error.file();
            failed.reason = error.reason();
            report(failed);
            return;
        }
    }
}

void AsRunWriter::writeWaiting()
{
    // A batch the database refused last round comes first, with what came since.
    PlayEvent event;
    // While the database stays locked the batch grows to at most 4096 events; after that the queue
    // fills and push() returns false.
    while (m_batch.size() < 4 * kQueueRoom && m_queue.pop(event))
        m_batch.push_back(std::move(event));
    // If this throws, the count and the clear below are skipped, so the batch stays whole for the
    // next round.
    m_db->write(m_batch, m_now());
    m_committed.fetch_add(m_batch.size(), std::memory_order_release);
    m_batch.clear();
}

}  // namespace tafelton
