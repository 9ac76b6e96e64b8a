#pragma once

#include "benchsupport.h"

#include <filesystem>
#include <string>

namespace tafelton::bench {

// Makes folder/name with a shell command in which OUT stands for the file
// to write, unless the file is there already. False, with a message, when
// the command fails.
bool makeFile(const std::filesystem::path& folder, const std::string& name, const std::string& command);

// The start of an ffmpeg command line that writes quietly.
inline const char* const kFfmpeg = "ffmpeg -nostdin -hide_banner -loglevel error -y ";

// The process's resident memory at its peak, in MB.
double peakResidentMb();

// "load a b c" from /proc/loadavg, for every printed table.
std::string loadAverage();

}  // namespace tafelton::bench
