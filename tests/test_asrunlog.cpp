// The as-run log against a real SQLite database in a temporary folder: the
// wall's plays with every ending, what a kill leaves, a damaged or locked
// database, retention, the schema's migration and the CSV export read back.
#include "models/asrun/asrundatabase.h"
#include "models/asrun/asrunexport.h"
#include "models/asrun/asrunlog.h"
#include "models/asrun/playqueue.h"
#include "models/i18n/languagelines.h"
#include "models/soundoutput/startoutput.h"
#include "scripteddialogs.h"
#include "standinoutput.h"
#include "testsupport.h"
#include "wall/cartwall.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tafelton;
using tafelton::test::fixturePath;
using tafelton::test::ScriptedDialogs;
using tafelton::test::waitUntil;

namespace {

// Frames per second used to turn milliseconds into frames for the driven engine.
constexpr std::int64_t kRate = 44100;
constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

// The tests count on this clip being about 2000 ms long and on its slot taking the title
// "tone_44k".
QString clip()
{
    return QString::fromStdString(fixturePath("tone_44k.wav"));
}

// A file that cannot be opened reads as empty, so a path that never existed compares equal before
// and after a test step.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves this helper, not the test
// that called it.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Splits RFC 4180 text into records of fields, as a spreadsheet reads it.
std::vector<QStringList> readCsv(const QString& text)
{
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // The doubled quote has to be tested before the single one: inside quotes, "" stands
            // for one literal quote and the field goes on, so the second is skipped. Taken as a
            // closing quote, it would end the field early.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            // A record ends at CRLF outside quotes; a line break inside a quoted field, or a lone
            // LF, stays part of the field.
            record << field;
            field.clear();
            records.push_back(record);
            record.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Anything still held here means the text stopped before a closing CRLF, or inside an open
    // quote.
    EXPECT_TRUE(field.isEmpty() && record.isEmpty()) << "the last record ends with CRLF";
    return records;
}

// Member order matters: path is built from folder, and wall from the started engine. The log comes
// last, so it is destroyed first, while the wall, lines and dialogs it was given still exist.
class AsRunLogTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // The data folder does not exist yet. Tests that put a file there themselves make the folder
    // first; the others leave that to the database's opening.
    QString path = folder.filePath(QStringLiteral("data/tafelton.db"));
    ScriptedDialogs dialogs;
    LanguageLines lines;
    AudioEngine engine;
    CartWall wall{startEngineForWall(engine, engineOptions(AudioOutputKind::Driven))};
    QString cart = QStringLiteral("/shows/morning.cart");
    std::unique_ptr<AsRunLog> log;

    void SetUp() override
    {
        // Short made-up texts with distinct first words let a test tell the two messages apart and
        // cut the paths out of them.
        lines.set(LanguageLine::AsRunLogUnusable, QStringLiteral("unusable %1 (%2)"));
        lines.set(LanguageLine::AsRunLogDamaged, QStringLiteral("damaged %1 (%2) kept as %3"));
    }
    // The log asks for the cart through the lambda, so it sees the value cart has at that moment.
    // The new log is built before the old one is destroyed; a test that must not have two at once
    // resets log first.
    void startLog(int retentionDays = 400, int busyMs = 2000)
    {
        log = std::make_unique<AsRunLog>(
            wall, [this] { return cart; }, lines, dialogs, nullptr);
        log->start(path, retentionDays, busyMs);
    }
    // Playback advances by as many frames as asked for: 2100 ms gives 2100 * 44100 / 1000 = 92610
    // frames.
    void render(std::int64_t ms) { engine.render(ms * kRate / 1000); }
    // The wait comes first, so that events the notices post are already queued when the event loop
    // runs. The other way round they could stay undelivered.
    void deliverNotices()
    {
        ASSERT_TRUE(engine.waitForNotices());
        QCoreApplication::processEvents();
    }
    void assign(int slot) { ASSERT_TRUE(wall.assignFile(slot, clip())); }
    // Waits for the log to have written what it holds, then reads through a connection of its own,
    // over the whole time range. The rows come newest first. The wait is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    std::vector<PlayRow> rows()
    {
        EXPECT_TRUE(log->waitUntilWritten(5000));
        return AsRunDatabase::open(path, AsRunDatabase::Access::Read)
            ->plays(0, std::numeric_limits<std::int64_t>::max());
    }
};

}  // namespace

TEST_F(AsRunLogTest, EveryEndingAndOriginOfTheWallIsLogged)
{
    startLog();
    // minPlayedMs is a lower bound on the logged duration; it matters for the endings that fade.
    struct Case {
        const char* name;
        PressOrigin origin;
        std::function<void(int)> end;
        PlayEnding ending;
        std::int64_t minPlayedMs;
    };
    // One way of ending a play per entry, each on its own slot. The starting origins vary too, so
    // that a mix-up of origin and ending shows.
    const std::vector<Case> cases = {
        {"ran out", PressOrigin::Click,
         [&](int) {
             // 100 ms more than the clip's 2000, so the play runs off its end.
             render(2100);
             deliverNotices();
         },
         PlayEnding::RanOut, 0},
        {"stopped by a press", PressOrigin::Key, [&](int n) { wall.press(n, false, {}, PressOrigin::Key); },
         PlayEnding::StoppedByPress, 0},
        {"faded by a press", PressOrigin::Midi,
         [&](int n) {
             // The fade is set for this one press and put back to 0, or the endings of later cases
             // would change. Nothing is rendered after the press, so the 700 ms expected in the
             // row must come from the fade's length being counted in when the stop is logged.
             wall.setStopFadeMs(700);
             wall.press(n, false, {});
             wall.setStopFadeMs(0);
         },
         PlayEnding::Faded, 700},
        {"Stop all", PressOrigin::Osc, [&](int) { wall.fadeOutAll(1000); }, PlayEnding::StopAll, 1000},
        {"cart closed", PressOrigin::Web, [&](int) { wall.stopAll(PlayEnding::CartClosed); }, PlayEnding::CartClosed,
         0},
        {"program closed", PressOrigin::Click, [&](int) { wall.stopAll(); }, PlayEnding::ProgramQuit, 0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const int slot = static_cast<int>(i) + 1;
        assign(slot);
        wall.press(slot, false, {}, cases[i].origin);
        ASSERT_TRUE(wall.isPlaying(slot)) << cases[i].name;
        cases[i].end(slot);
        ASSERT_FALSE(wall.isPlaying(slot)) << cases[i].name;
    }
    const std::vector<PlayRow> logged = rows();
    ASSERT_EQ(logged.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // With six cases, case 0 is found at logged[5] and case 5 at logged[0].
        const PlayRow& row = logged[cases.size() - 1 - i];  // newest first
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(row.slot, static_cast<int>(i) + 1);
        EXPECT_EQ(row.title, QStringLiteral("tone_44k"));
        EXPECT_EQ(row.filePath, clip());
        EXPECT_EQ(row.cartFile, cart);
        EXPECT_NEAR(row.lengthMs, 2000, 1);
        // The origin belongs to the press that started the play. The faded case starts from MIDI
        // and is stopped by a press with the default origin, and MIDI is still expected.
        EXPECT_EQ(row.origin, cases[i].origin);
        ASSERT_TRUE(row.ended);
        EXPECT_EQ(row.ending, cases[i].ending);
        EXPECT_GE(row.playedMs, cases[i].minPlayedMs);
        // A generous ceiling that catches a duration counted from a wrong starting point without
        // failing on a slow machine.
        EXPECT_LT(row.playedMs, 60000);
        // The offset is worked out for the moment of the start, so the check holds in whatever
        // time zone the test runs and on both sides of a clock change.
        EXPECT_EQ(row.utcOffsetSeconds, QDateTime::fromMSecsSinceEpoch(row.startUtcMs).offsetFromUtc());
    }
}

TEST_F(AsRunLogTest, APlayCutOffByAKillIsClosedAtTheNextStartAsProgramEnded)
{
    {
        // The block ends without an end event or closeSession, which leaves the play open in the
        // file just as a kill would.
        auto db = AsRunDatabase::open(path, AsRunDatabase::Access::Write);
        db->beginSession(1000000);
        PlayEvent start;
        start.play = 1;
        start.utcMs = 1000000;
        start.slot = 4;
        start.title = QStringLiteral("bed");
        db->write({start}, 1000000);
        // The played time is taken from this last sign of life: 1042000 - 1000000 = 42000 ms.
        db->touchSession(1000000 + 42000);  // last known alive 42 s in; then killed
    }
    // The play dates from 1970, so a retention of 400 days would remove it before it could be
    // checked; with 0 it stays.
    startLog(0);
    const std::vector<PlayRow> logged = rows();
    ASSERT_EQ(logged.size(), 1u);
    ASSERT_TRUE(logged[0].ended);
    EXPECT_EQ(logged[0].ending, PlayEnding::ProgramEnded);
    EXPECT_EQ(logged[0].playedMs, 42000);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(AsRunLogTest, ADamagedDatabaseIsKeptAsideAndAFreshOneTakesItsPlace)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // 28 characters 200 times over make 5600 bytes, and they do not begin with the header every
    // SQLite file starts with.
    const QByteArray garbage = QByteArray("this is no database at all, ").repeated(200);
    writeBytes(path, garbage);
    startLog();
    // The message reaches the dialogs through the event loop, so events are processed on every
    // try.
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        return !dialogs.shown.empty();
    }));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const QString said = dialogs.shown[0].text;
    EXPECT_TRUE(said.startsWith(QStringLiteral("damaged ") + path)) << said.toStdString();
    // Everything after " kept as " is the third placeholder of the text set in SetUp, the path the
    // old file was moved to.
    const QString keptAs = said.section(QStringLiteral(" kept as "), 1);
    EXPECT_TRUE(keptAs.startsWith(path + QStringLiteral(".damaged-"))) << said.toStdString();
    EXPECT_EQ(fileBytes(keptAs), garbage);
    EXPECT_TRUE(log->isLogging());

    // The first press starts the slot and the second stops it, which makes one row in the new
    // database, not two.
    assign(1);
    wall.press(1, false, {});
    wall.press(1, false, {});
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(AsRunLogTest, ALockedDatabaseTurnsLoggingOffOnceAndTheWallPlaysOn)
{
    // sqlite3_open creates a file but not the folders above it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &holder), SQLITE_OK);
    // The table is committed first, so the file is a valid database. The open exclusive
    // transaction then keeps other connections out until the ROLLBACK at the end of the test.
    ASSERT_EQ(sqlite3_exec(holder,
                           "CREATE TABLE other (x); PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                           " INSERT INTO other VALUES (1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // With 50 instead of 2000 the log gives up on the lock quickly and the test stays short.
    startLog(400, 50);
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        return !log->isLogging();
    }));
    EXPECT_TRUE(log->offReason().startsWith(path)) << log->offReason().toStdString();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(QStringLiteral("unusable ") + path));

    // The wall has to start and stop as usual, though neither event can be stored.
    assign(2);
    wall.press(2, false, {});
    EXPECT_TRUE(wall.isPlaying(2));
    wall.press(2, false, {});
    EXPECT_EQ(log->lost(), 2u);           // its start and its end
    EXPECT_EQ(dialogs.shown.size(), 1u);  // said once
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
}

// Databases that cannot be used, each said once, logging off, the file
// left as it was.
TEST_F(AsRunLogTest, AnUnusableDatabaseIsSaidOnceAndLeftAsItWas)
{
    struct Case {
        const char* name;
        std::function<QString()> make;  // returns the database's path
    };
    const std::vector<Case> cases = {
        {"a later version's",
         [&] {
             const QString db = folder.filePath(QStringLiteral("newer/tafelton.db"));
             // The returned database is not kept, so it is closed again at the end of this
             // statement, before the raw connection changes the file.
             AsRunDatabase::open(db, AsRunDatabase::Access::Write);
             sqlite3* raw = nullptr;
             sqlite3_open(QFile::encodeName(db).constData(), &raw);
             // 7 has to stay above kSchemaVersion; once the schema reaches it, this case needs a
             // higher number.
             sqlite3_exec(raw, "UPDATE schema_version SET version = 7", nullptr, nullptr, nullptr);
             sqlite3_close(raw);
             return db;
         }},
        {"a folder that is a file",
         [&] {
             // A plain file stands where the folder should be, so no database can be created below
             // it.
             writeBytes(folder.filePath(QStringLiteral("plainfile")), "x");
             return folder.filePath(QStringLiteral("plainfile/tafelton.db"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the count of one below means one message per case.
        dialogs.shown.clear();
        const QString db = c.make();
        const QByteArray before = fileBytes(db);
        // startLog takes the database from path, which is why the member is redirected here.
        path = db;
        startLog();
        ASSERT_TRUE(waitUntil([&] {
            QCoreApplication::processEvents();
            return !log->isLogging();
        }));
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_TRUE(dialogs.shown[0].text.startsWith(QStringLiteral("unusable ") + db))
            << dialogs.shown[0].text.toStdString();
        // The log is gone before the comparison, so whatever it might write while closing would
        // show up in the bytes.
        log.reset();
        EXPECT_EQ(fileBytes(db), before);
    }
}

TEST_F(AsRunLogTest, PlaysOlderThanTheRetentionAreRemovedAtStart)
{
    const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
    {
        auto db = AsRunDatabase::open(path, AsRunDatabase::Access::Write);
        db->beginSession(now);
        std::vector<PlayEvent> events;
        // Two ages lie one day either side of the limit of 400 days: 401 has to go, 399 and 1 have
        // to stay.
        for (const std::int64_t age : {401 * kDayMs, 399 * kDayMs, kDayMs}) {
            PlayEvent start;
            // Counts from the events already collected, giving the plays the numbers 1, 2 and 3.
            start.play = events.size() + 1;
            start.utcMs = now - age;
            events.push_back(start);
        }
        db->write(events, now);
        db->closeSession(now);
    }
    startLog(400);
    const std::vector<PlayRow> kept = rows();
    ASSERT_EQ(kept.size(), 2u);
    // Newest first, so the play of 399 days ago is the last of the two.
    EXPECT_EQ(kept[1].startUtcMs, now - 399 * kDayMs);
}

TEST(AsRunDatabase, AFirstVersionDatabaseIsMigratedKeepingItsPlays)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tafelton.db"));
    {
        // The database is made with the current schema and then turned back by hand, so the
        // migration has a real play to keep.
        auto db = AsRunDatabase::open(path, AsRunDatabase::Access::Write);
        db->beginSession(5000);
        PlayEvent start;
        start.play = 1;
        start.utcMs = 5000;
        start.title = QStringLiteral("jingle");
        db->write({start}, 5000);
        db->closeSession(6000);
    }
    // What the first version left: no measurements yet.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(raw, "DROP TABLE measurements; UPDATE schema_version SET version = 1", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(raw);

    // Opening for writing runs the migration. The stored measurement further down also shows that
    // the dropped table is back.
    auto db = AsRunDatabase::open(path, AsRunDatabase::Access::Write);
    EXPECT_EQ(db->schemaVersion(), AsRunDatabase::kSchemaVersion);
    ASSERT_EQ(db->plays(0, 10000).size(), 1u);
    EXPECT_EQ(db->plays(0, 10000)[0].title, QStringLiteral("jingle"));
    FileMeasurement measured;
    measured.frames = 441000;
    measured.rate = 44100;
    measured.loudness = LoudnessState::Measured;
    measured.integratedLufs = -23.0;
    measured.truePeakDbtp = -1.5;
    // The key is the path together with 10 and 20, the size and the time of the file; the lookup
    // must match in all three.
    db->storeMeasurement(QStringLiteral("/a.mp3"), 10, 20, measured, 7000);
    const auto found = db->measurement(QStringLiteral("/a.mp3"), 10, 20);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, measured);
    // A file changed since (another size or time) is measured again.
    EXPECT_FALSE(db->measurement(QStringLiteral("/a.mp3"), 11, 20));
    EXPECT_FALSE(db->measurement(QStringLiteral("/a.mp3"), 10, 21));

    // A later version's database is left alone, not written over.
    sqlite3_open(QFile::encodeName(path).constData(), &raw);
    sqlite3_exec(raw, "UPDATE schema_version SET version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    // Closes this connection before the file is opened anew.
    db.reset();
    // Written out with try and catch because the kind of the error is checked, not just that one
    // is thrown.
    try {
        AsRunDatabase::open(path, AsRunDatabase::Access::Write);
        ADD_FAILURE() << "a later version was opened";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.kind(), DatabaseError::Kind::Newer);
    }
}

TEST(PlayQueue, AFullQueueRefusesInsteadOfWaiting)
{
    PlayQueue<PlayEvent, 4> queue;
    PlayEvent event;
    event.title = QStringLiteral("t");
    // All four places can be used; the queue keeps none of its capacity back.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(queue.push(event));
    EXPECT_FALSE(queue.push(event));
    PlayEvent out;
    EXPECT_TRUE(queue.pop(out));
    EXPECT_EQ(out.title, QStringLiteral("t"));
    // Taking one event out frees a place for exactly one more, which brings the size back to 4.
    EXPECT_TRUE(queue.push(event));
    EXPECT_EQ(queue.size(), 4u);
}

TEST(AsRunExport, TheCsvReadsBackFieldForField)
{
    PlayRow odd;
    odd.startUtcMs = 1799999999123;  // 2027-01-15T07:59:59.123Z
    odd.utcOffsetSeconds = 3600;
    odd.slot = 30;
    // The comma, the quotes and the line break each force quoting, and the dash and umlauts show
    // that the bytes are UTF-8.
    odd.title = QStringLiteral("Ads, \"spring\" — Grüße\nsecond line");
    odd.filePath = QStringLiteral("/spots/a,b.mp3");
    odd.cartFile = QString();
    odd.lengthMs = 30000;
    odd.ended = true;
    odd.playedMs = 29990;
    odd.ending = PlayEnding::StopAll;
    odd.origin = PressOrigin::Midi;
    // The copy keeps the played time of 29990 and the ending StopAll. With ended false both must
    // be ignored: the played field is expected empty and the ending reads "playing".
    PlayRow open = odd;
    open.startUtcMs += 60000;
    open.title = QStringLiteral("plain");
    open.ended = false;
    const QString text = QString::fromUtf8(playsAsCsv({open, odd}));  // newest first, as the window holds them
    // The export turns the order round, oldest first, so odd is record 1 and open is record 2,
    // after the header.
    const std::vector<QStringList> records = readCsv(text);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].join(QLatin1Char(',')),
              QStringLiteral("start,start_utc,slot,title,file,cart,length_ms,played_ms,ending,fired_by"));
    // The local time comes from the offset stored in the row, not from the machine's zone:
    // 07:59:59.123 UTC plus 3600 s is 08:59:59.123+01:00.
    EXPECT_EQ(records[1],
              (QStringList{QStringLiteral("2027-01-15T08:59:59.123+01:00"), QStringLiteral("2027-01-15T07:59:59.123Z"),
                           QStringLiteral("30"), odd.title, odd.filePath, QString(), QStringLiteral("30000"),
                           QStringLiteral("29990"), QStringLiteral("stop_all"), QStringLiteral("midi")}));
    EXPECT_EQ(records[2][3], QStringLiteral("plain"));
    EXPECT_EQ(records[2][7], QString());
    EXPECT_EQ(records[2][8], QStringLiteral("playing"));
}

TEST(AsRunExport, TheCommandLineExportChecksItsArgumentsAndWritesTheRange)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tafelton.db"));
    // Noon by local time keeps all three plays well away from midnight, so a day added or taken
    // off lands in the neighbouring date even across a clock change.
    const std::int64_t noon = QDate(2027, 1, 2).startOfDay().toMSecsSinceEpoch() + 12 * 3600 * 1000;
    {
        auto db = AsRunDatabase::open(path, AsRunDatabase::Access::Write);
        db->beginSession(noon);
        std::vector<PlayEvent> events;
        for (const std::int64_t at : {noon - kDayMs, noon, noon + kDayMs}) {
            PlayEvent start;
            start.play = events.size() + 1;
            start.utcMs = at;
            // The titles "1", "2" and "3" number the days, so the checks below can tell which days
            // were exported.
            start.title = QString::number(events.size() + 1);
            events.push_back(start);
        }
        db->write(events, noon);
    }
    struct Case {
        ExportRequest request;
        int exitCode;
    };
    const QString out = folder.filePath(QStringLiteral("out.csv"));
    // Exit code 0 is a finished export, 2 a date that is malformed, does not exist or gives a
    // reversed range, and 1 a file that cannot be written.
    const std::vector<Case> cases = {
        {{QStringLiteral("2027-01-02"), QStringLiteral("2027-01-02"), out}, 0},
        {{QStringLiteral("2027-1-2"), QStringLiteral("2027-01-02"), out}, 2},
        {{QStringLiteral("2027-02-30"), QStringLiteral("2027-03-01"), out}, 2},
        {{QStringLiteral("2027-01-03"), QStringLiteral("2027-01-02"), out}, 2},
        {{QStringLiteral("2027-01-01"), QStringLiteral("2027-01-03"), QStringLiteral("-")}, 0},
        {{QStringLiteral("2027-01-01"), QStringLiteral("2027-01-03"), folder.filePath(QStringLiteral("no/such/x.csv"))},
         1},
    };
    for (const Case& c : cases) {
        QByteArray standardOutput;
        QString error;
        EXPECT_EQ(exportLog(path, c.request, standardOutput, error), c.exitCode) << c.request.from.toStdString();
        // An error text is expected exactly when the exit code is not 0.
        EXPECT_EQ(error.isEmpty(), c.exitCode == 0) << error.toStdString();
    }
    // The rejected requests named the same file after the first had written it. Header and one
    // play are still there, so they left it alone.
    const std::vector<QStringList> one = readCsv(QString::fromUtf8(fileBytes(out)));
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[1][3], QStringLiteral("2"));
    QByteArray standardOutput;
    QString error;
    // With an empty output path the CSV arrives in standardOutput. Both end dates belong to the
    // range: header plus three plays make 4 records.
    exportLog(path, {QStringLiteral("2027-01-01"), QStringLiteral("2027-01-03"), QString()}, standardOutput, error);
    const std::vector<QStringList> all = readCsv(QString::fromUtf8(standardOutput));
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1][3], QStringLiteral("1"));  // oldest first
    EXPECT_EQ(all[3][3], QStringLiteral("3"));
}

// A device that goes away under a play: the play ends as "output lost".
TEST(AsRunOutput, APlayOnALostDeviceEndsAsOutputLost)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tafelton.db"));
    ScriptedDialogs dialogs;
    LanguageLines lines;
    // Declared before the engine that uses it, so it is destroyed after it.
    tafelton::test::StandInDevice device;
    std::atomic<int> announced{0};
    AudioEngine engine;
    CartWall wall(startEngineForWall(engine, device.options()));
    engine.addOutputListener([&] { ++announced; });
    AsRunLog log(wall, {}, lines, dialogs, nullptr);
    log.start(path);
    ASSERT_TRUE(engine.outputAvailable());
    ASSERT_TRUE(wall.assignFile(5, clip()));
    wall.press(5, false, {});
    ASSERT_TRUE(wall.isPlaying(5));
    // The device is taken away while the slot is on air; nothing here presses or stops the slot.
    device.present = false;
    device.stalled = true;
    // Both have to happen: the engine's announcement and the wall's letting go of the slot, which
    // may need the event loop.
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        return announced.load() >= 1 && !wall.isPlaying(5);
    }));
    ASSERT_TRUE(log.waitUntilWritten(5000));
    const auto rows =
        AsRunDatabase::open(path, AsRunDatabase::Access::Read)->plays(0, std::numeric_limits<std::int64_t>::max());
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_TRUE(rows[0].ended);
    EXPECT_EQ(rows[0].ending, PlayEnding::OutputLost);
}

// A second start with the same files measures nothing; a file changed
// since is measured again.
TEST_F(AsRunLogTest, MeasurementsLastFromOneStartToTheNext)
{
    // A copy, because its modification time is changed below and the shared fixture must stay as
    // it is.
    const QString copy = folder.filePath(QStringLiteral("bed.wav"));
    ASSERT_TRUE(QFile::copy(clip(), copy));
    int firstMs = 0;
    {
        AudioEngine first;
        startEngineForWall(first, engineOptions(AudioOutputKind::Driven));
        startLog();
        log->keepMeasurementsOf(first);
        // The log is started again once the engine is attached; the same order is used for the
        // second and the third engine.
        log->start(path);
        firstMs = first.measureMs(enginePath(copy));
        EXPECT_NEAR(firstMs, 2000, 1);
        // lengthsCounted tells a length worked out from the file from one that was already known:
        // 1 here, 0 for the second engine.
        EXPECT_EQ(first.lengthsCounted(), 1u);
        // Ends the log while the engine it was attached to still exists, and before the next log
        // opens the database.
        log.reset();
    }
    AudioEngine second;
    startEngineForWall(second, engineOptions(AudioOutputKind::Driven));
    startLog();
    log->keepMeasurementsOf(second);
    log->start(path);
    EXPECT_EQ(second.measureMs(enginePath(copy)), firstMs);
    EXPECT_EQ(second.lengthsCounted(), 0u);

    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The content stays the same and the time moves back an hour, so the length is equal but must
    // be counted again: the changed time alone is enough.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();
    AudioEngine third;
    startEngineForWall(third, engineOptions(AudioOutputKind::Driven));
    log->keepMeasurementsOf(third);
    log->start(path);
    EXPECT_EQ(third.measureMs(enginePath(copy)), firstMs);
    EXPECT_EQ(third.lengthsCounted(), 1u);
    // The fixture's log would outlive the engines declared in this test, so it is ended here.
    log.reset();
}

// A process killed at random points while it writes: the database opens,
// holds whole rows only (every field of a play agrees with the others), and
// the plays left on air are closed as "program ended" at the next start.
TEST(AsRunKill, AKillAtAnyMomentLeavesADatabaseOfWholeRows)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tafelton.db"));
    // The fixed seed repeats the same delays in every run; where a kill lands in the child's work
    // still varies.
    QRandomGenerator random(20270103);
    for (int round = 0; round < 6; ++round) {
        QProcess child;
        child.start(QStringLiteral(TAFELTON_KILL_CHILD), {path});
        // The delay starts from the child's first output, so the time it takes to launch does not
        // count.
        ASSERT_TRUE(child.waitForReadyRead(5000)) << "round " << round;
        // The first round past a few commits even on a slow (sanitized)
        // build; the others anywhere, before the first commit too.
        QThread::msleep(round == 0 ? 700 : random.bounded(10, 600));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        // The killed child must be gone before the next one opens the same database.
        ASSERT_TRUE(child.waitForFinished(5000));
    }
    auto db = AsRunDatabase::open(path, AsRunDatabase::Access::Write);
    db->beginSession(QDateTime::currentMSecsSinceEpoch());
    // Each start closed what the kill before it left on air; this one
    // closes the last kill's.
    db->closeAbandonedPlays();
    const std::vector<PlayRow> rows = db->plays(0, std::numeric_limits<std::int64_t>::max());
    // Keeps the loop below from passing on an empty or nearly empty table.
    ASSERT_GT(rows.size(), 100u);
    int programEnded = 0;
    for (const PlayRow& row : rows) {
        // The length doubles as the play's number, from which the other fields follow. For n = 31
        // they are "play-31", "/f/31.wav", "/c/31.cart", slot 31 % 30 + 1 = 2 and start
        // 1700000000031; a half-written row would break the match.
        const qint64 n = row.lengthMs;
        ASSERT_EQ(row.title, QStringLiteral("play-%1").arg(n));
        ASSERT_EQ(row.filePath, QStringLiteral("/f/%1.wav").arg(n));
        ASSERT_EQ(row.cartFile, QStringLiteral("/c/%1.cart").arg(n));
        ASSERT_EQ(row.slot, n % 30 + 1);
        ASSERT_EQ(row.startUtcMs, 1700000000000 + n);
        ASSERT_TRUE(row.ended) << n;
        // Every third play was never ended by the child: only the next
        // start can have closed it.
        if (n % 3 == 0) {
            ASSERT_EQ(row.ending, PlayEnding::ProgramEnded) << n;
        }
        // A play whose number is not a multiple of 3 may end this way too, if the kill came
        // between its start and its end.
        if (row.ending == PlayEnding::ProgramEnded) {
            ++programEnded;
        } else {
            ASSERT_EQ(row.ending, PlayEnding::RanOut);
            ASSERT_EQ(row.playedMs, n);
        }
    }
    // About a third of the plays are left open on purpose, less one per round because a run need
    // not begin or stop on a multiple of 3. With 300 rows, at least 94 are expected.
    EXPECT_GE(programEnded, static_cast<int>(rows.size() / 3) - 6);
}

int main(int argc, char** argv)
{
    // The application object has to exist before the tests run, since they process events and
    // start child processes.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
