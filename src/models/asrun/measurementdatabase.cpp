/*
 * Looks up and stores file measurements over a connection that the first call opens. Both calls
 * hold the mutex from start to end, since they share that connection, and database errors are
 * counted rather than passed on.
 */
#include "models/asrun/measurementdatabase.h"

#include "models/asrun/asrunwriter.h"

#include <QDateTime>
#include <QFile>
#include <chrono>
#include <thread>

namespace tafelton {

namespace {

// How long a first call waits for the writer to open the database at
// start (it checks the file first). Beyond it the file is measured.
constexpr auto kOpenWait = std::chrono::seconds(3);

QString qtPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

// Once m_off is set it stays set, so a timeout or a failed open is not tried again and later calls
// return at once.
AsRunDatabase* MeasurementDatabase::database()
{
    if (m_db || m_off)
        return m_db.get();
    const auto until = std::chrono::steady_clock::now() + kOpenWait;
    // Polls with m_mutex held, so other callers queue behind the first one for up to three
    // seconds.
    while (!m_writer.ready() && !m_writer.failed() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!m_writer.ready()) {
        m_off = true;
        return nullptr;
    }
    try {
        m_db = AsRunDatabase::open(m_path, AsRunDatabase::Access::Beside);
    } catch (const DatabaseError&) {
        m_failures.fetch_add(1, std::memory_order_relaxed);
        m_off = true;
    }
    return m_db.get();
}

std::optional<FileMeasurement> MeasurementDatabase::load(const std::string& path, const FileStamp& stamp)
{
    const std::lock_guard lock(m_mutex);
    AsRunDatabase* db = database();
    if (!db)
        return std::nullopt;
    try {
        return db->measurement(qtPath(path), stamp.size, stamp.modifiedNs);
    } catch (const DatabaseError&) {
        // An error here looks like a missing entry to the caller; m_off stays false, so the next
        // call uses the connection again.
        m_failures.fetch_add(1, std::memory_order_relaxed);
        return std::nullopt;
    }
}

void MeasurementDatabase::save(const std::string& path, const FileStamp& stamp, const FileMeasurement& measurement)
{
    const std::lock_guard lock(m_mutex);
    AsRunDatabase* db = database();
    if (!db)
        return;
    try {
        db->storeMeasurement(qtPath(path), stamp.size, stamp.modifiedNs, measurement,
                             QDateTime::currentMSecsSinceEpoch());
    } catch (const DatabaseError&) {
        m_failures.fetch_add(1, std::memory_order_relaxed);
    }
}

}  // namespace tafelton
