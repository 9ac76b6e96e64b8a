// The mixer's cost for one 512-frame step with thirty voices, playing,
// fading out over a long ramp (Stop all, fade-out on stop), with their
// loudness gains ramping all the time (even loudness switched on air, at
// its worst), or with talk-over holding the mix down or ramping it; and a
// press rewritten into a second of queued audio at full level, lowered and
// while talk-over ramps. Prints tables; not part of the test run.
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

enum class TalkOver { Off, Held, Ramping };

// Nanoseconds per mix step over every round.
std::vector<double> measure(int fadeFrames, TalkOver talkOver = TalkOver::Off, bool gainsRamping = false)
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
            if (talkOver == TalkOver::Held && step == 0)
                mixer.setTalkOver(0.25f, 10);
            // The longest ramp (2 s, 172 steps), turned back before its end:
            // every step mixed has a ramp under way.
            if (talkOver == TalkOver::Ramping && step % 100 == 0)
                mixer.setTalkOver(step % 200 == 0 ? 0.25f : 1.0f, 2000);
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

// Nanoseconds for one rewrite of a second of queued audio (44100 frames)
// in which one press starts beside thirty playing voices.
std::vector<double> measureRewrite(TalkOver talkOver)
{
    constexpr std::size_t kQueue = 44100;
    std::vector<double> rewrites;
    const std::vector<StereoFrame> fill(kQueue, StereoFrame{0.01f, -0.01f});
    std::vector<float> queued(2 * kQueue);
    for (int round = 0; round < kRounds; ++round) {
        Mixer mixer(44100);
        std::vector<std::unique_ptr<StreamFeed>> feeds;
        for (int v = 0; v < kVoices; ++v) {
            feeds.push_back(std::make_unique<StreamFeed>(static_cast<StreamHandle>(v + 1), 2 * kQueue));
            feeds.back()->ring.write(fill.data(), fill.size());
            mixer.post(feeds.back().get(), v);
        }
        if (talkOver != TalkOver::Off)
            mixer.setTalkOver(0.25f, talkOver == TalkOver::Held ? 10 : 2000);
        for (std::size_t done = 0; done < kQueue; done += Mixer::kChunk)
            mixer.process(queued.data() + 2 * done, std::min(Mixer::kChunk, kQueue - done));
        auto pressed = std::make_unique<StreamFeed>(100, 2 * kQueue);
        pressed->ring.write(fill.data(), fill.size());
        mixer.post(pressed.get(), kVoices);
        const auto start = Clock::now();
        mixer.rewriteQueued(queued.data(), kQueue, {0, -1});
        rewrites.push_back(msSince(start) * 1e6);
    }
    return rewrites;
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
        TalkOver talkOver;
        bool ramping;
    };
    for (const Case& c :
         {Case{"playing", 0, TalkOver::Off, false}, Case{"fading out over 5 s", 220500, TalkOver::Off, false},
          Case{"loudness gains ramping", 0, TalkOver::Off, true},
          Case{"playing, talk-over held", 0, TalkOver::Held, false},
          Case{"playing, talk-over ramping", 0, TalkOver::Ramping, false}}) {
        std::vector<double> steps = measure(c.fade, c.talkOver, c.ramping);
        std::printf("%-28s %10.0f %10.0f %10.0f\n", c.name, percentile(steps, 0.5), percentile(steps, 0.99),
                    percentile(steps, 1.0));
    }
    std::printf("\na press rewritten into 1 s of queued audio beside %d voices, %d rounds\n", kVoices, kRounds);
    std::printf("%-28s %10s %10s %10s\n", "talk-over", "median ns", "p99 ns", "max ns");
    for (const auto& [name, talkOver] : {std::pair{"off", TalkOver::Off}, std::pair{"held down", TalkOver::Held},
                                         std::pair{"ramping over the queue", TalkOver::Ramping}}) {
        std::vector<double> rewrites = measureRewrite(talkOver);
        std::printf("%-28s %10.0f %10.0f %10.0f\n", name, percentile(rewrites, 0.5), percentile(rewrites, 0.99),
                    percentile(rewrites, 1.0));
    }
    return 0;
}
