// The as-run log's costs, printed as tables:
//  1. a press with logging on and off (the press path's time, 30 slots,
//     10,000 presses each, interleaved in blocks);
//  2. rows the database takes per second, by batch size;
//  3. start-up with 30 hour-long VBR MP3s (no Xing tag, so every length
//     must be counted): the first start, then a second start on the same
//     database, which must count nothing.
// bench_asrunlog [--quick]: --quick makes the MP3s 5 minutes long.

#include "models/asrun/asrundatabase.h"
#include "models/asrun/asrunlog.h"
#include "models/base/dialogservice.h"
#include "models/i18n/languagelines.h"
#include "models/soundoutput/startoutput.h"
#include "wall/cartwall.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace tafelton;
using Clock = std::chrono::steady_clock;

namespace {

// Messages have nowhere to go in a bench: they are printed.
class PrintedDialogs : public DialogService {
public:
    void error(QWidget*, const QString&, const QString& text) override { print(text); }
    void information(QWidget*, const QString& text) override { print(text); }
    // Every question is answered as if the user had cancelled, so no window opens and the run
    // cannot stall waiting for a hand.
    bool confirm(QWidget*, const QString&) override { return false; }
    QString openFile(QWidget*, const FileDialogRequest&) override { return {}; }
    QString saveFile(QWidget*, const FileDialogRequest&) override { return {}; }
    int exec(QDialog*) override { return 0; }
    std::optional<FontChoice> chooseFont(QWidget*, const FontChoice&) override { return std::nullopt; }
    std::optional<StoredColor> chooseColor(QWidget*, StoredColor, const QString&) override { return std::nullopt; }

private:
    static void print(const QString& text) { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
};

// Blocks until the program ends. QProcess::execute gives a negative value when ffmpeg cannot be
// started or crashes, so comparing with 0 covers those cases as well as ffmpeg's own error codes.
// The -y lets it overwrite an existing file instead of asking.
bool ffmpeg(const QStringList& args)
{
    return QProcess::execute(QStringLiteral("ffmpeg"),
                             QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                         QStringLiteral("error"), QStringLiteral("-y")}
                                 + args)
        == 0;
}

// Takes the vector by value, so the sort leaves the caller's order alone. Picks the nearest rank
// without interpolating: for 10,000 values and p = 0.99, 0.99 * 9999 + 0.5 = 9899.51, so index
// 9899. The vector must not be empty, because size() - 1 would wrap round.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

// Polls every 2 ms, so a time read after it can be late by about that much. It gives up after ten
// minutes and returns nothing to tell the two endings apart. No events are processed on this
// thread meanwhile.
void waitPrepared(AudioEngine& engine, int count)
{
    QElapsedTimer waited;
    waited.start();
    while (engine.preparedCount() < count && waited.elapsed() < 600000)
        QThread::msleep(2);
}

void pressTable(const QString& folder, const QString& clip)
{
    PrintedDialogs dialogs;
    LanguageLines lines;
    AudioEngine engine;
    // With the driven output the audio advances when render() is called, which the press loop does
    // itself. The order of declaration matters too: locals are destroyed in reverse, so the log
    // goes before the wall it refers to, and the wall before the engine.
    CartWall wall(startEngineForWall(engine, engineOptions(AudioOutputKind::Driven)));
    AsRunLog log(
        wall, [] { return QStringLiteral("/shows/bench.cart"); }, lines, dialogs, nullptr);
    log.start(folder + QStringLiteral("/press.db"));
    for (int n = 1; n <= kSlotCount; ++n)
        wall.assignFile(n, clip);
    // All slots must be ready before the first timed press, or some presses would include the cost
    // of preparing a file.
    waitPrepared(engine, kSlotCount);
    log.waitUntilWritten(5000);

    constexpr int kPresses = 10000;
    // Must divide kPresses for both sides to get equal counts: 20,000 turns make 40 blocks of 500,
    // 20 with logging and 20 without, hence 10,000 presses each.
    constexpr int kBlock = 500;
    std::vector<double> on;
    std::vector<double> off;
    std::vector<float> out(512);
    for (int i = 0; i < 2 * kPresses; ++i) {
        // Blocks of each in turn, so that drift in the machine's load falls
        // on both alike.
        const bool logging = (i / kBlock) % 2 == 0;
        // Switched outside the timed span, so only the press itself is measured.
        wall.setPlayListener(logging ? static_cast<PlayListener*>(&log) : nullptr);
        // Slots are numbered from 1: turn 0 presses slot 1, turn 29 slot 30 and turn 30 slot 1
        // again.
        const int slot = i % kSlotCount + 1;
        const auto start = Clock::now();
        wall.press(slot, false, {});
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        (logging ? on : off).push_back(us);
        // One period of 256 stereo frames, which fills the 512 floats of the buffer. It runs after
        // the clock is read, so mixing is not part of the press time.
        engine.render(256, out.data());
        // A fast hand, not a flood: 5,000 presses a second.
        QThread::usleep(200);
        if (i % 64 == 0)
            QCoreApplication::processEvents();
    }
    // The last block (turns 19,500 to 19,999) ran without a listener, so the log is attached again
    // before everything is stopped.
    wall.setPlayListener(&log);
    wall.stopAll();
    log.waitUntilWritten(5000);
    std::printf("\nA press on a ready slot (CartWall::press), 30 slots, %d presses each\n", kPresses);
    std::printf("%-12s %10s %10s %10s %10s\n", "logging", "median us", "p99 us", "p99.9 us", "max us");
    for (const auto& [name, v] : {std::pair{"off", &off}, std::pair{"on", &on}})
        std::printf("%-12s %10.1f %10.1f %10.1f %10.1f\n", name, percentile(*v, 0.5), percentile(*v, 0.99),
                    percentile(*v, 0.999), *std::max_element(v->begin(), v->end()));
    std::printf("plays not handed over (queue full): %llu\n", static_cast<unsigned long long>(log.lost()));
}

void rowsTable(const QString& folder)
{
    std::printf("\nRows written by the database (one transaction per batch, WAL, synchronous=NORMAL)\n");
    std::printf("%-8s %10s %12s\n", "batch", "rows", "rows/s");
    for (const int batch : {1, 32, 256, 1024}) {
        // A file of its own for each batch size, so no row of the table starts with the rows of an
        // earlier one.
        const QString path = folder + QStringLiteral("/rows-%1.db").arg(batch);
        auto db = AsRunDatabase::open(path, AsRunDatabase::Access::Write);
        db->beginSession(QDateTime::currentMSecsSinceEpoch());
        // Single rows cost a transaction each, so that case gets fewer rows to keep the run short;
        // the rate is per second and stays comparable.
        const int total = batch == 1 ? 5000 : 100000;
        std::vector<PlayEvent> events(static_cast<std::size_t>(batch));
        QElapsedTimer timer;
        timer.start();
        // Runs on across batches, so play numbers do not repeat within a database. It is raised
        // before the time and slot are derived: the first event has play 1, utcMs 1700000000002
        // and slot 2 % 30 + 1 = 3.
        std::uint64_t play = 1;
        for (int written = 0; written < total; written += batch) {
            for (PlayEvent& event : events) {
                event.play = play++;
                event.utcMs = 1700000000000 + static_cast<std::int64_t>(play);
                event.slot = static_cast<int>(play % 30 + 1);
                event.title = QStringLiteral("Morning jingle");
                event.filePath = QStringLiteral("/srv/audio/jingles/morning.mp3");
                event.cartFile = QStringLiteral("/srv/carts/morning.cart");
                event.lengthMs = 7300;
            }
            db->write(events, QDateTime::currentMSecsSinceEpoch());
        }
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        std::printf("%-8d %10d %12.0f\n", batch, total, total / seconds);
    }
}

void startTable(const QString& folder, int minutes)
{
    const QString source = folder + QStringLiteral("/long.mp3");
    // Tone and noise by turns, so that the bit rate varies; no Xing tag, so
    // the container's length is an estimate and the file must be counted.
    const QString signal =
        QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1[a];anoisesrc=d=%1:c=pink:r=44100:a=0.2[b];"
                       "[a][b]amix=inputs=2,volume=2,aformat=channel_layouts=stereo")
            .arg(minutes * 60);
    // A failure here drops only this table; the program still ends with 0.
    if (!ffmpeg({QStringLiteral("-filter_complex"), signal, QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                 QStringLiteral("-q:a"), QStringLiteral("4"), QStringLiteral("-write_xing"), QStringLiteral("0"),
                 source})) {
        std::fprintf(stderr, "ffmpeg could not make the long MP3\n");
        return;
    }
    std::vector<QString> files;
    for (int n = 1; n <= kSlotCount; ++n) {
        // Hard links: thirty paths, thirty entries, one file's room on disk.
        const QString link = folder + QStringLiteral("/long-%1.mp3").arg(n);
        // On Unix QFile::link makes a symbolic link. The hard link is tried only if that fails,
        // and a full copy only if both do; each way gives the slot a path of its own.
        if (!QFile::link(source, link) && ::link(QFile::encodeName(source), QFile::encodeName(link)) != 0)
            QFile::copy(source, link);
        files.push_back(link);
    }
    // Named outside the loop because both starts must open the same database: the first fills it,
    // the second finds it filled.
    const QString db = folder + QStringLiteral("/start.db");
    std::printf("\nStart-up: a cart of 30 VBR MP3s of %d minutes each, until all 30 are prepared\n", minutes);
    std::printf("%-14s %10s %16s\n", "start", "ms", "lengths counted");
    // Everything below is built anew and destroyed in each pass, so lengths known to the second
    // start can come only from the disk, and the engine's count covers that pass alone.
    for (const char* name : {"first", "second"}) {
        PrintedDialogs dialogs;
        LanguageLines lines;
        AudioEngine engine;
        CartWall wall(startEngineForWall(engine, engineOptions(AudioOutputKind::Driven)));
        AsRunLog log(
            wall, [] { return QString(); }, lines, dialogs, nullptr);
        QElapsedTimer timer;
        timer.start();
        // Connected to the engine before any slot is loaded, so the log is in place when the first
        // length is needed.
        log.keepMeasurementsOf(engine);
        log.start(db);
        for (int n = 1; n <= kSlotCount; ++n) {
            SlotRecord item;
            item.filePath = files[static_cast<std::size_t>(n - 1)];
            item.title = QStringLiteral("long %1").arg(n);
            // The nominal length in milliseconds: 60 minutes give 3,600,000.
            item.lengthMs = minutes * 60000;
            item.assigned = 1;
            wall.loadSlot(n, item);
        }
        waitPrepared(engine, kSlotCount);
        // The time runs from just before the log starts until the wait for the slots ends;
        // building the engine and the wall is not in it.
        std::printf("%-14s %10lld %16llu\n", name, static_cast<long long>(timer.elapsed()),
                    static_cast<unsigned long long>(engine.lengthsCounted()));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool quick = argc > 1 && QByteArray(argv[1]) == "--quick";
    // Holds the clip, the MP3s and the databases, and is deleted with its contents when main
    // returns, after the tables have destroyed their logs.
    QTemporaryDir temp;
    const QString folder = temp.path();
    const QString clip = folder + QStringLiteral("/clip.wav");
    if (!ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("sine=frequency=440:sample_rate=44100:duration=10"), QStringLiteral("-ac"),
                 QStringLiteral("2"), clip})) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }
    pressTable(folder, clip);
    rowsTable(folder);
    startTable(folder, quick ? 5 : 60);
    return 0;
}
