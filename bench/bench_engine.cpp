// Timing of the audio engine; prints a table. Not part of the test run.
//
//   bench_engine [FOLDER]
//
// FOLDER holds the benchmark's audio files; they are made there with ffmpeg
// and lame when missing (default: $TMPDIR/tafelton-bench, kept between runs
// because the hour-long MP3 takes a minute to encode).

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/decode/audiodecoder.h"
#include "audio/decode/framecount.h"
#include "audio/engine/audioengine.h"
#include "benchsupport.h"

namespace fs = std::filesystem;
using namespace tafelton;
using namespace tafelton::bench;

namespace {

void openToFirstFrame(const fs::path& dir)
{
    std::printf("\n(1) open -> play -> first block mixed (Driven output, warm cache, 60 opens each)\n");
    std::printf("%-24s %12s %12s %12s %12s\n", "file", "open med", "total med", "total p99", "total max");
    AudioEngine engine;
    engine.init(44100, 30, AudioOutputKind::Driven);
    std::vector<float> block(2 * 512);
    for (const char* name : {"jingle.wav", "jingle_cbr.mp3", "jingle_vbr_noxing.mp3", "jingle.flac", "jingle.ogg",
                             "jingle.opus", "jingle.m4a"}) {
        const std::string path = (dir / name).string();
        std::vector<double> opens;
        std::vector<double> totals;
        for (int i = 0; i < 65; ++i) {
            const auto start = Clock::now();
            const StreamHandle stream = engine.open(path);
            const double opened = msSince(start);
            engine.play(0, stream);
            engine.render(512, block.data());
            const double total = msSince(start);
            if (!stream) {
                std::printf("%-24s cannot be opened\n", name);
                break;
            }
            if (i >= 5) {  // the first few warm the page cache and the codecs
                opens.push_back(opened);
                totals.push_back(total);
            }
            engine.stop(stream);
            engine.close(stream);
            engine.render(512);  // lets the mixer hand the stream back
            // Let the closed stream's threads wind down before the next open.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        if (!totals.empty())
            std::printf("%-24s %9.3f ms %9.3f ms %9.3f ms %9.3f ms\n", name, percentile(opens, 0.5),
                        percentile(totals, 0.5), percentile(totals, 0.99), percentile(totals, 1.0));
    }
}

void exactLength(const fs::path& dir)
{
    std::printf("\n(2) exact length of a 60-minute VBR MP3 without Xing header\n");
    const std::string path = (dir / "hour_vbr_noxing.mp3").string();

    AudioDecoder decoder;
    if (!decoder.open(path, 44100)) {
        std::printf("cannot open %s\n", path.c_str());
        return;
    }
    const std::int64_t estimate = decoder.estimatedLength();
    auto start = Clock::now();
    std::int64_t decoded = 0;
    const StereoFrame* frames = nullptr;
    for (std::size_t n; (n = decoder.decode(&frames)) > 0;)
        decoded += static_cast<std::int64_t>(n);
    const double decodeMs = msSince(start);

    std::vector<double> counts;
    std::int64_t counted = 0;
    for (int i = 0; i < 5; ++i) {
        start = Clock::now();
        counted = countFrames(path, 44100);
        counts.push_back(msSince(start));
    }

    // The same through the engine: open() returns at once, lengthMs() waits
    // for the count running beside the decoder.
    AudioEngine engine;
    engine.init(44100, 30, AudioOutputKind::Driven);
    start = Clock::now();
    const StreamHandle stream = engine.open(path);
    const double openMs = msSince(start);
    const int lengthMs = engine.lengthMs(stream);
    const double lengthReadyMs = msSince(start);

    std::printf("%-40s %14lld frames (%.1f s to decode)\n", "full decode", static_cast<long long>(decoded),
                decodeMs / 1000);
    std::printf("%-40s %14lld frames, error %+lld frames (%+.2f %%)\n", "container estimate",
                static_cast<long long>(estimate), static_cast<long long>(estimate - decoded),
                100.0 * static_cast<double>(estimate - decoded) / static_cast<double>(decoded));
    std::printf("%-40s %14lld frames, error %+lld frames\n", "packet count", static_cast<long long>(counted),
                static_cast<long long>(counted - decoded));
    std::printf("%-40s %11.1f ms median, %.1f ms max of 5\n", "packet count time", percentile(counts, 0.5),
                percentile(counts, 1.0));
    std::printf("%-40s %11.3f ms\n", "engine open()", openMs);
    std::printf("%-40s %11.1f ms (lengthMs = %d, decoded = %lld ms)\n", "engine open() until lengthMs()", lengthReadyMs,
                lengthMs, static_cast<long long>(decoded * 1000 / 44100));
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path dir = benchFolder(argc > 1 ? argv[1] : nullptr);
    std::printf("audio files in %s\n", dir.c_str());
    if (!makeJingles(dir) || !makeHourLong(dir))
        return 1;
    openToFirstFrame(dir);
    exactLength(dir);
    return 0;
}
