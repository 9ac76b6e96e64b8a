// The mixer's cost for one 512-frame step with thirty voices, playing,
// fading out over a long ramp (Stop all, fade-out on stop), or with their
// loudness gains ramping all the time (even loudness switched on air, at
// its worst). Prints a table; not part of the test run.
//
//   bench_fade

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "audio/engine/mixer.h"
#include "benchsupport.h"

using namespace tafelton;
using namespace tafelton::bench;

namespace {

constexpr int kVoices = 30;
constexpr int kRounds = 20;
constexpr int kSteps = 400;  // 4.6 s: within a 5 s fade

// Nanoseconds per mix step over every round.
std::vector<double> measure(int fadeFrames, bool gainsRamping)
{
    std::vector<double> steps;
    const std::vector<StereoFrame> fill(Mixer::kChunk, StereoFrame{0.01f, -0.01f});
    std::vector<float> out(2 * Mixer::kChunk);
    for (int round = 0; round < kRounds; ++round) {
        Mixer mixer(44100);
        std::vector<std::unique_ptr<StreamFeed>> feeds;
        for (int v = 0; v < kVoices; ++v) {
            feeds.push_back(std::make_unique<StreamFeed>(static_cast<StreamHandle>(v + 1), 4096));
            mixer.post(feeds.back().get(), v);  // length unknown: plays until stopped
        }
        for (int step = 0; step < kSteps; ++step) {
            for (auto& feed : feeds)
                feed->ring.write(fill.data(), std::min(fill.size(), feed->ring.writable()));
            // A new gain every 5 steps: each ramp (50 ms) lasts a little
            // longer than that, so that every step ramps.
            if (gainsRamping && step % 5 == 0)
                for (auto& feed : feeds)
                    feed->loudnessGain.store(step % 10 == 0 ? 0.5f : 1.5f);
            if (step == 1 && fadeFrames > 0) {
                for (auto& feed : feeds) {
                    feed->stopFadeFrames.store(fadeFrames);
                    feed->stopped.store(true);
                }
            }
            const auto start = Clock::now();
            mixer.process(out.data(), Mixer::kChunk);
            if (step > 1)
                steps.push_back(msSince(start) * 1e6);
        }
    }
    return steps;
}

}  // namespace

int main()
{
    std::printf("one mix step of %zu frames, %d voices, %d rounds of %d steps, %s\n", Mixer::kChunk, kVoices, kRounds,
                kSteps - 2, uptimeLine().c_str());
    std::printf("%-28s %10s %10s %10s\n", "voices", "median ns", "p99 ns", "max ns");
    struct Case {
        const char* name;
        int fade;
        bool ramping;
    };
    for (const Case& c : {Case{"playing", 0, false}, Case{"fading out over 5 s", 220500, false},
                          Case{"loudness gains ramping", 0, true}}) {
        const char* name = c.name;
        std::vector<double> steps = measure(c.fade, c.ramping);
        std::printf("%-28s %10.0f %10.0f %10.0f\n", name, percentile(steps, 0.5), percentile(steps, 0.99),
                    percentile(steps, 1.0));
    }
    return 0;
}
