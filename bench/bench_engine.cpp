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

#include "cartwall/audiodecoder.h"
#include "cartwall/audioengine.h"

namespace fs = std::filesystem;
using namespace tafelton;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}

bool run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

// Makes name in folder with the given shell command unless it is there.
bool make(const fs::path& folder, const std::string& name, const std::string& command)
{
    const fs::path target = folder / name;
    if (fs::exists(target) && fs::file_size(target) > 0)
        return true;
    std::printf("  making %s ...\n", name.c_str());
    std::fflush(stdout);
    const fs::path partial = folder / (name + ".part");
    std::string cmd = command;
    for (std::size_t at = cmd.find("OUT"); at != std::string::npos; at = cmd.find("OUT", at))
        cmd.replace(at, 3, "'" + partial.string() + "'");
    if (!run(cmd)) {
        std::fprintf(stderr, "could not make %s\n", name.c_str());
        return false;
    }
    fs::rename(partial, target);
    return true;
}

const char* kFf = "ffmpeg -nostdin -hide_banner -loglevel error -y ";
// Music-like material for 30 s: a tone that wanders, under a little noise,
// so that a VBR encoder really varies its bit rate.
const char* kJingle = "-f lavfi -i \"aevalsrc=0.3*sin(2*PI*(300+200*sin(t/3))*t)+0.05*(random(0)-0.5)"
                      "|0.3*sin(2*PI*(450+150*sin(t/5))*t)+0.05*(random(1)-0.5):s=44100:d=30\" ";

bool makeFiles(const fs::path& dir)
{
    fs::create_directories(dir);
    const std::string ff = kFf;
    const std::string src = "'" + (dir / "jingle.wav").string() + "'";
    bool ok = make(dir, "jingle.wav", ff + kJingle + "-c:a pcm_s16le -f wav OUT");
    ok = ok && make(dir, "jingle_cbr.mp3", ff + "-i " + src + " -c:a libmp3lame -b:a 192k -f mp3 OUT");
    ok = ok && make(dir, "jingle_vbr_noxing.mp3", "lame --quiet -V 2 -t " + src + " OUT");
    ok = ok && make(dir, "jingle.flac", ff + "-i " + src + " -c:a flac -f flac OUT");
    ok = ok && make(dir, "jingle.ogg", ff + "-i " + src + " -c:a libvorbis -q:a 5 -f ogg OUT");
    ok = ok && make(dir, "jingle.opus", ff + "-i " + src + " -c:a libopus -b:a 128k -f ogg OUT");
    ok = ok && make(dir, "jingle.m4a", ff + "-i " + src + " -c:a aac -b:a 192k -f ipod OUT");
    // An hour of VBR MP3 without a Xing header: its container length is a
    // guess from the first frames' bit rate.
    ok = ok && make(dir, "hour_vbr_noxing.mp3",
                    ff + "-f lavfi -i \"aevalsrc=0.3*sin(2*PI*(300+250*sin(t/11))*t)*(0.6+0.4*sin(t/37))"
                         "+0.08*(random(0)-0.5)*(1+sin(t/5)):s=44100:d=3600\" -ac 2 -f wav - | lame --quiet -V 4 -t - OUT");
    return ok;
}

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
        counted = AudioDecoder::countFrames(path, 44100);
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
    std::printf("%-40s %11.1f ms (lengthMs = %d, decoded = %lld ms)\n", "engine open() until lengthMs()",
                lengthReadyMs, lengthMs, static_cast<long long>(decoded * 1000 / 44100));
}

long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// CPU seconds per thread name, from /proc, to show where the time goes.
std::map<std::string, double> cpuByThread()
{
    std::map<std::string, double> result;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream commFile(task.path() / "comm");
        std::string comm;
        std::getline(commFile, comm);
        std::ifstream statFile(task.path() / "stat");
        std::string stat;
        std::getline(statFile, stat);
        // Fields after the parenthesised name: state is 3rd, utime 14th, stime 15th.
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 2));
        std::string field;
        double utime = 0;
        double stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14)
                utime = std::stod(field);
            if (i == 15)
                stime = std::stod(field);
        }
        result[comm] += (utime + stime) / tick;
    }
    return result;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void thirtyStreams(const fs::path& dir)
{
    constexpr int seconds = 20;
    std::printf("\n(3) 30 MP3 streams at once on the real-time null output, %d s\n", seconds);
    const long before = residentKb();
    AudioEngine engine;
    engine.init(44100, 30, AudioOutputKind::RealTimeNull);
    std::vector<StreamHandle> streams;
    for (int channel = 0; channel < 30; ++channel) {
        const char* name = channel % 2 ? "jingle_cbr.mp3" : "jingle_vbr_noxing.mp3";
        const StreamHandle stream = engine.open((dir / name).string());
        engine.setLoopCount(stream, -1);
        streams.push_back(stream);
    }
    for (int channel = 0; channel < 30; ++channel)
        engine.play(channel, streams[static_cast<std::size_t>(channel)]);
    std::this_thread::sleep_for(std::chrono::seconds(1));  // past the first fill of every ring
    const double cpuStart = cpuSeconds();
    const auto threadsStart = cpuByThread();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu = cpuSeconds() - cpuStart;
    auto threads = cpuByThread();
    const double wall = msSince(start) / 1000;
    const long during = residentKb();
    int position = engine.positionMs(streams[0]);
    std::printf("%-40s %11.2f %% of one core (%.3f s CPU in %.2f s)\n", "CPU per second of audio", 100 * cpu / wall,
                cpu, wall);
    std::printf("%-40s %11.1f MB (%.1f MB before the engine)\n", "resident memory", static_cast<double>(during) / 1024,
                static_cast<double>(before) / 1024);
    std::printf("%-40s %11d ms\n", "position of stream 1 (looping 30 s)", position);
    for (auto& [name, seconds] : threads) {
        const auto it = threadsStart.find(name);
        const double used = seconds - (it == threadsStart.end() ? 0 : it->second);
        if (used > 0)
            std::printf("  %-38s %11.2f %% of one core\n", ("thread " + name).c_str(), 100 * used / wall);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const char* tmp = std::getenv("TMPDIR");
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(tmp ? tmp : "/tmp") / "tafelton-bench";
    std::printf("audio files in %s\n", dir.c_str());
    if (!makeFiles(dir))
        return 1;
    openToFirstFrame(dir);
    exactLength(dir);
    thirtyStreams(dir);
    return 0;
}
