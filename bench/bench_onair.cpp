// On air under load: 30 streams of mixed formats play through the real-time
// path while the bench keeps every core busy, with a press (a stream stopped
// and another started) every half second. Prints what the output went
// through: device underflows, late callbacks, decoder starvations, the
// callback's worst case, and the CPU the engine used. With --prelisten a
// second engine, as the window opens for pre-listen, plays a looping clip
// on an output of its own throughout, so that the main output's figures
// can be read beside a run without it. Not part of the test run. --help
// lists the options.

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/engine/audioengine.h"
#include "benchsupport.h"

namespace fs = std::filesystem;
using namespace tafelton;
using namespace tafelton::bench;

namespace {

// The defaults measure both outputs with the pre-listen off, which gives two rows. The two
// pre-listen flags are independent, so both can be set, and each output is then measured twice.
struct Settings {
    int seconds = 60;
    bool null = true;
    bool device = true;
    int stressPerCore = 2;
    const char* folder = nullptr;
    // These two say which runs are wanted, not whether a pre-listen plays: measure() skips the run
    // without it when the first is false, and the run with it when the second is false.
    bool withoutPreListen = true;
    bool withPreListen = false;
    std::string preListenDevice;
};

void usage()
{
    std::printf("bench_onair [--seconds N] [--output null|device|both] [--stress-per-core N] [--folder DIR]\n"
                "  --seconds N          how long each output plays (default 60)\n"
                "  --output WHICH       the real-time null output, the sound device, or both (default both;\n"
                "                       the device is skipped, with its reason, when there is none)\n"
                "  --stress-per-core N  busy threads per core started by the bench (default 2; 0 for a quiet run)\n"
                "  --folder DIR         where the audio files are made and kept (default $TMPDIR/tafelton-bench)\n"
                "  --prelisten WHEN     off, on (a pre-listen plays on a second engine throughout) or both, each\n"
                "                       output measured without and then with it (default off)\n"
                "  --prelisten-device NAME  the pre-listen engine's device, as the settings name it (e.g.\n"
                "                       server:cuesink, a sink of the sound server; default: the default device)\n"
                "Measurement knobs, read by the engine: TAFELTON_AUDIO_RT=0 (no real-time callback thread),\n"
                "TAFELTON_DECODER_NICE=N (decoder threads' nice, default -10), TAFELTON_AUDIO_LATENCY_MS and\n"
                "TAFELTON_AUDIO_PERIOD (the device's queue and frames per callback instead of the preset's).\n");
}

// Returns false on the first argument it can't use, and main then prints the usage and exits with
// 2; --help takes this way too. An option that needs a value but stands last also ends up there,
// because hasValue is false for it. When an option is repeated, the last one counts.
bool parse(int argc, char** argv, Settings& s)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seconds" && hasValue) {
            // atoi gives 0 for text that is no number, so the lower bound turns such a value into
            // a run of 1 s.
            s.seconds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--output" && hasValue) {
            const std::string which = argv[++i];
            // Both flags are set anew from the word, so "null" also switches the device off. An
            // unknown word leaves both false, which is how it is recognised.
            s.null = which == "null" || which == "both";
            s.device = which == "device" || which == "both";
            if (!s.null && !s.device)
                return false;
        } else if (arg == "--stress-per-core" && hasValue) {
            s.stressPerCore = std::max(0, std::atoi(argv[++i]));
        } else if (arg == "--folder" && hasValue) {
            s.folder = argv[++i];
        } else if (arg == "--prelisten" && hasValue) {
            const std::string when = argv[++i];
            s.withoutPreListen = when == "off" || when == "both";
            s.withPreListen = when == "on" || when == "both";
            if (!s.withoutPreListen && !s.withPreListen)
                return false;
        } else if (arg == "--prelisten-device" && hasValue) {
            s.preListenDevice = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

// CPU seconds summed over the threads whose name does not begin with "bench-stress". What remains
// includes the bench's own main thread, which makes the presses, and the pre-listen engine's
// threads when there is one.
double engineCpu(const std::map<std::string, double>& threads)
{
    double sum = 0;
    for (const auto& [name, seconds] : threads)
        if (name.rfind("bench-stress", 0) != 0)
            sum += seconds;
    return sum;
}

// One line of the final table. The caller fills in output and preListen before runOne(), which
// reads them and writes the rest.
struct Row {
    std::string output;
    bool preListen = false;
    // Counted from the reset after the settling second, so filling the rings at the start does not
    // show in them.
    EngineCounters counters;
    EngineCounters preListenCounters;
    int presses = 0;
    int failedPresses = 0;
    // Percent of a single core, so several busy threads can take it above 100: 90 CPU seconds in a
    // 60 s run give 150.
    double cpuPercent = 0;
    double seconds = 0;
    double loadBefore = 0;
    double loadAfter = 0;
    long residentMb = 0;
};

// Measures one output for s.seconds and fills in the row. Returns false, after printing the
// reason, when an output can't be opened or the pre-listen clip can't start; the row is then
// incomplete and must not be printed. On return the locals go in reverse order: the busy threads
// end first, then the pre-listen engine, then the main one.
bool runOne(const fs::path& dir, const Settings& s, AudioOutputKind kind, Row& row)
{
    AudioEngine engine;
    if (!engine.init(44100, 30, kind)) {
        const OutputProblem problem = engine.outputProblem();
        std::printf("%s: no output (%s)\n", row.output.c_str(),
                    problem.detail.empty() ? "no reason given" : problem.detail.c_str());
        return false;
    }
    // The pre-listen engine: one channel, its own output of the same kind,
    // a clip looping on it for the whole run, pressed anew every 2 s.
    std::unique_ptr<AudioEngine> cue;
    StreamHandle cueStream = 0;
    // Holds cue by reference, so it can be defined before the engine exists, but may be called
    // only after cue's init has succeeded.
    const auto startCue = [&] {
        AudioEngine::StartOptions options;
        options.loops = -1;
        return cue->start(0, (dir / kJingles[0]).string(), std::move(options));
    };
    if (row.preListen) {
        cue = std::make_unique<AudioEngine>();
        AudioEngine::Options options;
        options.output = kind;
        options.choice.device = s.preListenDevice;
        options.wholeClipBudgetBytes = 0;
        // The order matters: the clip is started only once init has succeeded, and a handle of 0
        // counts as failure like a failed init.
        if (!cue->init(44100, 1, options) || !(cueStream = startCue())) {
            const OutputProblem problem = cue->outputProblem();
            std::printf("%s: no pre-listen output (%s)\n", row.output.c_str(),
                        problem.detail.empty() ? "no reason given" : problem.detail.c_str());
            return false;
        }
    }
    std::vector<StreamHandle> streams(30);
    std::size_t nextFile = 0;
    // Opens the next file of the rotation and plays it on the channel; returns 0 on failure, with
    // a stream that would not play already closed. nextFile advances on every call, so later
    // presses go on through the formats where the first thirty stopped.
    const auto start = [&](int channel) {
        const std::string path = (dir / kJingles[nextFile++ % kJingles.size()]).string();
        const StreamHandle stream = engine.open(path);
        if (stream) {
            engine.setLoopCount(stream, -1);
            if (!engine.play(channel, stream)) {
                engine.close(stream);
                return StreamHandle{0};
            }
        }
        return stream;
    };
    for (int channel = 0; channel < 30; ++channel)
        streams[static_cast<std::size_t>(channel)] = start(channel);

    // Read before the busy threads start, so it shows what the machine was doing on its own.
    row.loadBefore = oneMinuteLoad();
    Stress stress(s.stressPerCore * static_cast<int>(std::thread::hardware_concurrency()));
    std::this_thread::sleep_for(std::chrono::seconds(1));  // every ring filled, the load settled
    engine.resetCounters();
    if (cue)
        cue->resetCounters();
    // Taken after the settling second, so that opening the streams and filling the rings are not
    // charged to the measured time.
    const auto cpuBefore = cpuByThread();
    const auto begin = Clock::now();
    const auto end = begin + std::chrono::seconds(s.seconds);
    for (int press = 0; Clock::now() < end; ++press) {
        // Each deadline is reckoned from begin, so a slow press does not shift the later ones.
        // With 60 s, press 119 waits until 60.0 s and is the last, which makes 120 presses.
        std::this_thread::sleep_until(begin + std::chrono::milliseconds(500) * (press + 1));
        // The presses go round the channels, so each one is replaced every 15 s.
        const auto channel = static_cast<std::size_t>(press % 30);
        engine.stop(streams[channel]);
        engine.close(streams[channel]);
        streams[channel] = start(static_cast<int>(channel));
        ++row.presses;
        if (!streams[channel])
            ++row.failedPresses;
        // True at presses 3, 7, 11 and so on: every fourth half second.
        if (cue && press % 4 == 3) {
            cue->stop(cueStream);
            cue->close(cueStream);
            cueStream = startCue();
        }
    }
    // The time that really passed, since the last press can end after the planned end; the CPU
    // share is divided by this.
    row.seconds = msSince(begin) / 1000;
    row.counters = engine.counters();
    if (cue)
        row.preListenCounters = cue->counters();
    // The difference of two snapshots, so CPU used before the measured time cancels out.
    row.cpuPercent = 100 * (engineCpu(cpuByThread()) - engineCpu(cpuBefore)) / row.seconds;
    // Resident memory of the whole process, both engines included, in whole MB rounded down.
    row.residentMb = residentKb() / 1024;
    row.loadAfter = oneMinuteLoad();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Settings s;
    if (!parse(argc, argv, s)) {
        usage();
        return 2;
    }
    const fs::path dir = benchFolder(s.folder);
    if (!makeJingles(dir))
        return 1;
    std::printf("30 looping streams (%zu formats), a press every 0.5 s, %d s per output, %d busy threads per core "
                "(%u cores)\n\n",
                kJingles.size(), s.seconds, s.stressPerCore, std::thread::hardware_concurrency());

    std::vector<Row> rows;
    // Runs one output without and then with the pre-listen, as far as each was asked for. Every
    // run gets a fresh Row and fresh engines, and a run that fails leaves no line in the table.
    const auto measure = [&](const char* name, AudioOutputKind kind) {
        for (const bool preListen : {false, true}) {
            if (preListen ? !s.withPreListen : !s.withoutPreListen)
                continue;
            Row row;
            row.output = name;
            row.preListen = preListen;
            if (runOne(dir, s, kind, row))
                rows.push_back(row);
        }
    };
    // The null output goes first; its kind is given outright, so the environment variable is
    // removed only for the device.
    if (s.null)
        measure("real-time null", AudioOutputKind::RealTimeNull);
    if (s.device) {
        // The device itself, even where the environment asks for the null output.
        unsetenv("TAFELTON_AUDIO_OUTPUT");
        measure("sound device", AudioOutputKind::Automatic);
    }

    std::printf(
        "| output | pre-listen | s | callbacks | underflows | late callbacks | starvations | worst callback ms | "
        "presses (failed) | engine CPU %% of a core | RSS MB | load before → after |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Row& r : rows) {
        // Stays "off" for a run without pre-listen. snprintf cuts longer text to 95 characters, so
        // large counts can't overrun the buffer.
        char cue[96] = "off";
        if (r.preListen)
            std::snprintf(cue, sizeof cue, "playing (its output: %llu callbacks, %llu underflows, %llu late)",
                          static_cast<unsigned long long>(r.preListenCounters.callbacks),
                          static_cast<unsigned long long>(r.preListenCounters.underflows),
                          static_cast<unsigned long long>(r.preListenCounters.lateCallbacks));
        std::printf("| %s | %s | %.0f | %llu | %llu | %llu | %llu | %.3f | %d (%d) | %.1f | %ld | %.2f → %.2f |\n",
                    r.output.c_str(), cue, r.seconds, static_cast<unsigned long long>(r.counters.callbacks),
                    static_cast<unsigned long long>(r.counters.underflows),
                    static_cast<unsigned long long>(r.counters.lateCallbacks),
                    static_cast<unsigned long long>(r.counters.starvations),
                    static_cast<double>(r.counters.worstCallbackNs) / 1e6, r.presses, r.failedPresses, r.cpuPercent,
                    r.residentMb, r.loadBefore, r.loadAfter);
    }
    return 0;
}
