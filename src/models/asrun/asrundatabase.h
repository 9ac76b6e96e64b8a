#pragma once

#include "audio/decode/filemeasurement.h"
#include "models/asrun/playevent.h"
#include "models/base/errors.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace tafelton {

// Why the log's database could not be used. The message names the file and
// the reason in the system's (SQLite's) words.
class DatabaseError : public Error {
public:
    enum class Kind {
        Damaged,   // not a database, or one that fails its check
        Locked,    // another program holds it beyond the wait
        ReadOnly,  // the file or its folder cannot be written
        Newer,     // written by a later version of the program
        Other,     // anything else (no room, no folder, ...)
    };
    DatabaseError(Kind kind, const QString& file, const QString& reason)
        : Error(file + QStringLiteral(": ") + reason), m_kind(kind), m_file(file), m_reason(reason)
    {}
    Kind kind() const { return m_kind; }
    const QString& file() const { return m_file; }
    const QString& reason() const { return m_reason; }

private:
    Kind m_kind;
    QString m_file;
    QString m_reason;
};

// One play as the log keeps it.
struct PlayRow {
    std::int64_t startUtcMs = 0;
    std::int32_t utcOffsetSeconds = 0;  // the local time's offset at the start
    std::int32_t slot = 0;
    QString title;
    QString filePath;
    QString cartFile;
    std::int32_t lengthMs = 0;
    bool ended = false;  // false while it plays (or a kill left it open)
    std::int64_t playedMs = 0;
    PlayEnding ending = PlayEnding::RanOut;
    PressOrigin origin = PressOrigin::Click;
};

// The SQLite database of the as-run log and of the files' measurements: one
// file in WAL mode, its schema versioned and migrated from the first version
// on. One connection per object, used by one thread at a time (the writer's,
// or the window's for reading; WAL lets both work at once).
class AsRunDatabase {
public:
    // Write: the log's writer, which creates, checks and migrates the file.
    // Read: the window and the export, which only read. Beside: a second
    // writing connection of a program whose writer has already opened the
    // file (the measurements), which need not check and migrate it again.
    enum class Access { Write, Read, Beside };
    static constexpr int kSchemaVersion = 2;

    // Opens the database, creating it (and its folder) for Write when there
    // is none, checks it and brings its schema up to date (Write only: a
    // reader meets a damaged page as an error when it reads it). Waits up
    // to busyMs for another program's lock. Throws DatabaseError; a damaged
    // file is left exactly as it was.
    static std::unique_ptr<AsRunDatabase> open(const QString& path, Access access, int busyMs = 2000);
    ~AsRunDatabase();
    AsRunDatabase(const AsRunDatabase&) = delete;
    AsRunDatabase& operator=(const AsRunDatabase&) = delete;

    const QString& path() const { return m_path; }
    int schemaVersion();

    // This process's session: its plays are numbered within it, and a later
    // start can tell from it whether the process still runs.
    void beginSession(std::int64_t nowUtcMs);
    std::int64_t session() const { return m_session; }
    // The time last known to be alive, kept for a kill.
    void touchSession(std::int64_t nowUtcMs);
    void closeSession(std::int64_t nowUtcMs);
    // Plays left open by sessions whose process is gone are closed as
    // "program ended", at the last time their session was known alive.
    // Returns how many.
    int closeAbandonedPlays();
    // Removes the plays that started before cutoffUtcMs; returns how many.
    int removePlaysBefore(std::int64_t cutoffUtcMs);

    // One transaction for all of them, the session touched with it: after a
    // kill either every row of the batch is there or none.
    void write(const std::vector<PlayEvent>& events, std::int64_t nowUtcMs);

    // Plays that started in [fromUtcMs, toUtcMs), newest first.
    std::vector<PlayRow> plays(std::int64_t fromUtcMs, std::int64_t toUtcMs);

    // The measurement kept for the file at this size and modification time.
    std::optional<FileMeasurement> measurement(const QString& path, std::int64_t size, std::int64_t modifiedNs);
    void storeMeasurement(const QString& path, std::int64_t size, std::int64_t modifiedNs,
                          const FileMeasurement& measured, std::int64_t nowUtcMs);

    // The names a damaged database and its journal files are kept under
    // when a fresh one takes its place: "<file>.damaged-<UTC time>".
    static QString damagedName(const QString& path, std::int64_t nowUtcMs);
    // Moves the database and its journal files aside under damagedName();
    // returns the new name of the database. Throws DatabaseError when it
    // cannot, so that a fresh file never takes the damaged one's place.
    static QString keepAside(const QString& path, std::int64_t nowUtcMs);

private:
    AsRunDatabase(sqlite3* db, QString path) : m_db(db), m_path(std::move(path)) {}
    void exec(const char* sql);
    void migrate();
    [[noreturn]] void fail(int code, const QString& what) const;

    sqlite3* m_db;
    QString m_path;
    std::int64_t m_session = 0;
};

}  // namespace tafelton
