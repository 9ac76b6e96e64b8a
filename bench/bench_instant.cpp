// Prepared slots: what a press costs with and without them, whether the
// stream takes over from the head in time on a busy machine, the memory
// thirty prepared slots take, and how long the GUI thread is held while a
// cart of thirty long MP3s loads and is prepared. Prints tables; not part of
// the test run. --help lists the options.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "audio/engine/audioengine.h"
#include "benchsupport.h"
#include "models/documents/cartfile.h"
#include "models/soundoutput/startoutput.h"
#include "wall/cartwall.h"

namespace fs = std::filesystem;
using namespace tafelton;
using namespace tafelton::bench;

namespace {

constexpr int kRate = 44100;
constexpr std::int64_t kBlock = 512;  // the mixer's step, and a device period at most

struct Settings {
    int presses = 200;
    int stressPerCore = 2;
    bool press = true;
    bool takeover = true;
    bool memory = true;
    bool stall = true;
    const char* folder = nullptr;
    std::string longFile;
};

void usage()
{
    std::printf(
        "bench_instant [--only press|takeover|memory|stall] [--presses N] [--stress-per-core N] [--folder DIR]\n"
        "              [--long-file FILE]\n"
        "  --only WHAT          one table: press -> first frame, take-over under load, memory, GUI stall\n"
        "  --presses N          presses per format, path and load (default 200)\n"
        "  --stress-per-core N  busy threads per core for the loaded rows (default 2)\n"
        "  --folder DIR         where the audio files are made and kept (default $TMPDIR/tafelton-bench)\n"
        "  --long-file FILE     the long MP3 the stall's cart holds 30 times (default: an hour of VBR MP3\n"
        "                       without a Xing header, made in the folder)\n");
}

bool parse(int argc, char** argv, Settings& s)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--only" && hasValue) {
            const std::string what = argv[++i];
            s.press = what == "press";
            s.takeover = what == "takeover";
            s.memory = what == "memory";
            s.stall = what == "stall";
            if (!s.press && !s.takeover && !s.memory && !s.stall)
                return false;
        } else if (arg == "--presses" && hasValue) {
            s.presses = std::max(10, std::atoi(argv[++i]));
        } else if (arg == "--stress-per-core" && hasValue) {
            s.stressPerCore = std::max(0, std::atoi(argv[++i]));
        } else if (arg == "--folder" && hasValue) {
            s.folder = argv[++i];
        } else if (arg == "--long-file" && hasValue) {
            s.longFile = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

int stressThreads(const Settings& s)
{
    return s.stressPerCore * static_cast<int>(std::thread::hardware_concurrency());
}

void printLoad(const char* when)
{
    std::printf("%s: %s\n", when, uptimeLine().c_str());
}

// ------------------------------------------------------------------ presses

// One press as the wall makes it, to the first block mixed: open (from the
// preparation or from the file), loop count, start, one step of the mixer.
double press(AudioEngine& engine, const std::string& path, bool prepared, std::vector<float>& block)
{
    const auto start = Clock::now();
    const StreamHandle stream = prepared ? engine.openPrepared(0, path) : engine.open(path);
    engine.setLoopCount(stream, 0);
    engine.play(0, stream);
    engine.render(kBlock, block.data());
    const double ms = msSince(start);
    engine.stop(stream);
    engine.close(stream);
    engine.render(kBlock);  // lets the mixer hand the stream back
    // Let the closed stream's threads wind down before the next press.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    return stream ? ms : -1;
}

void pressTable(const fs::path& dir, const Settings& s, bool loaded)
{
    std::printf("\n(1) press -> first block mixed, Driven output, %d presses per format and path, %s\n", s.presses,
                loaded ? "with busy threads" : "quiet");
    AudioEngine engine;
    engine.init(kRate, 30, AudioOutputKind::Driven);
    std::vector<float> block(2 * kBlock);
    Stress stress(loaded ? stressThreads(s) : 0);
    printLoad("before");
    std::printf("| file | opened on the press: median ms | p99 | max | prepared: median ms | p99 | max | prepared "
                "presses |\n|---|---|---|---|---|---|---|---|\n");
    for (const std::string& name : kJingles) {
        const std::string path = (dir / name).string();
        engine.prepare(0, path);
        while (engine.preparedCount() < 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine.resetCounters();
        std::vector<double> opened;
        std::vector<double> prepared;
        for (int i = 0; i < s.presses + 5; ++i) {
            // Interleaved, so that both paths see the same machine.
            const double a = press(engine, path, false, block);
            const double b = press(engine, path, true, block);
            if (a < 0 || b < 0) {
                std::printf("| %s | cannot be opened |\n", name.c_str());
                return;
            }
            if (i >= 5) {  // the first presses warm the page cache and the codecs
                opened.push_back(a);
                prepared.push_back(b);
            }
        }
        std::printf("| %s | %.3f | %.3f | %.3f | %.3f | %.3f | %.3f | %llu |\n", name.c_str(), percentile(opened, 0.5),
                    percentile(opened, 0.99), percentile(opened, 1.0), percentile(prepared, 0.5),
                    percentile(prepared, 0.99), percentile(prepared, 1.0),
                    static_cast<unsigned long long>(engine.counters().preparedOpens) - 5);
        engine.unprepare(0);
    }
    printLoad("after");
}

// ---------------------------------------------------------------- take-over

// Thirty prepared slots pressed at once on the real-time output while the
// machine is busy: every stream must take over behind its head before the
// head runs out, or the mixer counts a starvation.
void takeoverTable(const fs::path& dir, const Settings& s)
{
    constexpr int kRounds = 10;
    std::printf("\n(2) take-over behind the head: 30 prepared slots pressed at once, %d rounds of 1.5 s, "
                "real-time null output, %d busy threads\n",
                kRounds, stressThreads(s));
    AudioEngine engine;
    if (!engine.init(kRate, 30, AudioOutputKind::RealTimeNull)) {
        std::printf("no output\n");
        return;
    }
    std::vector<std::string> paths;
    for (int channel = 0; channel < 30; ++channel) {
        paths.push_back((dir / kJingles[static_cast<std::size_t>(channel) % kJingles.size()]).string());
        engine.prepare(channel, paths.back());
    }
    while (engine.preparedCount() < 30)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Stress stress(stressThreads(s));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    printLoad("before");
    engine.resetCounters();
    int failed = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<StreamHandle> streams;
        for (int channel = 0; channel < 30; ++channel) {
            const StreamHandle stream = engine.openPrepared(channel, paths[static_cast<std::size_t>(channel)]);
            if (!stream || !engine.play(channel, stream))
                ++failed;
            streams.push_back(stream);
        }
        // Twice the head: the streams must be well into their own frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        for (StreamHandle stream : streams) {
            engine.stop(stream);
            engine.close(stream);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const EngineCounters c = engine.counters();
    printLoad("after");
    std::printf("| presses | prepared | failed | starvations | late callbacks | worst callback ms |\n"
                "|---|---|---|---|---|---|\n| %d | %llu | %d | %llu | %llu | %.3f |\n",
                30 * kRounds, static_cast<unsigned long long>(c.preparedOpens), failed,
                static_cast<unsigned long long>(c.starvations), static_cast<unsigned long long>(c.lateCallbacks),
                static_cast<double>(c.worstCallbackNs) / 1e6);
}

// ------------------------------------------------------------------- memory

void memoryTable(const fs::path& dir)
{
    std::printf("\n(3) memory of 30 prepared slots (30 s files, %zu formats in turn)\n", kJingles.size());
    AudioEngine engine;
    engine.init(kRate, 30, AudioOutputKind::Driven);
    // Each codec once, so that its one-time tables are not counted.
    for (const std::string& name : kJingles)
        engine.close(engine.open((dir / name).string()));
    engine.render(kBlock);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long before = residentKb();
    for (int channel = 0; channel < 30; ++channel)
        engine.prepare(channel, (dir / kJingles[static_cast<std::size_t>(channel) % kJingles.size()]).string());
    while (engine.preparedCount() < 30)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const long prepared = residentKb();
    const std::size_t heads = engine.preparedBytes();
    for (int channel = 0; channel < 30; ++channel)
        engine.unprepare(channel);
    // The streams kept for the next press end on the preparer's workers.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long released = residentKb();
    std::printf("| decoded heads MB | resident before MB | with 30 prepared MB | growth MB | after releasing MB |\n"
                "|---|---|---|---|---|\n| %.1f | %.1f | %.1f | %.1f | %.1f |\n",
                static_cast<double>(heads) / 1048576.0, before / 1024.0, prepared / 1024.0,
                (prepared - before) / 1024.0, released / 1024.0);
}

// -------------------------------------------------------------------- stall

struct StallRow {
    double loadMs = 0;     // the load itself, on the GUI thread
    double longestMs = 0;  // the longest time between two ticks of a 1 ms timer, less the 1 ms
    double p99Ms = 0;
    double preparedS = -1;  // until all 30 were prepared
};

// Runs the GUI thread's event loop with a 1 ms timer while work() runs on
// it once at the start, until done() holds (or 300 s pass).
StallRow watchEventLoop(const std::function<void()>& work, const std::function<bool()>& done)
{
    StallRow row;
    std::vector<double> gaps;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QElapsedTimer clock;
    qint64 last = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        gaps.push_back(static_cast<double>(now - last) / 1e6 - 1.0);
        last = now;
        if (done() || now > 300'000'000'000LL) {
            row.preparedS = static_cast<double>(now) / 1e9;
            tick.stop();
            QCoreApplication::exit(0);
        }
    });
    QTimer::singleShot(0, [&] {
        clock.start();
        const auto start = Clock::now();
        work();
        row.loadMs = msSince(start);
        last = clock.nsecsElapsed();
        gaps.push_back(row.loadMs);  // the load held the thread all along
        tick.start();
    });
    QCoreApplication::exec();
    row.longestMs = percentile(gaps, 1.0);
    row.p99Ms = percentile(gaps, 0.99);
    return row;
}

void stallTable(const fs::path& dir, const Settings& s, const std::string& longFile)
{
    std::printf("\n(4) the GUI thread while a cart of 30 long MP3s loads and is prepared (%s)\n", longFile.c_str());
    // Thirty names for the file, so that each is measured on its own.
    const fs::path cartDir = dir / "cart30";
    fs::create_directories(cartDir);
    SlotTable table;
    for (int n = 1; n <= kSlotCount; ++n) {
        const fs::path link = cartDir / ("long" + std::to_string(n) + ".mp3");
        std::error_code ec;
        fs::remove(link, ec);
        fs::create_symlink(fs::absolute(longFile), link);
        SlotRecord& item = table[n];
        item.filePath = QString::fromStdString(link.string());
        item.title = QStringLiteral("long %1").arg(n);
        item.lengthMs = 3600000;
        item.assigned = 1;
    }
    const QString cart = QString::fromStdString((cartDir / "long.cart").string());
    writeCartFile(cart, table);

    std::printf("| machine | run | load ms | longest stall ms | p99 stall ms | all 30 prepared after s |\n"
                "|---|---|---|---|---|---|\n");
    for (const bool loaded : {false, true}) {
        AudioEngine engine;
        CartWall wall(startEngineForWall(engine, engineOptions(AudioOutputKind::Driven)));
        Stress stress(loaded ? stressThreads(s) : 0);
        const char* machine = loaded ? "busy" : "quiet";
        const auto load = [&] {
            wall.stopAll();
            wall.emptyAllSlots();
            readCartFile(cart, [&](int slot, const SlotRecord& item) { wall.loadSlot(slot, item); });
        };
        const auto allPrepared = [&] { return engine.preparedCount() == kSlotCount; };
        const auto print = [&](const char* run, const StallRow& r) {
            std::printf("| %s | %s | %.2f | %.2f | %.2f | %.2f |\n", machine, run, r.loadMs, r.longestMs, r.p99Ms,
                        r.preparedS);
            std::fflush(stdout);
        };
        int ticks = 0;
        print("idle, no load (the timer's own jitter)", watchEventLoop([] {}, [&] { return ++ticks > 2000; }));
        print("first load: every length counted", watchEventLoop(load, allPrepared));
        print("second load: lengths from the cache", watchEventLoop(load, allPrepared));
    }
    printLoad("after");
}

}  // namespace

int main(int argc, char** argv)
{
    Settings s;
    if (!parse(argc, argv, s)) {
        usage();
        return 2;
    }
    QCoreApplication app(argc, argv);
    const fs::path dir = benchFolder(s.folder);
    if (!makeJingles(dir))
        return 1;
    if (s.stall && s.longFile.empty()) {
        if (!makeHourLong(dir))
            return 1;
        s.longFile = (dir / "hour_vbr_noxing.mp3").string();
    }
    std::printf("%u cores; audio files in %s\n", std::thread::hardware_concurrency(), dir.c_str());
    if (s.press) {
        pressTable(dir, s, false);
        pressTable(dir, s, true);
    }
    if (s.takeover)
        takeoverTable(dir, s);
    if (s.memory)
        memoryTable(dir);
    if (s.stall)
        stallTable(dir, s, s.longFile);
    return 0;
}
