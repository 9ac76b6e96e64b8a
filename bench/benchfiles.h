#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace tafelton::bench {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start);
// The value at fraction p (0..1) of the sorted values.
double percentile(std::vector<double> values, double p);

// Makes folder/name with a shell command in which OUT stands for the file
// to write, unless the file is there already. False, with a message, when
// the command fails.
bool makeFile(const std::filesystem::path& folder, const std::string& name, const std::string& command);

// The start of an ffmpeg command line that writes quietly.
inline const char* const kFfmpeg = "ffmpeg -nostdin -hide_banner -loglevel error -y ";

// The process's resident memory now and at its peak, in MB.
double residentMb();
double peakResidentMb();

// "load a b c" from /proc/loadavg, for every printed table.
std::string loadAverage();

}  // namespace tafelton::bench
