/*
 * Gives the benches their timing arithmetic, their audio files and figures on the process and the
 * machine. Audio is made on demand through makeFile, so a later run with the same folder reuses
 * what an earlier one left. The CPU figures are running totals, so the cost of one stretch is the
 * difference between a reading before and one after it. Stress adds background load for as long as
 * the object lives.
 */
#include "benchsupport.h"

#include <sys/resource.h>
#include <unistd.h>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace tafelton::bench {

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Adding 0.5 before the cast rounds to the nearest index. With 5 values, p = 0.9 gives 3.6 +
    // 0.5 = 4.1, so index 4, the largest; p = 0.5 gives 2.5, so index 2, the median. p is a
    // fraction from 0 to 1, not a percentage.
    const auto rank = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}

fs::path benchFolder(const char* given, const char* name)
{
    if (given)
        return given;
    const char* tmp = std::getenv("TMPDIR");
    return fs::path(tmp ? tmp : "/tmp") / name;
}

bool makeFile(const fs::path& folder, const std::string& name, const std::string& command)
{
    const fs::path target = folder / name;
    std::error_code ec;
    // An empty file counts as missing and is made again.
    if (fs::exists(target, ec) && fs::file_size(target, ec) > 0)
        return true;
    fs::create_directories(folder, ec);
    std::printf("  making %s ...\n", name.c_str());
    std::fflush(stdout);
    const fs::path partial = folder / (name + ".part");
    std::string cmd = command;
    for (std::size_t at = cmd.find("OUT"); at != std::string::npos; at = cmd.find("OUT", at))
        cmd.replace(at, 3, "'" + partial.string() + "'");
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "could not make %s\n", name.c_str());
        return false;
    }
    // Renaming last keeps a half-written file from passing the check above on the next run. It
    // also sets ec afresh, so the result does not depend on earlier errors.
    fs::rename(partial, target, ec);
    return !ec;
}

namespace {

// Music-like material for 30 s: a tone that wanders, under a little noise,
// so that a VBR encoder really varies its bit rate.
const char* kJingle = "-f lavfi -i \"aevalsrc=0.3*sin(2*PI*(300+200*sin(t/3))*t)+0.05*(random(0)-0.5)"
                      "|0.3*sin(2*PI*(450+150*sin(t/5))*t)+0.05*(random(1)-0.5):s=44100:d=30\" ";

}  // namespace

// The names must match those in makeJingles, which does not read this list.
const std::vector<std::string> kJingles = {
    "jingle.wav", "jingle_cbr.mp3", "jingle_vbr_noxing.mp3", "jingle.flac", "jingle.ogg", "jingle.opus", "jingle.m4a"};

bool makeJingles(const fs::path& dir)
{
    const std::string ff = kFfmpeg;
    const std::string src = "'" + (dir / "jingle.wav").string() + "'";
    // The WAV comes first because the other formats are encoded from it; after a failure the
    // remaining steps are skipped. The format is named with -f since the output path ends in
    // .part, which tells ffmpeg nothing.
    bool ok = makeFile(dir, "jingle.wav", ff + kJingle + "-c:a pcm_s16le -f wav OUT");
    ok = ok && makeFile(dir, "jingle_cbr.mp3", ff + "-i " + src + " -c:a libmp3lame -b:a 192k -f mp3 OUT");
    // The -t switch makes lame leave out the Xing header.
    ok = ok && makeFile(dir, "jingle_vbr_noxing.mp3", "lame --quiet -V 2 -t " + src + " OUT");
    ok = ok && makeFile(dir, "jingle.flac", ff + "-i " + src + " -c:a flac -f flac OUT");
    ok = ok && makeFile(dir, "jingle.ogg", ff + "-i " + src + " -c:a libvorbis -q:a 5 -f ogg OUT");
    ok = ok && makeFile(dir, "jingle.opus", ff + "-i " + src + " -c:a libopus -b:a 128k -f ogg OUT");
    ok = ok && makeFile(dir, "jingle.m4a", ff + "-i " + src + " -c:a aac -b:a 192k -f ipod OUT");
    return ok;
}

bool makeHourLong(const fs::path& dir)
{
    // The sound is piped into lame because an hour of 16-bit stereo at 44100 Hz would take about
    // 635 MB as a WAV file.
    const std::string ff = kFfmpeg;
    // An hour of VBR MP3 without a Xing header: its container length is a
    // guess from the first frames' bit rate.
    return makeFile(
        dir, "hour_vbr_noxing.mp3",
        ff
            + "-f lavfi -i \"aevalsrc=0.3*sin(2*PI*(300+250*sin(t/11))*t)*(0.6+0.4*sin(t/37))"
              "+0.08*(random(0)-0.5)*(1+sin(t/5)):s=44100:d=3600\" -ac 2 -f wav - | lame --quiet -V 4 -t - OUT");
}

namespace {

// A "Field:   123 kB" line of /proc/self/status in kB, -1 when missing.
long statusKb(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + field.size(), nullptr, 10);
    }
    return -1;
}

}  // namespace

long residentKb()
{
    return statusKb("VmRSS:");
}

long peakResidentKb()
{
    return statusKb("VmHWM:");
}

// CPU seconds per thread name, from /proc, to show where the time goes.
std::map<std::string, double> cpuByThread()
{
    std::map<std::string, double> result;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    // Only threads alive now are listed, so the time of those that have ended is absent here,
    // though processCpuSeconds still counts it.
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
        // The name may itself contain parentheses, hence the search for the last one. Skipping it
        // and the space after it makes the state the first field read, which is why i starts at 3.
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
        // Threads that share a name are added together. At 100 ticks a second, 150 user and 50
        // system ticks add 2 seconds.
        result[comm] += (utime + stime) / tick;
    }
    return result;
}

std::string uptimeLine()
{
    std::string line;
    if (FILE* pipe = popen("uptime", "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            line += buffer;
        pclose(pipe);
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    return line;
}

double oneMinuteLoad()
{
    std::ifstream file("/proc/loadavg");
    double load = -1;
    file >> load;
    return load;
}

Stress::Stress(int threads)
{
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this, i] {
            pthread_setname_np(pthread_self(), "bench-stress");
            double x = 1.0 + i;
            // The flag is looked at once per 10000 rounds, so the thread spends its time
            // computing. x settles near 0.75 and cannot overflow however long this runs.
            while (!m_stop.load(std::memory_order_relaxed))
                for (int k = 0; k < 10000; ++k)
                    x = std::sqrt(x * x + 1.0) - 0.5;
            // Storing the result gives the loop a visible effect, so the compiler cannot drop the
            // arithmetic.
            m_sink.store(x);
        });
}

Stress::~Stress()
{
    // The flag must be set before the joins, which would otherwise wait forever.
    m_stop.store(true);
    for (auto& t : m_threads)
        t.join();
}

double processCpuSeconds()
{
    // This covers all threads of the process, those of Stress included.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace tafelton::bench
