/*
 * Keeps the as-run log and the file measurements in one SQLite file. open() sets up the connection
 * and, for the log's writer, checks the file and runs migrate(). beginSession() then creates the
 * row that m_session points to, on which write(), touchSession() and closeSession() depend.
 * write() turns events into rows, plays() reads them back, and closeAbandonedPlays() ends those
 * whose process is gone. Failures leave as DatabaseError, its kind taken from SQLite's result
 * code. migrate(), write() and closeAbandonedPlays() each work in one transaction and roll it back
 * before passing an error on.
 */
#include "models/asrun/asrundatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <sqlite3.h>
#include <unistd.h>

namespace tafelton {

namespace {

// Each step from the version before it; a database is brought from
// whatever version it has to the last one, each step in the same
// transaction as the version it sets.
const char* const kMigrations[] = {
    // 1: the log itself.
    "CREATE TABLE sessions ("
    " id INTEGER PRIMARY KEY,"
    " started_utc_ms INTEGER NOT NULL,"
    " last_seen_utc_ms INTEGER NOT NULL,"
    " pid INTEGER NOT NULL,"
    " boot_id TEXT NOT NULL,"
    " closed INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE plays ("
    " id INTEGER PRIMARY KEY,"
    " session INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,"
    " play INTEGER NOT NULL,"
    " start_utc_ms INTEGER NOT NULL,"
    " utc_offset_s INTEGER NOT NULL,"
    " slot INTEGER NOT NULL,"
    " title TEXT NOT NULL,"
    " file_path TEXT NOT NULL,"
    " cart_file TEXT NOT NULL,"
    " length_ms INTEGER NOT NULL,"
    " origin TEXT NOT NULL,"
    " played_ms INTEGER,"
    " ending TEXT,"
    " UNIQUE (session, play));"
    "CREATE INDEX plays_by_start ON plays (start_utc_ms);",
    // 2: what was measured of each file, kept between starts.
    "CREATE TABLE measurements ("
    " path TEXT PRIMARY KEY,"
    " size INTEGER NOT NULL,"
    " modified_ns INTEGER NOT NULL,"
    " frames INTEGER NOT NULL,"
    " rate INTEGER NOT NULL,"
    " loudness_state INTEGER NOT NULL,"
    " loudness REAL,"
    " true_peak REAL,"
    " measured_utc_ms INTEGER NOT NULL);",
};
// Entry i leads from version i to i + 1, so the count of entries is the newest version. A step
// added without raising kSchemaVersion does not build.
static_assert(std::size(kMigrations) == AsRunDatabase::kSchemaVersion);

// The kernel draws this id anew at each boot, which tells a pid of this boot from the same number
// in an earlier one. Empty when it cannot be read.
QString bootId()
{
    QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Files under /proc report no useful size, so the read is bounded by a fixed length. The id is
    // 36 characters and a newline, which trimmed() drops.
    return QString::fromLatin1(file.read(64)).trimmed();
}

// Whether the session's process may still be running. This process's own
// earlier sessions are over: a process keeps one log at a time.
bool processRuns(std::int64_t pid, const QString& boot, const QString& ourBoot)
{
    // A pid from another boot says nothing about today's processes. Zero and negative numbers must
    // not reach kill(), which takes them for process groups rather than one process.
    if (boot != ourBoot || pid <= 0 || pid == ::getpid())
        return false;
    // Signal 0 delivers nothing and only tests whether the process exists. EPERM means that it
    // exists but belongs to another user, so it counts as running.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

DatabaseError::Kind kindOf(int code)
{
    // The connection reports extended codes, which carry the primary code in their low byte.
    // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff gives 5, SQLITE_BUSY, so it is still reported as
    // Locked.
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return DatabaseError::Kind::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return DatabaseError::Kind::Locked;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM: return DatabaseError::Kind::ReadOnly;
    default: return DatabaseError::Kind::Other;
    }
}

// One prepared statement, finalised on every way out.
class Statement {
public:
    // When preparing fails, m_statement stays null and the code is kept for prepared(); finalising
    // a null statement does nothing.
    Statement(sqlite3* db, const char* sql) { m_code = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr); }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int prepared() const { return m_code; }
    void bind(int n, std::int64_t value) { sqlite3_bind_int64(m_statement, n, value); }
    void bind(int n, const QString& text)
    {
        // The UTF-8 copy dies when this method returns, while the statement needs the text until
        // it has been stepped. SQLITE_TRANSIENT makes SQLite take its own copy. A null QString is
        // bound as an empty text, not as NULL, and so satisfies the NOT NULL columns.
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_statement, n, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(int n, std::optional<double> value)
    {
        if (value)
            sqlite3_bind_double(m_statement, n, *value);
        else
            sqlite3_bind_null(m_statement, n);
    }
    int step() { return sqlite3_step(m_statement); }
    // Must run between two uses of the same statement: SQLite refuses new bindings on one that has
    // been stepped and not reset. A reset alone keeps the old values, so they are cleared too.
    void reset()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    // To be asked before text() reads the same column, since SQLite leaves the type undefined
    // after a conversion.
    bool isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    double real(int column) const { return sqlite3_column_double(m_statement, column); }
    QString text(int column) const
    {
        // The text is fetched before its length, because fetching may convert the value and the
        // byte count must be that of the UTF-8 form. A NULL column gives a null pointer with
        // length 0, hence an empty string.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
    }

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_code = SQLITE_OK;
};

}  // namespace

std::unique_ptr<AsRunDatabase> AsRunDatabase::open(const QString& path, Access access, int busyMs)
{
    // Write and Beside both count as writing; only Write also creates the folder, checks the pages
    // and migrates.
    const bool write = access != Access::Read;
    const bool first = access == Access::Write;
    if (first) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder))
            throw DatabaseError(DatabaseError::Kind::ReadOnly, path,
                                QStringLiteral("the folder %1 cannot be created").arg(folder));
    } else if (!QFileInfo::exists(path)) {
        // Beside opens with SQLITE_OPEN_CREATE as well, so this test is what stops it from leaving
        // an empty database without tables when the file is absent.
        throw DatabaseError(DatabaseError::Kind::Other, path, QStringLiteral("there is no such file"));
    }
    sqlite3* raw = nullptr;
    // A reader too opens read-write, since readers in WAL mode take part in the shared -shm file.
    // Its writes are barred further down by query_only.
    const int flags = write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE;
    // NOMUTEX leaves out SQLite's own locking of the connection, so an object must not be used by
    // two threads at once.
    const int code = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite can hand back a handle even when opening failed, and it has to be closed. Giving it
    // to the object before the code is looked at leaves that to the destructor, and fail() can
    // still read the message from it.
    std::unique_ptr<AsRunDatabase> db(new AsRunDatabase(raw, path));
    if (code != SQLITE_OK)
        db->fail(code, QStringLiteral("opening"));
    sqlite3_extended_result_codes(raw, 1);
    // Set before the first statement, so that the check, the switch to WAL and the migration wait
    // for a lock as well.
    sqlite3_busy_timeout(raw, busyMs);
    // A file that the system lets us only read is opened for reading
    // without a word: found here rather than at the first play.
    if (write && sqlite3_db_readonly(raw, "main") == 1)
        throw DatabaseError(DatabaseError::Kind::ReadOnly, path, QStringLiteral("the file is read-only"));
    // The check reads every page: a damaged file says so here, at the
    // start, and not in the middle of a show. Once, by the writer: a read
    // of the window would wait for it on the GUI thread.
    if (first) {
        Statement check(raw, "PRAGMA quick_check");
        if (check.prepared() != SQLITE_OK)
            db->fail(check.prepared(), QStringLiteral("checking"));
        const int step = check.step();
        if (step != SQLITE_ROW)
            db->fail(step, QStringLiteral("checking"));
        // Damage found by quick_check comes back as ordinary rows, not as an error code. A sound
        // file gives the single row "ok"; otherwise the first finding becomes the reason.
        if (check.text(0) != QLatin1String("ok"))
            throw DatabaseError(DatabaseError::Kind::Damaged, path, check.text(0));
    }
    if (write) {
        // WAL: a reader (the window) never waits for the writer, and a
        // kill leaves whole transactions only. NORMAL: a commit is safe
        // from a kill of the program; only a power cut can take the last
        // ones, and the press path never waits for a disk flush.
        db->exec("PRAGMA journal_mode=WAL");
        db->exec("PRAGMA synchronous=NORMAL");
        db->exec("PRAGMA foreign_keys=ON");
        if (first)
            db->migrate();
    } else {
        // A reader does not migrate, so it has to look for a newer schema itself. An older one is
        // accepted as it stands.
        db->exec("PRAGMA query_only=ON");
        if (db->schemaVersion() > kSchemaVersion)
            throw DatabaseError(DatabaseError::Kind::Newer, path,
                                QStringLiteral("it was written by a later version of the program"));
    }
    return db;
}

AsRunDatabase::~AsRunDatabase()
{
    // Takes a null handle too, which is what remains when SQLite had no memory for a connection.
    sqlite3_close_v2(m_db);
}

void AsRunDatabase::fail(int code, const QString& what) const
{
    // The message is that of the connection's latest call, so fail() has to come before other
    // SQLite calls. It is copied into the exception here, and a later ROLLBACK cannot change it.
    const char* message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
    throw DatabaseError(kindOf(code), m_path, what + QStringLiteral(": ") + QString::fromUtf8(message));
}

void AsRunDatabase::exec(const char* sql)
{
    char* message = nullptr;
    // Runs all the statements in the string one after the other and stops at the first failure,
    // which is how one migration step can create several tables.
    const int code = sqlite3_exec(m_db, sql, nullptr, nullptr, &message);
    if (code == SQLITE_OK)
        return;
    // The message belongs to SQLite's allocator: it is copied first, then released, before the
    // throw leaves.
    const QString reason = QString::fromUtf8(message ? message : sqlite3_errstr(code));
    sqlite3_free(message);
    throw DatabaseError(kindOf(code), m_path, reason);
}

int AsRunDatabase::schemaVersion()
{
    // Selecting from a table that does not exist would already fail when prepared, so the
    // catalogue is asked first. A new database thus reads as version 0, and so does a table
    // without a row.
    Statement exists(m_db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='schema_version'");
    if (exists.prepared() != SQLITE_OK || exists.step() != SQLITE_ROW)
        fail(sqlite3_errcode(m_db), QStringLiteral("reading the schema"));
    if (exists.integer(0) == 0)
        return 0;
    Statement version(m_db, "SELECT version FROM schema_version");
    if (version.prepared() != SQLITE_OK)
        fail(version.prepared(), QStringLiteral("reading the schema"));
    return version.step() == SQLITE_ROW ? static_cast<int>(version.integer(0)) : 0;
}

void AsRunDatabase::migrate()
{
    // Takes the write lock before the version is read. With a plain BEGIN two programs starting
    // together could both read the old version and both try to run the same steps.
    exec("BEGIN IMMEDIATE");
    try {
        exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        const int from = schemaVersion();
        if (from > kSchemaVersion)
            throw DatabaseError(DatabaseError::Kind::Newer, m_path,
                                QStringLiteral("it was written by a later version of the program"));
        // From version 1 to 2 the loop runs once, with step = 1, which is the second entry; a new
        // file starts at 0 and gets both. A current file runs none and keeps its version row.
        for (int step = from; step < kSchemaVersion; ++step)
            exec(kMigrations[step]);
        if (from < kSchemaVersion) {
            // Deleting before inserting keeps the table at one row, which schemaVersion() counts
            // on as it reads just the first.
            exec("DELETE FROM schema_version");
            Statement set(m_db, "INSERT INTO schema_version (version) VALUES (?)");
            set.bind(1, std::int64_t(kSchemaVersion));
            if (set.step() != SQLITE_DONE)
                fail(sqlite3_errcode(m_db), QStringLiteral("setting the schema version"));
        }
        exec("COMMIT");
    } catch (...) {
        // Not through exec(), which would throw if the rollback failed and so replace the error
        // being passed on.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Has to come before write(): until then m_session is 0, which matches no session, and the foreign
// key refuses plays that refer to it.
void AsRunDatabase::beginSession(std::int64_t nowUtcMs)
{
    Statement insert(m_db, "INSERT INTO sessions (started_utc_ms, last_seen_utc_ms, pid, boot_id) VALUES (?, ?, ?, ?)");
    insert.bind(1, nowUtcMs);
    insert.bind(2, nowUtcMs);
    insert.bind(3, std::int64_t(::getpid()));
    insert.bind(4, bootId());
    if (insert.step() != SQLITE_DONE)
        fail(sqlite3_errcode(m_db), QStringLiteral("starting a session"));
    m_session = sqlite3_last_insert_rowid(m_db);
}

// Sets the time at which closeAbandonedPlays() will end this session's open plays after a kill, so
// the gap between two calls is how far that end can be off.
void AsRunDatabase::touchSession(std::int64_t nowUtcMs)
{
    Statement touch(m_db, "UPDATE sessions SET last_seen_utc_ms = ? WHERE id = ?");
    touch.bind(1, nowUtcMs);
    touch.bind(2, m_session);
    if (touch.step() != SQLITE_DONE)
        fail(sqlite3_errcode(m_db), QStringLiteral("writing"));
}

void AsRunDatabase::closeSession(std::int64_t nowUtcMs)
{
    // The closed mark takes the session out of the search in closeAbandonedPlays() and lets
    // removePlaysBefore() delete it once it has no plays.
    Statement close(m_db, "UPDATE sessions SET last_seen_utc_ms = ?, closed = 1 WHERE id = ?");
    close.bind(1, nowUtcMs);
    close.bind(2, m_session);
    if (close.step() != SQLITE_DONE)
        fail(sqlite3_errcode(m_db), QStringLiteral("writing"));
}

int AsRunDatabase::closeAbandonedPlays()
{
    const QString ourBoot = bootId();
    std::vector<std::pair<std::int64_t, std::int64_t>> gone;  // session, last seen
    {
        Statement open(m_db, "SELECT id, pid, boot_id, last_seen_utc_ms FROM sessions WHERE closed = 0 AND id != ?");
        // The current session has to be left out here, because processRuns() answers false for
        // this process's own pid and would have it closed at once.
        open.bind(1, m_session);
        int step = SQLITE_ROW;
        while ((step = open.step()) == SQLITE_ROW) {
            if (!processRuns(open.integer(1), open.text(2), ourBoot))
                gone.emplace_back(open.integer(0), open.integer(3));
        }
        // A busy or damaged page is no "no more sessions": their plays
        // would stay open without a word.
        if (step != SQLITE_DONE)
            fail(step, QStringLiteral("finding the plays of an earlier start"));
    }
    // The search above is finished and its statement finalised before the write transaction
    // begins; the process checks therefore run without holding the write lock.
    int closed = 0;
    exec("BEGIN IMMEDIATE");
    try {
        // A play begun at 1000000 in a session last seen at 1004000 gets 4000 ms. One begun at
        // 1005000, after the last sign of life, would get -1000 and is held at 0. Plays that
        // already have an ending keep it.
        Statement plays(m_db,
                        "UPDATE plays SET ending = ?, played_ms = max(0, ? - start_utc_ms)"
                        " WHERE session = ? AND ending IS NULL");
        Statement session(m_db, "UPDATE sessions SET closed = 1 WHERE id = ?");
        for (const auto& [id, lastSeen] : gone) {
            plays.bind(1, endingKey(PlayEnding::ProgramEnded));
            plays.bind(2, lastSeen);
            plays.bind(3, id);
            if (plays.step() != SQLITE_DONE)
                fail(sqlite3_errcode(m_db), QStringLiteral("closing the plays of an earlier start"));
            // Read before the session's own UPDATE runs, which would replace the count.
            closed += sqlite3_changes(m_db);
            plays.reset();
            session.bind(1, id);
            if (session.step() != SQLITE_DONE)
                fail(sqlite3_errcode(m_db), QStringLiteral("closing an earlier start"));
            session.reset();
        }
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return closed;
}

// A play that started exactly at the cutoff stays.
int AsRunDatabase::removePlaysBefore(std::int64_t cutoffUtcMs)
{
    Statement remove(m_db, "DELETE FROM plays WHERE start_utc_ms < ?");
    remove.bind(1, cutoffUtcMs);
    if (remove.step() != SQLITE_DONE)
        fail(sqlite3_errcode(m_db), QStringLiteral("removing old plays"));
    const int removed = sqlite3_changes(m_db);
    // The closed condition protects sessions still in use: a new one has no plays yet, and without
    // its row the next write() would break the foreign key.
    exec("DELETE FROM sessions WHERE closed = 1 AND id NOT IN (SELECT session FROM plays)");
    return removed;
}

void AsRunDatabase::write(const std::vector<PlayEvent>& events, std::int64_t nowUtcMs)
{
    exec("BEGIN IMMEDIATE");
    try {
        // Both statements are prepared once for the batch and live inside the try block, so they
        // are finalised before the rollback in the handler.
        Statement start(m_db,
                        "INSERT INTO plays (session, play, start_utc_ms, utc_offset_s, slot, title, file_path,"
                        " cart_file, length_ms, origin) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // An end finds its start by session and play number, so the start must be in an earlier
        // batch or earlier in this one. Where no row matches, nothing changes and no error is
        // raised.
        Statement end(m_db, "UPDATE plays SET ending = ?, played_ms = ? WHERE session = ? AND play = ?");
        for (const PlayEvent& event : events) {
            Statement& statement = event.kind == PlayEvent::Kind::Start ? start : end;
            if (event.kind == PlayEvent::Kind::Start) {
                start.bind(1, m_session);
                start.bind(2, std::int64_t(event.play));
                start.bind(3, event.utcMs);
                // The offset of the local time then, by the zone's rules:
                // found here, so that the press path needs no zone look-up.
                start.bind(4, std::int64_t(QDateTime::fromMSecsSinceEpoch(event.utcMs).offsetFromUtc()));
                start.bind(5, std::int64_t(event.slot));
                start.bind(6, event.title);
                start.bind(7, event.filePath);
                start.bind(8, event.cartFile);
                start.bind(9, std::int64_t(event.lengthMs));
                start.bind(10, originKey(event.origin));
            } else {
                end.bind(1, endingKey(event.ending));
                end.bind(2, event.playedMs);
                end.bind(3, m_session);
                end.bind(4, std::int64_t(event.play));
            }
            // One failing row undoes the batch. A second start with the same play number is such a
            // case, through the UNIQUE pair of session and play.
            if (statement.step() != SQLITE_DONE)
                fail(sqlite3_errcode(m_db), QStringLiteral("writing"));
            statement.reset();
        }
        // Inside the same transaction, so the rows and the time of life move together. An empty
        // batch still moves that time.
        touchSession(nowUtcMs);
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::vector<PlayRow> AsRunDatabase::plays(std::int64_t fromUtcMs, std::int64_t toUtcMs)
{
    // The id settles the order of plays that started in the same millisecond, the later insert
    // first.
    Statement select(m_db,
                     "SELECT start_utc_ms, utc_offset_s, slot, title, file_path, cart_file, length_ms, origin,"
                     " played_ms, ending FROM plays WHERE start_utc_ms >= ? AND start_utc_ms < ?"
                     " ORDER BY start_utc_ms DESC, id DESC");
    if (select.prepared() != SQLITE_OK)
        fail(select.prepared(), QStringLiteral("reading"));
    select.bind(1, fromUtcMs);
    select.bind(2, toUtcMs);
    std::vector<PlayRow> rows;
    int step = 0;
    while ((step = select.step()) == SQLITE_ROW) {
        PlayRow row;
        row.startUtcMs = select.integer(0);
        row.utcOffsetSeconds = static_cast<std::int32_t>(select.integer(1));
        row.slot = static_cast<std::int32_t>(select.integer(2));
        row.title = select.text(3);
        row.filePath = select.text(4);
        row.cartFile = select.text(5);
        row.lengthMs = static_cast<std::int32_t>(select.integer(6));
        originFromKey(select.text(7), row.origin);
        // An ending word that endingFromKey() does not accept leaves the play as not ended, like a
        // NULL, and its played time then stays 0.
        row.ended = !select.isNull(9) && endingFromKey(select.text(9), row.ending);
        row.playedMs = row.ended ? select.integer(8) : 0;
        rows.push_back(std::move(row));
    }
    // The loop stops at whatever is not a row. Without this test a lock or a damaged page would
    // pass a cut-off list for a whole one.
    if (step != SQLITE_DONE)
        fail(step, QStringLiteral("reading"));
    return rows;
}

std::optional<FileMeasurement> AsRunDatabase::measurement(const QString& path, std::int64_t size,
                                                          std::int64_t modifiedNs)
{
    // Size and modification time are part of the match, so a file changed since it was measured
    // finds nothing, though its path is still there.
    Statement select(m_db,
                     "SELECT frames, rate, loudness_state, loudness, true_peak FROM measurements"
                     " WHERE path = ? AND size = ? AND modified_ns = ?");
    if (select.prepared() != SQLITE_OK)
        fail(select.prepared(), QStringLiteral("reading a measurement"));
    select.bind(1, path);
    select.bind(2, size);
    select.bind(3, modifiedNs);
    if (select.step() != SQLITE_ROW)
        return std::nullopt;
    FileMeasurement found;
    found.frames = select.integer(0);
    found.rate = static_cast<int>(select.integer(1));
    const std::int64_t state = select.integer(2);
    // A state this version does not know is taken as not measured.
    found.loudness = state >= 0 && state <= static_cast<int>(LoudnessState::Failed) ? static_cast<LoudnessState>(state)
                                                                                    : LoudnessState::NotMeasured;
    // SQLite reads NULL as 0.0, which would look like a real level, so the field is set only when
    // a value is stored.
    if (!select.isNull(3))
        found.integratedLufs = select.real(3);
    if (!select.isNull(4))
        found.truePeakDbtp = select.real(4);
    if (found.frames <= 0 || found.rate <= 0)
        return std::nullopt;  // nothing a length can be taken from
    return found;
}

void AsRunDatabase::storeMeasurement(const QString& path, std::int64_t size, std::int64_t modifiedNs,
                                     const FileMeasurement& measured, std::int64_t nowUtcMs)
{
    // The path is the primary key, so a new measurement replaces the one for the file's former
    // size or time, and one row per path remains.
    Statement upsert(m_db,
                     "INSERT OR REPLACE INTO measurements (path, size, modified_ns, frames, rate,"
                     " loudness_state, loudness, true_peak, measured_utc_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    upsert.bind(1, path);
    upsert.bind(2, size);
    upsert.bind(3, modifiedNs);
    upsert.bind(4, measured.frames);
    upsert.bind(5, std::int64_t(measured.rate));
    // Stored as the enum's number, so the order of LoudnessState is part of the file format.
    upsert.bind(6, std::int64_t(measured.loudness));
    upsert.bind(7, measured.integratedLufs);
    upsert.bind(8, measured.truePeakDbtp);
    upsert.bind(9, nowUtcMs);
    if (upsert.step() != SQLITE_DONE)
        fail(sqlite3_errcode(m_db), QStringLiteral("writing a measurement"));
}

QString AsRunDatabase::damagedName(const QString& path, std::int64_t nowUtcMs)
{
    const QString stamp = QDateTime::fromMSecsSinceEpoch(nowUtcMs, Qt::UTC).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return path + QStringLiteral(".damaged-") + stamp;
}

QString AsRunDatabase::keepAside(const QString& path, std::int64_t nowUtcMs)
{
    // If the stamped name is taken, "-2" is appended, then "-3", until one is free.
    QString target = damagedName(path, nowUtcMs);
    // Never onto a file kept before.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = damagedName(path, nowUtcMs) + QLatin1Char('-') + QString::number(n);
    // The journals go first: if one cannot be moved, the database is still in its place and no
    // fresh file is put there. They keep their suffix after the new name, because SQLite finds a
    // journal by the name of its database.
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString from = path + QLatin1String(suffix);
        if (QFileInfo::exists(from) && !QFile::rename(from, target + QLatin1String(suffix)))
            throw DatabaseError(DatabaseError::Kind::ReadOnly, path,
                                QStringLiteral("its journal could not be moved aside"));
    }
    // QFile::rename() does not overwrite, so a target that appeared after the test above makes
    // this fail instead of being lost.
    if (!QFile::rename(path, target))
        throw DatabaseError(DatabaseError::Kind::ReadOnly, path, QStringLiteral("it could not be moved aside"));
    return target;
}

}  // namespace tafelton
