// The once-a-second countdown while a long file's length is still being
// counted: how long one tick holds the GUI thread, beside what waiting for
// the count would cost, and how long assigning the file takes (the time the
// busy cursor shows). Prints a table; not part of the test run.
//
//   bench_countdown [FILE]
//
// FILE: a long VBR MP3 without a Xing header, whose length must be counted.
// Default: hour_vbr_noxing.mp3 in $TMPDIR/tafelton-bench, which bench_engine
// makes (so does this program when it is missing; it takes a minute).

#include "benchsupport.h"
#include "models/soundoutput/startoutput.h"
#include "wall/cartwall.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tafelton;
using namespace tafelton::bench;

int main(int argc, char** argv)
{
    const fs::path folder = benchFolder(nullptr);
    const fs::path file = argc > 1 ? fs::path(argv[1]) : folder / "hour_vbr_noxing.mp3";
    if (!fs::exists(file) && (argc > 1 || !makeHourLong(folder))) {
        std::fprintf(stderr, "no file %s\n", file.c_str());
        return 1;
    }
    const QString path = QString::fromStdString(file.string());

    AudioEngine engine;
    CartWall wall(startEngineForWall(engine, engineOptions(AudioOutputKind::Driven)));
    constexpr int kTrials = 10;
    std::vector<double> assigns, ticks, waits;
    int ticksWhileCounting = 0;
    for (int i = 0; i < kTrials + 1; ++i) {
        auto start = Clock::now();
        if (!wall.assignFile(1, path)) {
            std::fprintf(stderr, "cannot open %s\n", file.c_str());
            return 1;
        }
        const double assigned = msSince(start);

        wall.press(1, false, QStringLiteral("x"));  // opens the stream: its count starts
        const StreamHandle stream = wall.stream(1);
        const bool counting = engine.knownLengthMs(stream) < 0;
        start = Clock::now();
        wall.countdownTick();
        const double tick = msSince(start);
        start = Clock::now();
        engine.lengthMs(stream);  // what a tick that asks for the length waits
        const double wait = msSince(start);
        wall.press(1, false, QStringLiteral("x"));  // stop

        if (i == 0)
            continue;  // the first run warms the page cache
        assigns.push_back(assigned);
        ticks.push_back(tick);
        waits.push_back(wait);
        ticksWhileCounting += counting ? 1 : 0;
    }

    std::printf("%s, %d plays\n", file.filename().c_str(), kTrials);
    std::printf("%-44s %10s %10s\n", "", "median ms", "max ms");
    std::printf("%-44s %10.3f %10.3f\n", "assign: open and measure (busy cursor)", percentile(assigns, 0.5),
                *std::max_element(assigns.begin(), assigns.end()));
    std::printf("%-44s %10.3f %10.3f\n", "countdown tick right after the start", percentile(ticks, 0.5),
                *std::max_element(ticks.begin(), ticks.end()));
    std::printf("%-44s %10.3f %10.3f\n", "waiting for the counted length instead", percentile(waits, 0.5),
                *std::max_element(waits.begin(), waits.end()));
    std::printf("ticks made while the count was outstanding: %d of %d\n", ticksWhileCounting, kTrials);
    return 0;
}
