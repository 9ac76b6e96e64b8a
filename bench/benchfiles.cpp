/*
 * Makes test files with shell commands and reads the process's peak memory and the machine's load
 * from /proc. makeFile builds under a temporary name and renames at the end, while the /proc
 * readers fall back to zeros when there is nothing to read.
 */
#include "benchfiles.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tafelton::bench {

bool makeFile(const std::filesystem::path& folder, const std::string& name, const std::string& command)
{
    const std::filesystem::path target = folder / name;
    std::error_code ec;
    if (std::filesystem::exists(target, ec) && std::filesystem::file_size(target, ec) > 0)
        return true;
    std::filesystem::create_directories(folder, ec);
    std::printf("  making %s ...\n", name.c_str());
    std::fflush(stdout);
    const std::filesystem::path partial = folder / (name + ".part");
    std::string cmd = command;
    for (std::size_t at = cmd.find("OUT"); at != std::string::npos; at = cmd.find("OUT", at))
        cmd.replace(at, 3, "'" + partial.string() + "'");
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "could not make %s\n", name.c_str());
        return false;
    }
    // The final name appears only once the command has succeeded, so an interrupted run leaves a
    // .part file, which the check at the top does not take for a finished one.
    std::filesystem::rename(partial, target, ec);
    return !ec;
}

namespace {
double statusMb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            // Extraction skips the padding and stops before the unit: "VmHWM:   204800 kB" reads
            // as 204800 and is returned as 200.
            std::istringstream in(line.substr(std::string(field).size()));
            double kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
    }
    return 0;
}
}  // namespace

double peakResidentMb()
{
    return statusMb("VmHWM:");
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    double a = 0, b = 0, c = 0;
    in >> a >> b >> c;
    char text[64];
    std::snprintf(text, sizeof text, "load %.2f %.2f %.2f", a, b, c);
    return text;
}

}  // namespace tafelton::bench
