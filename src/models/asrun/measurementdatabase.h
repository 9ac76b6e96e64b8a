#pragma once

#include "audio/decode/measurementstore.h"
#include "models/asrun/asrundatabase.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

namespace tafelton {

class AsRunWriter;

// The measurements of files kept in the as-run log's database, keyed by
// path, size and modification time: a second start with the same carts
// measures nothing, a file changed since is measured again. Its own
// connection, opened at the first call once the log's writer has opened
// the database (so never while a damaged file is being moved aside); when
// the log is off, nothing is kept and files are measured as before. Any
// thread but the audio callback; calls take turns.
class MeasurementDatabase : public MeasurementStore {
public:
    // writer: the log's, which outlives this object.
    MeasurementDatabase(QString path, const AsRunWriter& writer) : m_path(std::move(path)), m_writer(writer) {}

    std::optional<FileMeasurement> load(const std::string& path, const FileStamp& stamp) override;
    void save(const std::string& path, const FileStamp& stamp, const FileMeasurement& measurement) override;

    // Calls that failed on the database (kept nothing, found nothing).
    std::uint64_t failures() const { return m_failures.load(std::memory_order_relaxed); }

private:
    // With m_mutex held: the connection, once the writer is ready; nullptr
    // when the log is off or it would not open.
    AsRunDatabase* database();

    const QString m_path;
    const AsRunWriter& m_writer;
    std::mutex m_mutex;
    std::unique_ptr<AsRunDatabase> m_db;  // guarded by m_mutex
    bool m_off = false;                   // guarded by m_mutex
    std::atomic<std::uint64_t> m_failures{0};
};

}  // namespace tafelton
