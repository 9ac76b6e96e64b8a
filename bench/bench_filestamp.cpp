// What a press pays to make sure a prepared file is still the file it was:
// the stamp alone (one stat) against the stamp and the first 4 KB from one
// open, on the jingles of every format, quiet and with two busy threads per
// core. Prints a table; not part of the test run.
//
//   bench_filestamp [folder]

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/decode/filestamp.h"
#include "benchsupport.h"

using namespace tafelton;
using namespace tafelton::bench;

namespace {

constexpr int kRounds = 2000;

// Microseconds per check, one sample per call.
template <typename Check>
std::vector<double> measure(const std::vector<std::string>& paths, Check check)
{
    std::vector<double> us;
    us.reserve(paths.size() * kRounds);
    for (int round = 0; round < kRounds; ++round) {
        for (const std::string& path : paths) {
            const auto start = Clock::now();
            check(path);
            us.push_back(msSince(start) * 1000.0);
        }
    }
    return us;
}

void row(const char* what, const char* load, const std::vector<double>& us)
{
    std::printf("| %-26s | %-6s | %8.2f | %8.2f | %8.2f | %8.1f |\n", what, load, percentile(us, 0.5),
                percentile(us, 0.9), percentile(us, 0.99), *std::max_element(us.begin(), us.end()));
}

}  // namespace

int main(int argc, char** argv)
{
    const auto folder = benchFolder(argc > 1 ? argv[1] : nullptr);
    if (!makeJingles(folder))
        return 1;
    std::vector<std::string> paths;
    for (const std::string& name : kJingles)
        paths.push_back((folder / name).string());

    std::printf("Checking a prepared file at the press, %d rounds over %zu files (page cache warm)\n", kRounds,
                paths.size());
    std::printf("%s\n\n", uptimeLine().c_str());
    std::printf("| check                      | load   |  p50 us  |  p90 us  |  p99 us  |  max us  |\n");
    std::printf("|---|---|---|---|---|---|\n");
    FileStart start;
    const auto stampOnly = [](const std::string& path) { (void)stampOf(path); };
    const auto stampAndStart = [&start](const std::string& path) { (void)sampleFile(path, start); };
    for (const bool loaded : {false, true}) {
        std::unique_ptr<Stress> stress;
        if (loaded)
            stress = std::make_unique<Stress>(2 * static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
        const char* load = loaded ? "busy" : "quiet";
        row("stamp (stat)", load, measure(paths, stampOnly));
        row("stamp and first 4 KB", load, measure(paths, stampAndStart));
    }
    std::printf("\n%s\n", uptimeLine().c_str());
    return 0;
}
