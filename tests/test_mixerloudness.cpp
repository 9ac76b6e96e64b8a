// The mixer's loudness gain per voice: from a stream's first frame on,
// alike in the regular steps and in the frames a start or a stop rewrites
// into the output's queue, and ramped when it changes while the stream plays.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/engine/mixer.h"

namespace tafelton {
namespace {

constexpr int kRate = 44100;
constexpr int kRampFrames = kRate * Mixer::kLoudnessRampMs / 1000;

std::unique_ptr<StreamFeed> levelFeed(StreamHandle handle, float level, std::int64_t length, float gain)
{
    auto f = std::make_unique<StreamFeed>(handle, 16384);
    const std::vector<StereoFrame> frames(static_cast<std::size_t>(length), StereoFrame{level, -level});
    f->ring.write(frames.data(), frames.size());
    f->length.store(length);
    f->loudnessGain.store(gain);
    return f;
}

float* samples(std::vector<StereoFrame>& frames)
{
    return reinterpret_cast<float*>(frames.data());  // NOLINT: two floats per frame
}

// A press mixed into the queue and the same press taken by the next step
// sound alike: a gain applied only in one of them makes the first frames
// of a press louder (or softer) than the rest.
TEST(MixerLoudness, AnEarlyStartAndARegularStepApplyTheSameGain)
{
    for (const bool rewrite : {false, true}) {
        Mixer mixer{kRate};
        auto playing = levelFeed(1, 0.0f, 8000, 1.0f);
        ASSERT_TRUE(mixer.post(playing.get(), 0));
        std::vector<StereoFrame> queued(1000);
        mixer.process(samples(queued), queued.size());  // handed out, not heard yet

        auto pressed = levelFeed(2, 0.5f, 8000, 0.25f);
        ASSERT_TRUE(mixer.post(pressed.get(), 1));
        if (rewrite)
            ASSERT_TRUE(mixer.rewriteQueued(samples(queued), queued.size(), {0, -1}));
        else
            ASSERT_TRUE(mixer.startEarly(samples(queued), queued.size()));
        std::vector<StereoFrame> next(1000);
        mixer.process(samples(next), next.size());
        for (std::size_t i = 0; i < queued.size(); ++i) {
            ASSERT_FLOAT_EQ(queued[i].left, 0.125f) << (rewrite ? "rewrite " : "early ") << i;
            ASSERT_FLOAT_EQ(next[i].left, 0.125f) << (rewrite ? "rewrite " : "early ") << i;
        }
    }
}

// A gain changed on a playing stream (the switch, or a new target) moves
// in a straight line over the ramp, never in a step.
TEST(MixerLoudness, AChangeWhilePlayingRampsWithoutAStep)
{
    Mixer mixer{kRate};
    auto f = levelFeed(1, 0.5f, 12000, 1.0f);
    ASSERT_TRUE(mixer.post(f.get(), 0));
    std::vector<StereoFrame> out(1024);
    mixer.process(samples(out), out.size());
    f->loudnessGain.store(0.25f);
    std::vector<StereoFrame> changed(static_cast<std::size_t>(kRampFrames) + 2048);
    mixer.process(samples(changed), changed.size());
    EXPECT_FLOAT_EQ(changed[0].left, 0.5f);
    const float step = 0.5f * 0.75f / kRampFrames;
    for (std::size_t i = 1; i < changed.size(); ++i)
        ASSERT_LE(std::abs(changed[i].left - changed[i - 1].left), step * 1.01f) << i;
    EXPECT_FLOAT_EQ(changed.back().left, 0.125f);
    EXPECT_FLOAT_EQ(changed.back().right, -0.125f);
    // A gain no mixer should take is as recorded: never a blast.
    f->loudnessGain.store(std::nanf(""));
    mixer.process(samples(changed), changed.size());
    EXPECT_FLOAT_EQ(changed.back().left, 0.5f);
}

// A stop rewritten into the queue fades from the level the stream was
// queued at, its loudness gain in it, down to silence: no jump up to the
// stream's level as recorded, nothing left over at the fade's end.
TEST(MixerLoudness, AStopInTheQueueFadesFromTheLevelItWasQueuedAt)
{
    Mixer mixer{kRate};
    auto f = levelFeed(1, 0.5f, 12000, 1.0f);
    ASSERT_TRUE(mixer.post(f.get(), 0));
    std::vector<StereoFrame> queued(1024);
    mixer.process(samples(queued), queued.size());
    f->loudnessGain.store(0.5f);  // halfway down the ramp when the stop comes
    std::vector<StereoFrame> more(static_cast<std::size_t>(kRampFrames / 2));
    mixer.process(samples(more), more.size());
    queued.insert(queued.end(), more.begin(), more.end());
    const auto before = queued;

    f->stopped.store(true);
    const std::size_t from = 512;
    ASSERT_TRUE(mixer.rewriteQueued(samples(queued) + 2 * from, queued.size() - from, {0, -1}));
    const int declick = kRate * 5 / 1000;
    for (std::size_t i = 0; i < queued.size(); ++i) {
        const auto j = static_cast<int>(i) - static_cast<int>(from);
        const float fade = j < 0 ? 1.0f : j < declick ? static_cast<float>(declick - j - 1) / declick : 0.0f;
        ASSERT_NEAR(queued[i].left, before[i].left * fade, 1e-6) << i;
    }
}

}  // namespace
}  // namespace tafelton
