#include "benchfiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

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
    const auto rank = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}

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
            std::istringstream in(line.substr(std::string(field).size()));
            double kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
    }
    return 0;
}
}  // namespace

double residentMb()
{
    return statusMb("VmRSS:");
}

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
