#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace tafelton::bench {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start);
double percentile(std::vector<double> values, double p);

// Makes folder/name with a shell command in which OUT stands for the file
// to write, unless the file is there already. False, with a message, when
// the command fails.
bool makeFile(const std::filesystem::path& folder, const std::string& name, const std::string& command);

// The start of an ffmpeg command line that writes quietly.
inline const char* const kFfmpeg = "ffmpeg -nostdin -hide_banner -loglevel error -y ";

// 30 s of music-like material in every format the wall is used with:
// jingle.wav, jingle_cbr.mp3, jingle_vbr_noxing.mp3, jingle.flac,
// jingle.ogg, jingle.opus, jingle.m4a. Made with ffmpeg and lame when
// missing; false when a tool failed.
bool makeJingles(const std::filesystem::path& folder);
extern const std::vector<std::string> kJingles;
// An hour of VBR MP3 without a Xing header (hour_vbr_noxing.mp3); takes a
// minute to encode, so it is kept between runs.
bool makeHourLong(const std::filesystem::path& folder);

// The folder for a bench's files: the argument when given, else
// $TMPDIR/<name>.
std::filesystem::path benchFolder(const char* given, const char* name = "tafelton-bench");

// CPU seconds used so far per thread name of this process.
std::map<std::string, double> cpuByThread();
// CPU seconds used so far by the whole process.
double processCpuSeconds();
// Resident memory of this process in kB, -1 when unknown.
long residentKb();
// Resident memory of this process at its peak in kB, -1 when unknown.
long peakResidentKb();

// What `uptime` says, without the line end: the load as every printed
// figure states it.
std::string uptimeLine();
// The 1-minute load average, for a table column; -1 when unknown.
double oneMinuteLoad();

// Busy threads at normal priority, as other programs on a studio PC would
// be, from construction to destruction. Their threads are named
// "bench-stress" so that CPU figures can leave them out.
class Stress {
public:
    explicit Stress(int threads);
    ~Stress();
    Stress(const Stress&) = delete;
    Stress& operator=(const Stress&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_sink{0};
    std::vector<std::thread> m_threads;
};

}  // namespace tafelton::bench
