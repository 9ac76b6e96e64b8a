// The mixer on feeds filled by hand: no decoder, no thread, no clock.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/engine/mixer.h"

namespace tafelton {
namespace {

constexpr int kRate = 44100;

// A feed of a constant level that plays `length` frames once, with
// `available` of them decoded so far.
std::unique_ptr<StreamFeed> feed(StreamHandle handle, float level, std::int64_t length, std::size_t available)
{
    auto f = std::make_unique<StreamFeed>(handle, 4096);
    const std::vector<StereoFrame> frames(available, StereoFrame{level, -level});
    f->ring.write(frames.data(), frames.size());
    f->length.store(length);
    return f;
}

class MixerTest : public ::testing::Test {
protected:
    Mixer mixer{kRate};

    std::vector<StereoFrame> mix(std::size_t frames)
    {
        std::vector<StereoFrame> out(frames, StereoFrame{9, 9});  // mixing must overwrite
        mixer.process(reinterpret_cast<float*>(out.data()), frames);
        return out;
    }

    std::vector<StreamHandle> ends()
    {
        std::vector<StreamHandle> all;
        for (StreamHandle h = 0; mixer.popEnded(h);)
            all.push_back(h);
        return all;
    }
};

TEST_F(MixerTest, SumsChannelsAndClipsAtFullScale)
{
    auto a = feed(1, 0.25f, 4000, 4000);
    auto b = feed(2, 0.5f, 4000, 4000);
    auto c = feed(3, 0.5f, 4000, 4000);
    ASSERT_TRUE(mixer.post(a.get(), 0));
    ASSERT_TRUE(mixer.post(b.get(), 1));
    auto out = mix(1000);
    for (const StereoFrame& f : out)
        ASSERT_TRUE(f.left == 0.75f && f.right == -0.75f);
    ASSERT_TRUE(mixer.post(c.get(), 2));
    out = mix(1000);
    for (const StereoFrame& f : out)
        ASSERT_TRUE(f.left == 1.0f && f.right == -1.0f);
    EXPECT_EQ(a->consumed.load(), 2000);
    EXPECT_EQ(mixer.starvations(), 0u);
}

TEST_F(MixerTest, AStreamThatEndsIsReportedOnceAndLetGo)
{
    auto f = feed(7, 0.5f, 300, 300);
    ASSERT_TRUE(mixer.post(f.get(), 0));
    const auto out = mix(1024);
    EXPECT_EQ(out[299].left, 0.5f);
    EXPECT_EQ(out[300].left, 0.0f);
    EXPECT_EQ(ends(), std::vector<StreamHandle>{7});
    EXPECT_TRUE(f->mixerDone.load());
    EXPECT_EQ(mixer.voiceCount(), 0);
    mix(1024);
    EXPECT_TRUE(ends().empty());
    EXPECT_EQ(mixer.starvations(), 0u);  // an end is not a gap
}

TEST_F(MixerTest, ARingThatRunsDryBeforeTheEndCountsAsStarvation)
{
    auto f = feed(1, 0.5f, 3000, 700);
    ASSERT_TRUE(mixer.post(f.get(), 0));
    const auto out = mix(512);  // one step, all there
    EXPECT_EQ(mixer.starvations(), 0u);
    const auto more = mix(512);  // 188 frames, then a gap
    EXPECT_EQ(more[187].left, 0.5f);
    EXPECT_EQ(more[188].left, 0.0f);
    EXPECT_EQ(mixer.starvations(), 1u);
    mix(512);
    EXPECT_EQ(mixer.starvations(), 2u);
    EXPECT_TRUE(ends().empty());
    mixer.resetStarvations();
    EXPECT_EQ(mixer.starvations(), 0u);
    (void)out;
}

TEST_F(MixerTest, StopFadesOutWithoutAnEndNotice)
{
    auto f = feed(1, 0.5f, 4000, 4000);
    ASSERT_TRUE(mixer.post(f.get(), 0));
    mix(512);
    f->stopped.store(true);
    const auto out = mix(512);
    EXPECT_GT(out[0].left, 0.45f);
    EXPECT_LT(out[200].left, 0.05f);  // 5 ms = 220 frames
    EXPECT_EQ(out[300].left, 0.0f);
    EXPECT_TRUE(f->mixerDone.load());
    EXPECT_TRUE(ends().empty());
}

// A stop that asks for a fade: a straight line from full level to silence
// over exactly the frames asked for, starting at the next step, with the
// stream let go of right at its end and no end notice. 0 asks for the
// de-click (5 ms: 220 frames).
TEST_F(MixerTest, AStopWithAFadeRampsStraightToSilenceExactlyWhereAsked)
{
    for (const int asked : {0, 1000, 3000}) {
        SCOPED_TRACE(asked);
        const int length = asked > 0 ? asked : 220;
        auto f = feed(1, 0.5f, 4096, 4096);
        ASSERT_TRUE(mixer.post(f.get(), 0));
        mix(100);
        f->stopFadeFrames.store(asked);
        f->stopped.store(true);
        const auto out = mix(3500);
        for (int k = 0; k < length; ++k) {
            const float gain = 1.0f - static_cast<float>(k + 1) / static_cast<float>(length);
            ASSERT_NEAR(out[static_cast<std::size_t>(k)].left, 0.5f * gain, 1e-5f) << "frame " << k;
            ASSERT_NEAR(out[static_cast<std::size_t>(k)].right, -0.5f * gain, 1e-5f) << "frame " << k;
        }
        EXPECT_GT(out[static_cast<std::size_t>(length - 2)].left, 0.0f);
        for (std::size_t k = static_cast<std::size_t>(length - 1); k < out.size(); ++k)
            ASSERT_EQ(out[k].left, 0.0f) << "frame " << k;
        EXPECT_TRUE(f->mixerDone.load());
        EXPECT_EQ(f->consumed.load(), 100 + length);
        EXPECT_EQ(mixer.voiceCount(), 0);
        EXPECT_TRUE(ends().empty());
    }
}

// A long fade asked to be shorter (a second "stop all") goes on from the
// gain it reached, over the de-click, without a step; asking for a longer
// one changes nothing.
TEST_F(MixerTest, ALongFadeCutShortGoesOnFromWhereItStood)
{
    auto f = feed(1, 0.5f, 4096, 4096);
    ASSERT_TRUE(mixer.post(f.get(), 0));
    mix(64);
    f->stopFadeFrames.store(3000);
    f->stopped.store(true);
    auto out = mix(1000);
    f->stopFadeFrames.store(6000);  // longer: ignored
    out = mix(500);
    const float reached = 0.5f * (1.0f - 1500.0f / 3000.0f);
    EXPECT_NEAR(out.back().left, reached, 1e-5f);
    f->stopFadeFrames.store(0);
    out = mix(512);
    for (int k = 0; k < 220; ++k)
        ASSERT_NEAR(out[static_cast<std::size_t>(k)].left, reached * (1.0f - (k + 1) / 220.0f), 1e-5f) << k;
    EXPECT_EQ(out[219].left, 0.0f);
    EXPECT_TRUE(f->mixerDone.load());
}

TEST_F(MixerTest, ALostStreamFallsSilentAtOnceAndIsLetGo)
{
    auto f = feed(1, 0.5f, 4000, 4000);
    ASSERT_TRUE(mixer.post(f.get(), 0));
    mix(512);
    f->lost.store(true);
    const auto out = mix(512);
    for (const StereoFrame& s : out)
        ASSERT_EQ(s.left, 0.0f);
    EXPECT_TRUE(f->mixerDone.load());
    EXPECT_TRUE(ends().empty());
    EXPECT_EQ(mixer.starvations(), 0u);
}

TEST_F(MixerTest, AStartForAStreamStoppedOrLostMeanwhileIsDropped)
{
    auto stopped = feed(1, 0.5f, 4000, 4000);
    auto lost = feed(2, 0.5f, 4000, 4000);
    ASSERT_TRUE(mixer.post(stopped.get(), 0));
    ASSERT_TRUE(mixer.post(lost.get(), 1));
    stopped->stopped.store(true);
    lost->lost.store(true);
    const auto out = mix(512);
    EXPECT_EQ(out[0].left, 0.0f);
    EXPECT_TRUE(stopped->mixerDone.load());
    EXPECT_TRUE(lost->mixerDone.load());
    EXPECT_EQ(mixer.voiceCount(), 0);
}

TEST_F(MixerTest, AnEarlyStartMixesOnlyTheNewStreamIntoQueuedAudioAndGoesOnFromThere)
{
    auto playing = feed(1, 0.25f, 4000, 4000);
    ASSERT_TRUE(mixer.post(playing.get(), 0));
    auto queued = mix(700);  // handed out, not heard yet
    EXPECT_FALSE(mixer.startEarly(reinterpret_cast<float*>(queued.data()), queued.size()));  // nothing new

    // A ramp, so that the frames show where the new stream stands.
    auto pressed = std::make_unique<StreamFeed>(2, 4096);
    std::vector<StereoFrame> ramp(2000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = {static_cast<float>(i) / 4000, 0.0f};
    pressed->ring.write(ramp.data(), ramp.size());
    pressed->length.store(2000);
    ASSERT_TRUE(mixer.post(pressed.get(), 1));
    ASSERT_TRUE(mixer.startEarly(reinterpret_cast<float*>(queued.data()), queued.size()));
    for (std::size_t i = 0; i < queued.size(); ++i)
        ASSERT_FLOAT_EQ(queued[i].left, 0.25f + static_cast<float>(i) / 4000) << i;
    EXPECT_EQ(playing->consumed.load(), 700);  // the stream already queued is not taken twice
    EXPECT_EQ(pressed->consumed.load(), 700);

    const auto next = mix(10);
    EXPECT_FLOAT_EQ(next[0].left, 0.25f + 700.0f / 4000);
    EXPECT_EQ(mixer.starvations(), 0u);
}

TEST_F(MixerTest, AnEarlyStartWhoseDecoderIsBehindStartsLaterRatherThanWithAGap)
{
    auto queuedFeed = feed(1, 0.0f, 4000, 4000);  // silence already queued
    ASSERT_TRUE(mixer.post(queuedFeed.get(), 0));
    auto queued = mix(1000);
    auto pressed = feed(2, 0.5f, 4000, 300);  // only 300 frames decoded so far
    ASSERT_TRUE(mixer.post(pressed.get(), 1));
    ASSERT_TRUE(mixer.startEarly(reinterpret_cast<float*>(queued.data()), queued.size()));
    EXPECT_EQ(queued[699].left, 0.0f);
    EXPECT_EQ(queued[700].left, 0.5f);
    EXPECT_EQ(queued[999].left, 0.5f);
    EXPECT_EQ(mixer.starvations(), 0u);
}

// A prepared stream: its head, then its ring, as one run of frames, in an
// ordinary step and in an early start alike.
TEST_F(MixerTest, AHeadPlaysBeforeTheRingWithoutAGap)
{
    for (const bool early : {false, true}) {
        auto head = std::make_shared<DecodedHead>(700, StereoFrame{0.25f, 0.0f});
        auto f = std::make_unique<StreamFeed>(3, 4096, head);
        f->length.store(1700);
        EXPECT_EQ(f->available(), 700u);
        ASSERT_TRUE(mixer.post(f.get(), 0));
        std::vector<StereoFrame> out(600, StereoFrame{0, 0});
        if (early)
            ASSERT_TRUE(mixer.startEarly(reinterpret_cast<float*>(out.data()), out.size()));
        else
            out = mix(600);
        // Only now does the decoder catch up behind the head.
        const std::vector<StereoFrame> rest(1000, StereoFrame{0.5f, 0.0f});
        f->ring.write(rest.data(), rest.size());
        const auto more = mix(1448);
        out.insert(out.end(), more.begin(), more.end());
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i].left, i < 700 ? 0.25f : i < 1700 ? 0.5f : 0.0f) << (early ? "early, " : "") << i;
        EXPECT_EQ(f->consumed.load(), 1700);
        EXPECT_EQ(ends(), std::vector<StreamHandle>{3});
    }
    EXPECT_EQ(mixer.starvations(), 0u);
}

TEST_F(MixerTest, AFullQueueRefusesAStartInsteadOfLosingIt)
{
    std::vector<std::unique_ptr<StreamFeed>> feeds;
    int accepted = 0;
    for (StreamHandle h = 1; h <= 5000; ++h) {
        feeds.push_back(feed(h, 0.0f, 10, 10));
        if (!mixer.post(feeds.back().get(), 0))
            break;
        ++accepted;
    }
    EXPECT_EQ(accepted, 4096);
    mix(512);                                        // the mixer catches up ...
    EXPECT_TRUE(mixer.post(feeds.back().get(), 0));  // ... and takes the refused one now
}

TEST_F(MixerTest, ReplacingEveryChannelTwiceInOneStepKeepsEveryStreamAccountedFor)
{
    // 64 playing, then 128 replacements before the mixer runs: more voices
    // than the table holds, so the oldest fades are cut short.
    std::vector<std::unique_ptr<StreamFeed>> feeds;
    for (int round = 0; round < 3; ++round) {
        for (int channel = 0; channel < Mixer::kMaxChannels; ++channel) {
            feeds.push_back(feed(static_cast<StreamHandle>(feeds.size() + 1), 0.001f, 4000, 4000));
            ASSERT_TRUE(mixer.post(feeds.back().get(), channel));
        }
        if (round == 0)
            mix(64);
    }
    mix(1024);  // past every fade
    EXPECT_EQ(mixer.voiceCount(), Mixer::kMaxChannels);
    for (std::size_t i = 0; i < feeds.size(); ++i) {
        const bool latest = i >= feeds.size() - Mixer::kMaxChannels;
        EXPECT_EQ(feeds[i]->mixerDone.load(), !latest) << "stream " << i + 1;
    }
}

// A stop that must not wait behind the output's queue: the stopped voice's
// frames already queued are taken out again from the rewrite point, and its
// fade is mixed in there instead, at the length the stop asked for. A ramp
// makes every frame's source visible; a second voice shows that the rest of
// the mix stays as it was.
TEST_F(MixerTest, AStopRewritesTheQueueWithItsFadeFromTheRewritePoint)
{
    struct Case {
        const char* name;
        int fadeFrames;  // 0: the mixer's de-click
        bool prepared;   // the frames taken back lie partly in a decoded head
    };
    const int declick = kRate * 5 / 1000;
    for (const Case& c : {Case{"de-click", 0, false}, Case{"de-click, head", 0, true},
                          Case{"a fade longer than the queue", 3000, false}}) {
        SCOPED_TRACE(c.name);
        Mixer m{kRate};
        std::vector<StereoFrame> ramp(8000);
        for (std::size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = {0.1f + static_cast<float>(i) / 20000, 0.0f};
        auto head = c.prepared ? std::make_shared<DecodedHead>(ramp.begin(), ramp.begin() + 1500) : nullptr;
        auto stopping = std::make_unique<StreamFeed>(1, 8192, head);
        stopping->ring.write(ramp.data() + (head ? head->size() : 0), ramp.size() - (head ? head->size() : 0));
        stopping->length.store(8000);
        auto other = feed(2, 0.25f, 8000, 4096);
        ASSERT_TRUE(m.post(stopping.get(), 0));
        ASSERT_TRUE(m.post(other.get(), 1));
        std::vector<StereoFrame> out(3000);
        m.process(reinterpret_cast<float*>(out.data()), out.size());

        // The listener has heard up to frame 1000; the rest is queued.
        stopping->stopFadeFrames.store(c.fadeFrames);
        stopping->stopped.store(true);
        const std::size_t from = 1000;
        ASSERT_TRUE(m.rewriteQueued(reinterpret_cast<float*>(out.data() + from), out.size() - from, {1000, 990}));
        const int length = c.fadeFrames > 0 ? c.fadeFrames : declick;
        const auto gain = [&](std::size_t j) {
            return j < static_cast<std::size_t>(length) ? static_cast<float>(length - static_cast<int>(j) - 1) / length
                                                        : 0.0f;
        };
        for (std::size_t i = 0; i < out.size(); ++i) {
            const float own = ramp[i].left * (i < from ? 1.0f : gain(i - from));
            ASSERT_NEAR(out[i].left, 0.25f + own, 1e-5) << i;
        }
        // Past the queue the fade goes on where the rewrite left it.
        std::vector<StereoFrame> next(1000);
        m.process(reinterpret_cast<float*>(next.data()), next.size());
        for (std::size_t i = 0; i < next.size(); ++i)
            ASSERT_NEAR(next[i].left, 0.25f + ramp[3000 + i].left * gain(2000 + i), 1e-5) << 3000 + i;
        EXPECT_TRUE(stopping->mixerDone.load());
        EXPECT_EQ(stopping->record.stopQueuedFrames.load(), 2000);
        EXPECT_EQ(stopping->record.rewrites.load(), 1u);
        EXPECT_EQ(stopping->record.nearestRewriteFrames.load(), 10);
        EXPECT_EQ(m.starvations(), 0u);
    }
}

// A press on a slot that plays: the new stream starts at the rewrite point
// and the old one fades out from there, not from the end of the queue.
TEST_F(MixerTest, AStreamReplacedByAnEarlyStartFadesFromTheSamePoint)
{
    auto old = feed(1, 0.5f, 8000, 4000);
    ASSERT_TRUE(mixer.post(old.get(), 0));
    auto queued = mix(2000);
    auto pressed = feed(2, 0.25f, 8000, 4000);
    ASSERT_TRUE(mixer.post(pressed.get(), 0));
    ASSERT_TRUE(mixer.rewriteQueued(reinterpret_cast<float*>(queued.data()), queued.size(), {0, -1}));
    const int declick = kRate * 5 / 1000;
    EXPECT_NEAR(queued[0].left, 0.25f + 0.5f * (declick - 1) / declick, 1e-6);
    for (std::size_t i = declick; i < queued.size(); ++i)
        ASSERT_EQ(queued[i].left, 0.25f) << i;
    EXPECT_EQ(old->record.nearestRewriteFrames.load(), PlayRecord::kNone);  // no read index known
    EXPECT_EQ(pressed->record.startQueuedFrames.load(), 2000);
    EXPECT_EQ(pressed->record.startFrom.load(), 0);
}

// What cannot be taken back exactly waits behind the queue as before: a
// voice that had a gap in what it queued, or nothing new at all.
TEST_F(MixerTest, AStopAfterAGapInTheQueueIsLeftToTheNextStep)
{
    auto starved = feed(1, 0.5f, 8000, 700);
    ASSERT_TRUE(mixer.post(starved.get(), 0));
    auto queued = mix(1024);  // runs dry at 700
    const auto before = queued;
    EXPECT_FALSE(mixer.rewriteQueued(reinterpret_cast<float*>(queued.data()), queued.size(), {0, 0}));
    starved->stopped.store(true);
    EXPECT_FALSE(mixer.rewriteQueued(reinterpret_cast<float*>(queued.data()), queued.size(), {0, 0}));
    for (std::size_t i = 0; i < queued.size(); ++i)
        ASSERT_EQ(queued[i].left, before[i].left) << i;
    EXPECT_EQ(starved->record.stopQueuedFrames.load(), -1);
}

// An output call that comes between a press (or a stop) and the rewrite
// that mixes it into the queue must not take it first: it would land behind
// the whole queue. While changes are held the mixer's own steps leave both
// alone, and the rewrite that follows places them at its start.
TEST_F(MixerTest, AnOutputCallBetweenAChangeAndItsRewriteLeavesTheChangeToTheRewrite)
{
    auto playing = feed(1, 0.5f, 8000, 4000);
    ASSERT_TRUE(mixer.post(playing.get(), 0));
    auto queued = mix(1024);

    mixer.holdChanges();
    auto pressed = feed(2, 0.25f, 8000, 4000);
    ASSERT_TRUE(mixer.post(pressed.get(), 1));
    playing->stopped.store(true);
    const auto slipped = mix(512);  // the call that slipped in
    for (const StereoFrame& f : slipped)
        ASSERT_EQ(f.left, 0.5f);  // neither the start nor the fade in it
    EXPECT_EQ(pressed->consumed.load(), 0);
    queued.insert(queued.end(), slipped.begin(), slipped.end());
    ASSERT_TRUE(mixer.rewriteQueued(reinterpret_cast<float*>(queued.data() + 256), queued.size() - 256, {256, 200}));
    mixer.releaseChanges();

    const int declick = kRate * 5 / 1000;
    for (std::size_t i = 0; i < queued.size(); ++i) {
        const std::size_t j = i < 256 ? 0 : i - 256;
        const float own =
            i < 256 ? 0.5f : (j < static_cast<std::size_t>(declick) ? 0.5f * (declick - j - 1) / declick : 0.0f);
        const float start = i < 256 ? 0.0f : 0.25f;
        ASSERT_NEAR(queued[i].left, own + start, 1e-6) << i;
    }
    EXPECT_EQ(pressed->record.startFrom.load(), 256);
    EXPECT_EQ(playing->record.stopQueuedFrames.load(), static_cast<std::int64_t>(queued.size() - 256));
}

// Stop all pressed again while long fades run: the fades already queued
// are cut from the rewrite point, going on from the gain they had reached
// there, instead of sounding on for the whole queue.
TEST_F(MixerTest, AFadeCutShortIsCutInTheQueuedAudioFromTheRewritePoint)
{
    auto fading = feed(1, 0.5f, 20000, 4096);
    ASSERT_TRUE(mixer.post(fading.get(), 0));
    mix(512);
    fading->stopFadeFrames.store(3000);
    fading->stopped.store(true);
    auto queued = mix(2048);  // the first 2048 frames of a 3000-frame fade
    const auto oldGain = [](std::size_t j) { return static_cast<float>(3000 - j - 1) / 3000; };
    ASSERT_NEAR(queued[1500].left, 0.5f * oldGain(1500), 1e-6);

    fading->stopFadeFrames.store(0);  // heard up to frame 1000 of the queue
    ASSERT_TRUE(mixer.rewriteQueued(reinterpret_cast<float*>(queued.data() + 1000), queued.size() - 1000, {1000, 990}));
    const int declick = kRate * 5 / 1000;
    const float reached = 1.0f - 1000.0f / 3000;
    for (std::size_t i = 0; i < queued.size(); ++i) {
        const std::size_t k = i - 1000;
        const float gain = i < 1000
            ? oldGain(i)
            : (k < static_cast<std::size_t>(declick) ? (declick - k - 1) * reached / declick : 0.0f);
        ASSERT_NEAR(queued[i].left, 0.5f * gain, 1e-5) << i;
    }
    EXPECT_EQ(mixer.voiceCount(), 0);
    EXPECT_TRUE(fading->mixerDone.load());
    for (const StereoFrame& f : mix(512))
        ASSERT_EQ(f.left, 0.0f);
}

// With a long queue ahead of the listener, a stream that ran out is still
// heard for that long: its end is told only then, and a stop meanwhile
// takes its last frames back out of the queue, from the rewrite point on.
TEST_F(MixerTest, AnEndStillQueuedIsToldWhenHeardAndAStopTakesItBack)
{
    mixer.setHeardAfter(2048);
    auto ending = feed(1, 0.5f, 700, 700);
    ASSERT_TRUE(mixer.post(ending.get(), 0));
    auto queued = mix(1024);  // ran out at 700, 324 frames of silence after it
    EXPECT_TRUE(ends().empty());
    EXPECT_EQ(mixer.voiceCount(), 1);
    EXPECT_EQ(ending->silentAfter.load(), 324);

    // Stopped while the listener is at frame 400: 300 of its frames are
    // still to come, and fade out from there.
    ending->stopped.store(true);
    ASSERT_TRUE(mixer.rewriteQueued(reinterpret_cast<float*>(queued.data() + 400), queued.size() - 400, {400, 390}));
    const int declick = kRate * 5 / 1000;
    for (std::size_t i = 0; i < queued.size(); ++i) {
        float expected = i < 700 ? 0.5f : 0.0f;
        if (i >= 400 && i < 700)
            expected = i - 400 < static_cast<std::size_t>(declick) ? 0.5f * (declick - (i - 400) - 1) / declick : 0.0f;
        ASSERT_NEAR(queued[i].left, expected, 1e-6) << i;
    }
    EXPECT_EQ(ending->record.stopQueuedFrames.load(), 300);
    mix(512);
    EXPECT_TRUE(ends().empty());  // stopped: no end notice
    EXPECT_EQ(mixer.voiceCount(), 0);

    // Left alone, the end is told once the queue behind it was heard.
    auto heard = feed(2, 0.5f, 700, 700);
    ASSERT_TRUE(mixer.post(heard.get(), 0));
    mix(1024);
    mix(1024);  // 1348 frames after its end
    EXPECT_TRUE(ends().empty());
    mix(1024);  // 2372
    EXPECT_EQ(ends(), std::vector<StreamHandle>{2});
    EXPECT_TRUE(heard->record.ranToEnd.load());
}

// The play record: what each output call went through lands in the record
// of every stream on air then, and a stream's own gaps in its own record.
TEST_F(MixerTest, OutputCallsAndStarvationLandInTheRecordsOfTheStreamsOnAir)
{
    auto fed = feed(1, 0.5f, 8000, 4000);
    auto starved = feed(2, 0.5f, 8000, 700);
    ASSERT_TRUE(mixer.post(fed.get(), 0));
    ASSERT_TRUE(mixer.post(starved.get(), 1));
    mix(512);  // both on air now
    OutputCall late;
    late.gapNs = 30'000'000;
    late.late = true;
    late.underflow = true;
    late.serverUnderflows = 2;
    late.serverOverflows = 1;
    late.queuedFrames = 0;    // the server asked with its queue run out
    late.holdNs = 7'000'000;  // after a rewrite had kept it waiting
    mixer.noteOutputCall(late);
    mix(512);  // the starved one runs dry after 188 frames
    OutputCall onTime;
    onTime.gapNs = 5'000'000;
    onTime.queuedFrames = 3000;
    mixer.noteOutputCall(onTime);
    mix(512);
    for (const StreamFeed* f : {fed.get(), starved.get()}) {
        const PlayRecord& r = f->record;
        EXPECT_EQ(r.outputCalls.load(), 2u);
        EXPECT_EQ(r.lateCalls.load(), 1u);
        EXPECT_EQ(r.underflows.load(), 1u);
        EXPECT_EQ(r.longestGapNs.load(), 30'000'000);
        EXPECT_EQ(r.serverUnderflows.load(), 2u);
        EXPECT_EQ(r.serverOverflows.load(), 1u);
        EXPECT_EQ(r.lowestQueueFrames.load(), 0);
        EXPECT_EQ(r.longestHoldNs.load(), 7'000'000);
        EXPECT_GT(r.firstMixNs.load(), 0);
    }
    EXPECT_EQ(fed->record.starvations.load(), 0u);
    EXPECT_EQ(starved->record.starvations.load(), 2u);
    EXPECT_EQ(starved->record.starvedFrames.load(), 512u - 188u + 512u);
}

// Talk-over at 8 kHz, so that a ramp of 100 ms is 800 frames: the gain of
// the frame `k` frames after a change from `from` to `to`.
constexpr int kSlowRate = 8000;
constexpr int kRampFrames = 800;
float rampGain(float from, float to, std::size_t k)
{
    return k + 1 >= kRampFrames ? to : from + (to - from) * static_cast<float>(k + 1) / kRampFrames;
}

// The whole mix, not each voice, goes down in a straight line over the ramp,
// stays there, and comes back the same way; let go half-way down, it turns
// back from where it stood, without a jump.
TEST_F(MixerTest, TalkOverRampsTheWholeMixDownAndBackInAStraightLine)
{
    struct Case {
        const char* name;
        std::size_t heldFor;  // frames mixed between engaging and letting go
    };
    for (const Case& c : {Case{"held", 1500}, Case{"let go half-way down", 400}}) {
        SCOPED_TRACE(c.name);
        Mixer m{kSlowRate};
        auto a = feed(1, 0.25f, 4096, 4096);
        auto b = feed(2, 0.25f, 4096, 4096);
        ASSERT_TRUE(m.post(a.get(), 0));
        ASSERT_TRUE(m.post(b.get(), 1));
        std::vector<StereoFrame> out(300);
        m.process(reinterpret_cast<float*>(out.data()), out.size());
        EXPECT_EQ(out.back().left, 0.5f);

        m.setTalkOver(0.25f, 100);
        std::vector<StereoFrame> held(c.heldFor);
        m.process(reinterpret_cast<float*>(held.data()), held.size());
        for (std::size_t k = 0; k < held.size(); ++k) {
            ASSERT_NEAR(held[k].left, 0.5f * rampGain(1.0f, 0.25f, k), 1e-6) << k;
            ASSERT_NEAR(held[k].right, -0.5f * rampGain(1.0f, 0.25f, k), 1e-6) << k;
        }
        const float reached = rampGain(1.0f, 0.25f, c.heldFor - 1);

        m.setTalkOver(1.0f, 100);
        std::vector<StereoFrame> back(1000);
        m.process(reinterpret_cast<float*>(back.data()), back.size());
        for (std::size_t k = 0; k < back.size(); ++k)
            ASSERT_NEAR(back[k].left, 0.5f * rampGain(reached, 1.0f, k), 1e-6) << k;
        EXPECT_EQ(back.back().left, 0.5f);
    }
}

// A press during talk-over starts lowered also when it is mixed into audio
// already queued (an early start), frame by frame with the gain each queued
// frame had, the ramp included; and a stop rewritten into the queue takes
// back the lowered level, not the full one.
TEST_F(MixerTest, AnEarlyStartOrStopDuringTalkOverFollowsTheGainOfTheQueuedFrames)
{
    struct Case {
        const char* name;
        std::size_t heardSinceEngaging;  // frames between engaging and the queue
        bool stop;                       // the queue is rewritten for a stop, not a start
    };
    for (const Case& c : {Case{"start, ramp under way in the queue", 100, false}, Case{"start, lowered", 1000, false},
                          Case{"stop, ramp under way", 100, true}, Case{"stop, lowered", 1000, true}}) {
        SCOPED_TRACE(c.name);
        Mixer m{kSlowRate};
        auto playing = feed(1, 0.25f, 4096, 4096);
        auto stopping = feed(2, 0.25f, 4096, 4096);
        ASSERT_TRUE(m.post(playing.get(), 0));
        if (c.stop) {
            ASSERT_TRUE(m.post(stopping.get(), 1));
        }
        std::vector<StereoFrame> out(200 + c.heardSinceEngaging + 600);
        m.process(reinterpret_cast<float*>(out.data()), 200);
        m.setTalkOver(0.25f, 100);
        m.process(reinterpret_cast<float*>(out.data() + 200), out.size() - 200);

        auto pressed = feed(3, 0.25f, 4096, 4096);
        const std::size_t from = 200 + c.heardSinceEngaging;  // the queue's first frame
        if (c.stop) {
            stopping->stopped.store(true);
            ASSERT_TRUE(m.rewriteQueued(reinterpret_cast<float*>(out.data() + from), 600, {0, -1}));
        } else {
            ASSERT_TRUE(m.post(pressed.get(), 1));
            ASSERT_TRUE(m.startEarly(reinterpret_cast<float*>(out.data() + from), 600));
        }
        const std::size_t declick = kSlowRate * 5 / 1000;
        for (std::size_t i = from; i < out.size(); ++i) {
            const std::size_t j = i - from;
            const float second = c.stop
                ? (j < declick ? 0.25f * static_cast<float>(declick - j - 1) / static_cast<float>(declick) : 0.0f)
                : 0.25f;
            ASSERT_NEAR(out[i].left, (0.25f + second) * rampGain(1.0f, 0.25f, i - 200), 1e-6) << i;
        }
        // The next step goes on from there.
        std::vector<StereoFrame> next(10);
        m.process(reinterpret_cast<float*>(next.data()), next.size());
        const float gain = rampGain(1.0f, 0.25f, out.size() - 200);
        EXPECT_NEAR(next[0].left, (c.stop ? 0.25f : 0.5f) * gain, 1e-6);
    }
}

// A talk-over change with the mixer's changes held (as the engine holds
// them until the output rewrites its queue) waits for the rewrite, which
// starts the ramp at the queue's first frame, regaining what was queued,
// a press mixed in by the same rewrite included; the next step goes on
// along the same line. Without a rewrite the next step takes it.
TEST_F(MixerTest, TalkOverLandsAtTheRewritePointNotBehindTheQueue)
{
    for (const bool rewritten : {true, false}) {
        SCOPED_TRACE(rewritten ? "rewritten" : "left to the next step");
        Mixer m{kSlowRate};
        auto playing = feed(1, 0.25f, 4096, 4096);
        ASSERT_TRUE(m.post(playing.get(), 0));
        std::vector<StereoFrame> out(1000);
        m.process(reinterpret_cast<float*>(out.data()), 400);
        m.holdChanges();
        m.setTalkOver(0.25f, 100);
        m.process(reinterpret_cast<float*>(out.data() + 400), 600);  // an output call meanwhile
        auto pressed = feed(2, 0.25f, 4096, 4096);
        ASSERT_TRUE(m.post(pressed.get(), 1));
        const std::size_t from = 300;  // heard up to here; 700 frames queued
        if (rewritten) {
            ASSERT_TRUE(m.rewriteQueued(reinterpret_cast<float*>(out.data() + from), out.size() - from, {300, 290}));
        }
        m.releaseChanges();
        std::vector<StereoFrame> next(1000);
        m.process(reinterpret_cast<float*>(next.data()), next.size());
        for (std::size_t i = from; i < out.size(); ++i) {
            const float expected = rewritten ? 0.5f * rampGain(1.0f, 0.25f, i - from) : 0.25f;
            ASSERT_NEAR(out[i].left, expected, 1e-5) << i;
        }
        for (std::size_t i = 0; i < next.size(); ++i) {
            const std::size_t k = rewritten ? out.size() - from + i : i;  // along the ramp
            ASSERT_NEAR(next[i].left, 0.5f * rampGain(1.0f, 0.25f, k), 1e-5) << out.size() + i;
        }
    }
}

}  // namespace
}  // namespace tafelton
