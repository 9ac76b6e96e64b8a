// What measuring a file's loudness (EBU R128: integrated loudness and true
// peak) costs on one core, per format: seconds of audio measured per second
// of CPU, the decoding alone beside it, and the meter alone on audio decoded
// already; and the memory a measurement takes. Prints a table. Not part of
// the test run.
//
//   bench_loudness [FOLDER] [--hour]
//
// FOLDER holds the files; 30-s jingles in every format are made there with
// ffmpeg and lame when missing (default: $TMPDIR/tafelton-bench). --hour
// also measures an hour of VBR MP3 (made once, a minute to encode).

#include <malloc.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/decode/audiodecoder.h"
#include "audio/decode/loudnessmeter.h"
#include "benchsupport.h"

namespace fs = std::filesystem;
using namespace tafelton;
using namespace tafelton::bench;

namespace {

constexpr int kRate = 44100;
constexpr int kRuns = 5;

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Decodes the file once; the frames it yields, and what the meter read when
// one is given.
std::int64_t decodeOnce(const std::string& path, LoudnessMeter* meter)
{
    AudioDecoder decoder;
    if (!decoder.open(path, kRate))
        return -1;
    std::int64_t frames = 0;
    for (;;) {
        const StereoFrame* out = nullptr;
        const std::size_t n = decoder.decode(&out);
        if (n == 0)
            break;
        frames += static_cast<std::int64_t>(n);
        if (meter)
            meter->add(out, n);
    }
    return frames;
}

// The best of kRuns, in CPU seconds of this thread.
template <typename Work>
double bestCpu(Work&& work)
{
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        const double start = threadCpuSeconds();
        work();
        best = std::min(best, threadCpuSeconds() - start);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* folderArg = nullptr;
    bool hour = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hour") == 0)
            hour = true;
        else
            folderArg = argv[i];
    }
    const fs::path folder = benchFolder(folderArg);
    fs::create_directories(folder);
    if (!makeJingles(folder) || (hour && !makeHourLong(folder)))
        return 1;
    // One core: the figures are those of one preparing worker, whatever
    // else the machine does with the others.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof(one), &one);

    std::vector<std::string> files = kJingles;
    if (hour)
        files.push_back("hour_vbr_noxing.mp3");
    std::printf("Loudness measurement on one core (best of %d runs, CPU time of the measuring thread)\n", kRuns);
    std::printf("load: %s\n\n", uptimeLine().c_str());
    std::printf("%-22s %8s %12s %14s %12s %10s %13s\n", "file", "audio s", "decode x rt", "measure x rt", "meter x rt",
                "LUFS", "meter heap kB");
    for (const std::string& name : files) {
        const std::string path = (folder / name).string();
        const std::int64_t frames = decodeOnce(path, nullptr);
        if (frames <= 0) {
            std::printf("%-22s does not decode\n", name.c_str());
            continue;
        }
        const double audio = static_cast<double>(frames) / kRate;
        const double decode = bestCpu([&] { decodeOnce(path, nullptr); });
        Loudness result;
        std::size_t meterHeap = 0;
        const double measure = bestCpu([&] {
            const std::size_t before = mallinfo2().uordblks;
            LoudnessMeter meter(kRate);
            decodeOnce(path, &meter);
            meterHeap = mallinfo2().uordblks - before;
            result = meter.result();
        });
        // The meter alone, on the frames decoded already (as for a clip
        // decoded whole); only for files that fit in memory comfortably.
        double meterOnly = -1;
        if (audio < 600) {
            std::vector<StereoFrame> all;
            all.reserve(static_cast<std::size_t>(frames));
            AudioDecoder decoder;
            decoder.open(path, kRate);
            for (const StereoFrame* out = nullptr;;) {
                const std::size_t n = decoder.decode(&out);
                if (n == 0)
                    break;
                all.insert(all.end(), out, out + n);
            }
            meterOnly = bestCpu([&] { measureLoudness(all.data(), all.size(), kRate); });
        }
        std::printf("%-22s %8.1f %12.0f %14.0f %12s %10.2f %13.1f\n", name.c_str(), audio, audio / decode,
                    audio / measure, meterOnly > 0 ? std::to_string(static_cast<int>(audio / meterOnly)).c_str() : "-",
                    result.integratedLufs.value_or(-999), static_cast<double>(meterHeap) / 1024);
    }
    std::printf("\nx rt: seconds of audio per CPU second. measure = decode + meter, as a preparing worker runs it.\n");
    std::printf("meter heap kB: what the meter holds once it has read the whole file (it keeps no audio,\n");
    std::printf("one energy per 100-ms block); the decoder's own buffers come and go with it.\n");
    std::printf("peak RSS of the process: %ld kB\n", peakResidentKb());
    return 0;
}
