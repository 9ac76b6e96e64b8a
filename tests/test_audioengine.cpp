// The engine is driven frame by frame here (AudioOutputKind::Driven), so
// every result is exact and independent of thread timing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "audio/engine/audioengine.h"
#include "audiosupport.h"

namespace tafelton {
namespace {

using test::fixturePath;

// Plays fixture files through an AudioEngine and checks samples, positions, lengths and end
// notices. Tests built on AudioEngineTest share its engine, its notice log and a running count of
// rendered frames. Playback moves on only when such a test calls render(), which advances the
// engine and the count together. End notices arrive on another thread, so noticesFor() waits for
// them before it counts, and renderToEnd() combines the two to find the exact frame of an end. The
// AudioEngineLifetime and AudioEngineRealTime tests build their own engines, because setup,
// teardown or the output is what they examine.
constexpr int kRate = 44100;

// One stereo sample pair, laid out as the interleaved left and right floats the engine writes.
// render() passes an array of these as a plain float pointer, so another field or a different type
// would shift the samples.
struct Frame {
    float left;
    float right;
};

// Rounds down to whole frames: 50 ms gives 2205, and 251 ms gives 11069 rather than 11069.1. The
// value is widened first because an int product would overflow from 48696 ms on.
std::int64_t msToFrames(int ms)
{
    return static_cast<std::int64_t>(ms) * kRate / 1000;
}

// Rounds down too, so a clip one frame short shows: 11025 frames are 250 ms, 11024 are 249. A
// millisecond covers 44 or 45 frames.
int framesToMs(std::int64_t frames)
{
    return static_cast<int>(frames * 1000 / kRate);
}

// Root mean square of one side over the half-open range from..to. The range must not be empty, as
// the division would then be 0 by 0. A full sine of amplitude 0.5 gives about 0.354.
double rms(const std::vector<Frame>& frames, std::size_t from, std::size_t to, bool left)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double v = left ? frames[i].left : frames[i].right;
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Records every end notice with the thread it came on.
class NoticeLog {
public:
    // The returned function keeps a pointer to this log, so the log must outlive every stream it
    // is set on. It takes the lock because notices come on a different thread from the one that
    // reads them.
    AudioEngine::EndHandler handler()
    {
        return [this](StreamHandle stream, int value) {
            std::lock_guard lock(m_mutex);
            m_notices.push_back({stream, value, std::this_thread::get_id()});
        };
    }
    int countFor(StreamHandle stream) const
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(
            std::count_if(m_notices.begin(), m_notices.end(), [&](const Notice& n) { return n.stream == stream; }));
    }
    struct Notice {
        StreamHandle stream;
        int value;
        std::thread::id thread;
    };
    // Hands out a copy made under the lock, so a test can walk through it while further notices
    // may still be added.
    std::vector<Notice> all() const
    {
        std::lock_guard lock(m_mutex);
        return m_notices;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Notice> m_notices;
};

class AudioEngineTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running. Thirty channels make 0 to 29 the
    // valid numbers.
    void SetUp() override { ASSERT_TRUE(engine.init(kRate, 30, AudioOutputKind::Driven)); }

    // A failed open is recorded without ending the test, since the fatal form cannot be used in a
    // function that returns a value. The caller then goes on with handle 0.
    StreamHandle openFixture(const std::string& name)
    {
        const StreamHandle stream = engine.open(fixturePath(name));
        EXPECT_NE(stream, 0u) << name;
        return stream;
    }

    // Tests that use renderToEnd() have to advance the engine through this method, because calling
    // engine.render() directly would leave the count behind.
    std::vector<Frame> render(std::int64_t frames)
    {
        std::vector<Frame> out(static_cast<std::size_t>(frames));
        engine.render(frames, reinterpret_cast<float*>(out.data()));
        rendered += frames;
        return out;
    }

    // The callback is set before play, so the end of even a very short clip finds it in place.
    StreamHandle playWatched(const std::string& name, int channel, int value = 0)
    {
        const StreamHandle stream = openFixture(name);
        engine.setEndCallback(stream, notices.handler(), value);
        engine.play(channel, stream);
        return stream;
    }

    // Waits for the notifier first. Without that, a notice already due from the last render could
    // be missed and an end would seem to come later than it did.
    int noticesFor(StreamHandle stream)
    {
        EXPECT_TRUE(engine.waitForNotices());
        return notices.countFor(stream);
    }

    // Renders until the stream's end notice and returns the frames rendered
    // since 'start' at that moment, to the frame: quickly up to just before
    // the expected end, then one frame at a time. -1 when no notice came
    // within 'slack' frames after the expected end; fails when it came early.
    std::int64_t renderToEnd(StreamHandle stream, std::int64_t expectedEnd, std::int64_t start = 0,
                             std::int64_t slack = 4096)
    {
        // Stops the coarse phase 64 frames early: for an expected end at 2205 it goes to 2141. If
        // the test has already rendered beyond this point, the loop below is skipped and the
        // single steps begin at once.
        const std::int64_t coarseUntil = start + expectedEnd - 64;
        while (rendered < coarseUntil) {
            // The minimum shortens the last block so that it lands exactly on the boundary and
            // does not run over the end.
            render(std::min<std::int64_t>(4096, coarseUntil - rendered));
            if (noticesFor(stream) != 0) {
                ADD_FAILURE() << "ended early, before frame " << rendered - start;
                return -1;
            }
        }
        while (rendered < start + expectedEnd + slack) {
            // Checking after each frame makes the result exact. The frame that brings the notice
            // is counted, so a clip of 11025 frames returns 11025.
            render(1);
            if (noticesFor(stream) != 0)
                return rendered - start;
        }
        return -1;
    }

    NoticeLog notices;  // outlives the engine, whose notifier calls into it
    AudioEngine engine;
    // Frames rendered since the engine was set up, across all streams. A stream started later
    // needs the value at its start passed to renderToEnd() as 'start'.
    std::int64_t rendered = 0;
};

// ---------------------------------------------------------------- lengths

struct LengthCase {
    const char* file;
    int minMs;  // the signal is 2 s (or 50/600 ms); lossy codecs add padding
    int maxMs;
    bool mono;
};

// GoogleTest finds this by argument-dependent lookup and prints the file name for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << c.file;
}

class LengthTest : public AudioEngineTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(LengthTest, ReportedLengthIsWhatIsRenderedUntilTheEndNotice)
{
    const LengthCase& c = GetParam();
    const StreamHandle stream = playWatched(c.file, 0);
    ASSERT_NE(stream, 0u);
    const int length = engine.lengthMs(stream);
    EXPECT_GE(length, c.minMs);
    EXPECT_LE(length, c.maxMs);

    // The length is rounded down to the millisecond, so the true end lies at or a little after
    // this frame, within the default slack.
    const std::int64_t frames = renderToEnd(stream, msToFrames(length));
    ASSERT_GT(frames, 0) << "no end notice";
    // Compared in milliseconds because the frame count is finer: anything from 88200 to 88244
    // frames counts as 2000 ms.
    EXPECT_EQ(framesToMs(frames), length);
    EXPECT_EQ(engine.positionMs(stream), length);
    // Half a second more would bring out a second notice for the same end.
    render(kRate / 2);
    EXPECT_EQ(noticesFor(stream), 1);
}

TEST_P(LengthTest, SoundsAtFullLevelOnBothSides)
{
    const LengthCase& c = GetParam();
    const StreamHandle stream = playWatched(c.file, 0);
    const std::int64_t length = msToFrames(engine.lengthMs(stream));
    const auto out = render(length);
    // Away from the edges, where codecs ramp in and out.
    const auto from = static_cast<std::size_t>(length / 4);
    // The window is the second quarter of the clip, frames 22050 to 44100 for one of 2000 ms.
    const auto to = static_cast<std::size_t>(length / 2);
    // The fixtures are sines of amplitude 0.5.
    EXPECT_NEAR(rms(out, from, to, true), 0.5 / std::sqrt(2.0), 0.03);
    EXPECT_NEAR(rms(out, from, to, false), 0.5 / std::sqrt(2.0), 0.03);
    if (c.mono) {
        // A mono file feeds both sides from the same samples, so they must match exactly, not just
        // in level.
        for (std::size_t i = from; i < to; ++i)
            ASSERT_EQ(out[i].left, out[i].right) << "frame " << i;
    }
    // The expected value goes through both conversions because the round trip can lose a
    // millisecond: 2001 ms becomes 88244 frames, which is 2000 ms again.
    EXPECT_EQ(engine.positionMs(stream), framesToMs(length));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, LengthTest,
    ::testing::Values(LengthCase{"tone_44k.wav", 2000, 2000, false}, LengthCase{"tone_48k_mono.wav", 2000, 2000, true},
                      LengthCase{"tone_22k.wav", 2000, 2000, false}, LengthCase{"tone.aiff", 2000, 2000, false},
                      LengthCase{"tone.flac", 2000, 2000, false}, LengthCase{"tone.ogg", 2000, 2000, false},
                      LengthCase{"tone.opus", 2000, 2010, false}, LengthCase{"tone.m4a", 2000, 2030, false},
                      LengthCase{"tone_cbr.mp3", 2000, 2000, false}, LengthCase{"tone_vbr_xing.mp3", 2000, 2000, false},
                      LengthCase{"tone_vbr_noxing.mp3", 2000, 2060, false}, LengthCase{"short_50ms.wav", 50, 50, false},
                      LengthCase{"short_50ms.mp3", 50, 50, false}, LengthCase{"bed_600ms_noxing.mp3", 600, 660, false}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so tone.opus
        // becomes tone_opus. The results must also stay distinct within the suite.
        std::string name = info.param.file;
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
        return name;
    });

// ------------------------------------------------------------------ loops

class SeamlessLoopTest : public AudioEngineTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SeamlessLoopTest, EveryPassRepeatsTheFirstSampleForSample)
{
    const StreamHandle stream = openFixture(GetParam());
    engine.setEndCallback(stream, notices.handler(), 0);
    engine.setLoopCount(stream, -1);
    engine.play(0, stream);
    const int lengthMs = engine.lengthMs(stream);
    // Enough for three passes wherever in its millisecond the true length lies, plus at least 100
    // frames of the fourth. For 250 ms that is 3 * 11069 + 100 = 33307 frames. With a pass of
    // 11025, this ends 232 frames into the fourth pass, at 5 ms.
    const auto out = render(3 * msToFrames(lengthMs + 1) + 100);

    // The pass length in frames is only known to the millisecond: find the
    // one at which the signal starts over.
    std::int64_t pass = msToFrames(lengthMs);
    // Takes p as the pass length if the 200 frames from p on equal the first 200 on both sides,
    // bit for bit.
    const auto startsOverAt = [&](std::int64_t p) {
        for (std::size_t i = 0; i < 200; ++i) {
            if (out[i].left != out[p + i].left || out[i].right != out[p + i].right)
                return false;
        }
        return true;
    };
    // Tries at most the frames of one millisecond. If none fits, pass ends one beyond the upper
    // limit, where it converts to a longer time and the assertion below fails.
    while (pass <= msToFrames(lengthMs + 1) && !startsOverAt(pass))
        ++pass;
    ASSERT_EQ(framesToMs(pass), lengthMs) << "the signal never starts over";
    // Compares the second and third passes with the first over their whole length, so padding or a
    // gap at any point of a pass shows up.
    for (std::int64_t k = 1; k < 3; ++k) {
        for (std::int64_t i = 0; i < pass; ++i) {
            const auto& first = out[static_cast<std::size_t>(i)];
            const auto& again = out[static_cast<std::size_t>(k * pass + i)];
            ASSERT_TRUE(first.left == again.left && first.right == again.right)
                << "pass " << k + 1 << " differs at frame " << i;
        }
    }
    EXPECT_EQ(noticesFor(stream), 0);
    // Within the fourth pass the position counts from its start again.
    EXPECT_EQ(engine.positionMs(stream), framesToMs(static_cast<std::int64_t>(out.size()) - 3 * pass));
}

INSTANTIATE_TEST_SUITE_P(Formats, SeamlessLoopTest,
                         ::testing::Values("ramp_250ms.wav", "bed_600ms_noxing.mp3", "short_50ms.mp3", "tone.opus",
                                           "tone.m4a"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace_if(
                                 name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
                             return name;
                         });

TEST_F(AudioEngineTest, LoopWrapsFromTheLastFrameOfTheFileToTheFirst)
{
    // The ramp's left channel rises from -0.9 by 1.8/11025 per frame.
    const StreamHandle stream = openFixture("ramp_250ms.wav");
    engine.setLoopCount(stream, -1);
    engine.play(0, stream);
    const auto out = render(2 * 11025);
    const float step = 1.8f / 11025;
    EXPECT_NEAR(out[0].left, -0.9f, 1e-3f);
    // The last frame of the pass is one step short of 0.9, because 11024 steps lead up to it from
    // -0.9.
    EXPECT_NEAR(out[11024].left, 0.9f - step, 1e-3f);
    EXPECT_NEAR(out[11025].left, -0.9f, 1e-3f);
    for (std::size_t i = 1; i < out.size(); ++i) {
        // Frame 11025 is the first of the second pass, where the ramp drops by about 1.8.
        // Everywhere else the signal must go on without a jump.
        if (i != 11025) {
            ASSERT_NEAR(out[i].left - out[i - 1].left, step, 1e-3f) << "frame " << i;
        }
    }
}

// The ramp (11025 frames) is short against the decoder's read-ahead, so by
// the time the count changes the decoder is several passes ahead.
struct LoopChange {
    const char* name;
    // Counts the passes still to come after the current one: 0 plays the file once, 2 plays it
    // three times and -1 repeats it without end.
    int countBeforePlay;
    std::int64_t changeAtFrame;  // -1: no change
    // Counted from the pass being heard at the change, not from the start. Setting 1 at frame
    // 11125, in the second pass, makes the third the last, so the end is at 33075.
    int countThen;
    std::int64_t expectedEnd;  // frames; -1: still playing after five passes
};

void PrintTo(const LoopChange& c, std::ostream* os)
{
    *os << c.name;
}

class LoopCountTest : public AudioEngineTest, public ::testing::WithParamInterface<LoopChange> {};

TEST_P(LoopCountTest, EndsWhereTheCountSays)
{
    const LoopChange& c = GetParam();
    constexpr std::int64_t pass = 11025;
    const StreamHandle stream = openFixture("ramp_250ms.wav");
    engine.setEndCallback(stream, notices.handler(), 0);
    engine.setLoopCount(stream, c.countBeforePlay);
    engine.play(0, stream);
    std::vector<Frame> out;
    if (c.changeAtFrame >= 0) {
        out = render(c.changeAtFrame);
        // The stream must still be playing when the count changes, or the case would test nothing.
        ASSERT_EQ(noticesFor(stream), 0);
        engine.setLoopCount(stream, c.countThen);
    }
    if (c.expectedEnd < 0) {
        const auto more = render(5 * pass);
        out.insert(out.end(), more.begin(), more.end());
        EXPECT_EQ(noticesFor(stream), 0);
        // Compares each frame with the one a pass later, which also covers the seam between what
        // was rendered before the change and after it.
        for (std::size_t i = 0; i + pass < out.size(); ++i)
            ASSERT_EQ(out[i].left, out[i + pass].left) << "frame " << i;
        return;
    }
    // The frames rendered before the change are already in the running count, so the result is
    // measured from the start of playback, like the expected end.
    EXPECT_EQ(renderToEnd(stream, c.expectedEnd), c.expectedEnd);
    // Two passes more show that the loop does not take up again and that the notice is not
    // repeated.
    render(2 * pass);
    EXPECT_EQ(noticesFor(stream), 1);
}

INSTANTIATE_TEST_SUITE_P(Changes, LoopCountTest,
                         ::testing::Values(LoopChange{"OnePassByDefault", 0, -1, 0, 11025},
                                           LoopChange{"TwoMorePassesSetBeforePlay", 2, -1, 0, 3 * 11025},
                                           LoopChange{"ZeroDuringThirdPassEndsAfterIt", -1, 2 * 11025 + 5000, 0,
                                                      3 * 11025},
                                           LoopChange{"ZeroOnTheFirstFrameOfAPass", -1, 2 * 11025 + 1, 0, 3 * 11025},
                                           LoopChange{"ZeroOnTheLastFramesOfAPass", -1, 3 * 11025 - 10, 0, 3 * 11025},
                                           LoopChange{"OneMoreDuringSecondPass", -1, 11025 + 100, 1, 3 * 11025},
                                           LoopChange{"EndlessDuringTheLastPassContinues", 0, 8000, -1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioEngineTest, ZeroCountRightAfterAPassEndsThereAndThen)
{
    const StreamHandle stream = openFixture("ramp_250ms.wav");
    engine.setEndCallback(stream, notices.handler(), 0);
    engine.setLoopCount(stream, -1);
    engine.play(0, stream);
    // Stops exactly on the boundary between two passes. With one frame more the third pass would
    // be the current one and would play to its end, as the ZeroOnTheFirstFrameOfAPass case shows.
    render(2 * 11025);
    // The pass just heard is the current one; nothing of the next follows.
    engine.setLoopCount(stream, 0);
    const auto out = render(1000);
    for (const Frame& f : out)
        ASSERT_TRUE(f.left == 0 && f.right == 0);
    EXPECT_EQ(noticesFor(stream), 1);
    // After the last pass the position rests at the full length and does not go back to 0.
    EXPECT_EQ(engine.positionMs(stream), engine.lengthMs(stream));
}

// ---------------------------------------------------------- notices, stop

TEST_F(AudioEngineTest, EndNoticeComesOnceFromAnEngineThreadWithItsValue)
{
    const StreamHandle a = playWatched("short_50ms.wav", 0, 7);
    const StreamHandle b = playWatched("short_50ms.mp3", 1, 8);
    render(kRate);  // well past both ends
    ASSERT_TRUE(engine.waitForNotices());
    // The second round gives a repeated notice the chance to appear before the log is read.
    render(kRate);
    ASSERT_TRUE(engine.waitForNotices());
    const auto all = notices.all();
    ASSERT_EQ(all.size(), 2u);
    for (const auto& n : all) {
        EXPECT_EQ(n.value, n.stream == a ? 7 : 8);
        // The handler must not run inside render(), which is called on this thread.
        EXPECT_NE(n.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(notices.countFor(a), 1);
    EXPECT_EQ(notices.countFor(b), 1);
}

TEST_F(AudioEngineTest, StopFadesOutWithinAFewMillisecondsAndGivesNoNotice)
{
    const StreamHandle stream = playWatched("tone_44k.wav", 0);
    const auto before = render(10000);
    engine.stop(stream);
    const auto after = render(4000);

    // A 440/660 Hz sine of amplitude 0.5 moves at most this much per frame.
    const float natural = 0.5f * 2 * 3.14159265f * 660 / kRate + 0.005f;
    // Starting from the last frame before the stop puts the seam itself under the same limit.
    float previous = before.back().right;
    float loudestEarly = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        ASSERT_LE(std::abs(after[i].right - previous), natural) << "step at frame " << i;
        previous = after[i].right;
        // Sixty frames cover more than half a period at 440 Hz, so a peak falls within them. A
        // straight fade over 220 frames is still at 160/220 there, which leaves a peak of at least
        // 0.36.
        if (i < 60)
            loudestEarly = std::max(loudestEarly, std::abs(after[i].left));
    }
    EXPECT_GT(loudestEarly, 0.3f) << "cut, not faded";
    // Silent after the fade (5 ms = 220 frames).
    for (std::size_t i = 300; i < after.size(); ++i)
        ASSERT_TRUE(after[i].left == 0 && after[i].right == 0) << "frame " << i;

    render(3 * kRate);  // past where the file would have ended
    EXPECT_EQ(noticesFor(stream), 0);
}

// A stop with a long fade, closed at once as a slot does: the level falls
// in a straight line to silence exactly where asked, also when the fade
// outlasts what the ring holds (the decoder goes on), with no end notice.
TEST_F(AudioEngineTest, AStopWithAFadeEndsExactlyWhereAskedAlsoWhenClosedAtOnce)
{
    for (const int fadeMs : {500, 3000}) {
        SCOPED_TRACE(fadeMs);
        const StreamHandle stream = playWatched("level_3s.wav", 2);
        // Looping keeps the clip from running out during the longer fade, so the fade alone
        // decides where the sound ends.
        engine.setLoopCount(stream, -1);
        render(22050);
        engine.stop(stream, fadeMs);
        // The handle is given up while the fade has just begun. The rest of the fade has to come
        // out without it.
        engine.close(stream);
        const std::int64_t fade = std::int64_t{fadeMs} * kRate / 1000;
        const auto out = render(fade + 4410);
        for (std::int64_t k = 0; k < fade; ++k) {
            // The first frame is already one step down and the last one is at zero. For 500 ms the
            // fade is 22050 frames, with a gain of 22049/22050 at k = 0 and 0 at k = 22049.
            const double gain = static_cast<double>(fade - k - 1) / static_cast<double>(fade);
            ASSERT_NEAR(out[static_cast<std::size_t>(k)].left, 0.5 * gain, 1e-4) << "frame " << k;
            ASSERT_NEAR(out[static_cast<std::size_t>(k)].right, -0.25 * gain, 1e-4) << "frame " << k;
        }
        // Begins at the last frame of the fade, which must be exact silence and not merely close
        // to it.
        for (std::size_t k = static_cast<std::size_t>(fade - 1); k < out.size(); ++k)
            ASSERT_TRUE(out[k].left == 0 && out[k].right == 0) << "frame " << k;
        EXPECT_EQ(noticesFor(stream), 0);
    }
}

// A second stop-all: every fade under way, of closed streams too, falls
// silent within the de-click from the level it reached.
TEST_F(AudioEngineTest, CuttingFadesSilencesThemFromWhereTheyStand)
{
    const StreamHandle stream = playWatched("level_3s.wav", 0);
    render(1000);
    engine.stop(stream, 2000);
    engine.close(stream);
    // The fade takes 88200 frames, so after 44100 the gain is one half and the left side has come
    // from 0.5 to 0.25.
    const auto fading = render(44100);  // half-way
    const float reached = fading.back().left;
    EXPECT_NEAR(reached, 0.25f, 1e-3f);
    // Takes no handle, which is how it can reach the fade of a stream that has been closed.
    engine.cutFades();
    const auto out = render(1000);
    // The cut takes 220 frames from the level reached, not from full level. Its first frame has
    // 219/220 of that level and frame 219 is silent.
    EXPECT_NEAR(out[0].left, reached * 219.0f / 220.0f, 1e-4f);
    for (std::size_t k = 219; k < out.size(); ++k)
        ASSERT_EQ(out[k].left, 0.0f) << "frame " << k;
    EXPECT_EQ(noticesFor(stream), 0);
}

// Talk-over on the driven output: full level before, a straight ramp down
// over the ramp time, lowered by the amount while held (a clip started
// meanwhile starts lowered), and the same ramp back up when let go.
TEST_F(AudioEngineTest, TalkOverLowersEveryClipWithARampAndBringsThemBack)
{
    const StreamHandle playing = playWatched("level_3s.wav", 0);  // 0.5 left, -0.25 right
    const auto before = render(1000);
    EXPECT_NEAR(before.back().left, 0.5f, 1e-4f);

    engine.setTalkOver(12.0, 200);
    const auto ramp = msToFrames(200);
    // Twelve decibels down is a factor of about 0.251.
    const float lowered = std::pow(10.0f, -12.0f / 20.0f);
    const auto down = render(ramp + 2000);
    // Samples the ramp every 441 frames, or 10 ms. The k + 1 below means that the first frame has
    // already moved by one step and frame 8819 has reached the lowered level.
    for (std::int64_t k = 0; k < ramp; k += 441) {
        const float gain = 1.0f + (lowered - 1.0f) * static_cast<float>(k + 1) / static_cast<float>(ramp);
        ASSERT_NEAR(down[static_cast<std::size_t>(k)].left, 0.5f * gain, 1e-4f) << "frame " << k;
    }
    EXPECT_NEAR(down[static_cast<std::size_t>(ramp / 2)].left, 0.5f * (1.0f + lowered) / 2, 1e-3f);
    for (std::size_t k = static_cast<std::size_t>(ramp); k < down.size(); ++k) {
        ASSERT_NEAR(down[k].left, 0.5f * lowered, 1e-4f) << "frame " << k;
        ASSERT_NEAR(down[k].right, -0.25f * lowered, 1e-4f) << "frame " << k;
    }

    const StreamHandle pressed = playWatched("level_3s.wav", 1);
    const auto both = render(2000);
    // Two clips of 0.5 add up to 1.0 before the lowering. The first frame must already be at about
    // 0.251, so the new clip joins at the lowered level without a ramp of its own.
    EXPECT_NEAR(both.front().left, 1.0f * lowered, 1e-4f);
    EXPECT_NEAR(both.back().left, 1.0f * lowered, 1e-4f);

    engine.setTalkOver(0.0, 200);
    const auto up = render(ramp + 1000);
    EXPECT_NEAR(up[static_cast<std::size_t>(ramp / 2)].left, (1.0f + lowered) / 2, 1e-3f);
    // On the way up no frame may be lower than the one before, which rules out a dip while the two
    // clips come back together.
    for (std::size_t k = 1; k < static_cast<std::size_t>(ramp); ++k)
        ASSERT_GE(up[k].left, up[k - 1].left) << "frame " << k;
    for (std::size_t k = static_cast<std::size_t>(ramp); k < up.size(); ++k)
        ASSERT_NEAR(up[k].left, 1.0f, 1e-4f) << "frame " << k;
    engine.close(playing);
    engine.close(pressed);
}

TEST_F(AudioEngineTest, StopAtTheVeryEndStillGivesNoNotice)
{
    const StreamHandle stream = playWatched("short_50ms.wav", 0);
    // Leaves 10 frames of the clip, fewer than the 220 of the fade. The file therefore runs out
    // during the fade, and the stop must still win over the end notice.
    render(2205 - 10);
    engine.stop(stream);
    render(kRate);
    EXPECT_EQ(noticesFor(stream), 0);
}

TEST_F(AudioEngineTest, StopCloseAndAnImmediateNewStreamOnTheSameChannel)
{
    const StreamHandle first = playWatched("tone_44k.wav", 3);
    render(5000);
    engine.stop(first);
    engine.close(first);
    const StreamHandle second = playWatched("tone_cbr.mp3", 3);
    EXPECT_NE(second, first);
    // The closed stream is no longer counted as open although its fade is still sounding.
    EXPECT_EQ(engine.openStreamCount(), 1);
    const auto out = render(4000);
    EXPECT_EQ(engine.positionMs(second), framesToMs(4000));
    // The new stream sounds from its first frame on; the old one fades under it.
    EXPECT_GT(rms(out, 300, 4000, true), 0.3);

    // Playing a third stream on that channel fades the second without a notice.
    const StreamHandle third = playWatched("tone_44k.wav", 3);
    // Longer than the 5 ms fade, so the position of the second stream has come to rest when it is
    // read.
    render(1000);
    const int stoppedAt = engine.positionMs(second);
    // Three seconds take the third stream to its own end, while the replaced one must stay where
    // it stopped.
    render(kRate * 3);
    EXPECT_EQ(engine.positionMs(second), stoppedAt);
    EXPECT_EQ(noticesFor(first), 0);
    EXPECT_EQ(noticesFor(second), 0);
    EXPECT_EQ(noticesFor(third), 1);
}

TEST_F(AudioEngineTest, ThirtyChannelsPlayAtOnceAndAllEnd)
{
    const char* files[] = {"tone_cbr.mp3", "tone_44k.wav", "tone.ogg", "tone_vbr_noxing.mp3", "tone.flac"};
    std::vector<StreamHandle> streams;
    for (int channel = 0; channel < 30; ++channel)
        streams.push_back(playWatched(files[channel % 5], channel, channel));
    ASSERT_EQ(engine.openStreamCount(), 30);
    const auto out = render(kRate / 2);
    for (StreamHandle stream : streams)
        EXPECT_EQ(engine.positionMs(stream), 500);
    // Thirty clips together go far beyond full scale, so this holds only if the mix is limited to
    // the range from -1 to 1.
    for (const Frame& f : out)
        ASSERT_TRUE(std::abs(f.left) <= 1.0f && std::abs(f.right) <= 1.0f);
    render(kRate * 3);
    ASSERT_TRUE(engine.waitForNotices());
    for (StreamHandle stream : streams)
        EXPECT_EQ(notices.countFor(stream), 1);
    for (StreamHandle stream : streams)
        engine.close(stream);
    EXPECT_EQ(engine.openStreamCount(), 0);
}

// ------------------------------------------------------- bad input, handles

TEST_F(AudioEngineTest, UnplayableFilesGiveNoHandle)
{
    for (const std::string& path :
         {fixturePath("not_audio.txt"), fixturePath("empty.wav"), fixturePath("no_such_file.wav"), fixturePath("")}) {
        EXPECT_EQ(engine.open(path), 0u) << path;
    }
    EXPECT_EQ(engine.openStreamCount(), 0);
}

TEST_F(AudioEngineTest, NoHandleClosedHandleAndUnknownHandleAreHarmless)
{
    const StreamHandle closed = openFixture("short_50ms.wav");
    engine.play(0, closed);
    engine.close(closed);
    // Covers the value for no stream, a handle that was valid once and a number that was not
    // handed out here. Lengths and positions must read 0, and the handler set on them must stay
    // silent.
    for (const StreamHandle stream : {StreamHandle{0}, closed, StreamHandle{123456}}) {
        EXPECT_EQ(engine.lengthMs(stream), 0);
        EXPECT_EQ(engine.positionMs(stream), 0);
        engine.setLoopCount(stream, -1);
        engine.setEndCallback(stream, notices.handler(), 1);
        engine.play(0, stream);
        engine.stop(stream);
        engine.close(stream);
    }
    render(kRate / 10);
    EXPECT_TRUE(engine.waitForNotices());
    EXPECT_TRUE(notices.all().empty());
    // Handles are never reused.
    const StreamHandle next = openFixture("short_50ms.wav");
    EXPECT_GT(next, closed);
}

TEST_F(AudioEngineTest, ChannelOutOfRangeIsIgnored)
{
    const StreamHandle stream = openFixture("short_50ms.wav");
    // With 30 channels this is the first number past the end, and -1 below is the one before the
    // start.
    engine.play(30, stream);
    engine.play(-1, stream);
    // At 100 ms this is twice the length of the clip, so a position still at 0 shows that it did
    // not start.
    render(kRate / 10);
    EXPECT_EQ(engine.positionMs(stream), 0);
}

// The press's one call: loops and end notice set before the first frame.
TEST_F(AudioEngineTest, StartPlaysTheClipWithItsLoopsAndEndsWithItsValue)
{
    constexpr std::int64_t pass = 11025;
    AudioEngine::StartOptions options;
    options.loops = 2;
    options.onEnd = notices.handler();
    options.userValue = 9;
    const StreamHandle stream = engine.start(3, fixturePath("ramp_250ms.wav"), options);
    ASSERT_NE(stream, 0u);
    // The stream is already playing when start() returns. Two loops after the first pass put the
    // end at frame 33075.
    EXPECT_EQ(renderToEnd(stream, 3 * pass), 3 * pass);
    const auto all = notices.all();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].value, 9);
}

TEST_F(AudioEngineTest, AStartThatCannotBeLeavesNothingOpen)
{
    struct Case {
        int channel;
        std::string path;
    };
    // The last two cases pair a playable file with an invalid channel, so start() must also leave
    // nothing open when the file itself is fine.
    for (const Case& c : {Case{0, fixturePath("not_audio.txt")}, Case{0, fixturePath("no_such_file.wav")},
                          Case{30, fixturePath("short_50ms.wav")}, Case{-1, fixturePath("short_50ms.wav")}}) {
        AudioEngine::StartOptions options;
        options.onEnd = notices.handler();
        EXPECT_EQ(engine.start(c.channel, c.path, options), 0u) << c.channel << " " << c.path;
    }
    EXPECT_EQ(engine.openStreamCount(), 0);
    render(kRate / 10);
    EXPECT_TRUE(engine.waitForNotices());
    EXPECT_TRUE(notices.all().empty());
}

TEST(AudioEngineLifetime, WithoutInitNothingOpens)
{
    AudioEngine engine;
    EXPECT_FALSE(engine.isInitialised());
    EXPECT_EQ(engine.open(fixturePath("tone_44k.wav")), 0u);
    engine.render(100);
    // With nothing to deliver, the wait must report success even though the engine was not set up.
    EXPECT_TRUE(engine.waitForNotices(10));
}

TEST(AudioEngineLifetime, DestroyingWithStreamsPlayingAndClosingJoinsCleanly)
{
    AudioEngine engine;
    ASSERT_TRUE(engine.init(kRate, 30, AudioOutputKind::Driven));
    for (int channel = 0; channel < 10; ++channel) {
        const StreamHandle stream = engine.open(fixturePath(channel % 2 ? "tone.opus" : "tone_vbr_noxing.mp3"));
        // Endless loops keep the streams that are not stopped below playing when the engine is
        // destroyed at the end of the test.
        engine.setLoopCount(stream, -1);
        engine.play(channel, stream);
        if (channel % 3 == 0) {
            engine.stop(stream);
            engine.close(stream);  // left for the mixer, which never runs again
        }
    }
    engine.render(1000);
}

// Without a sound card the default output keeps real time on its own: ends
// arrive without anybody calling render(). TAFELTON_AUDIO_OUTPUT=null is set
// for the tests; the wait below is bounded and ends with the notice.
TEST(AudioEngineRealTime, NullOutputPlaysToTheEnd)
{
    // These three are declared before the engine and so destroyed after it. The callback refers to
    // them from an engine thread, which may still be running until the engine is gone.
    std::mutex mutex;
    std::condition_variable cv;
    int ends = 0;
    AudioEngine engine;
    ASSERT_TRUE(engine.init(kRate, 30, AudioOutputKind::Automatic));
    // The check applies to the output without a device. If automatic selection has found a real
    // one, the test is skipped.
    if (engine.outputKind() != AudioOutputKind::RealTimeNull)
        GTEST_SKIP() << "a sound device is in use";
    const StreamHandle stream = engine.open(fixturePath("short_50ms.mp3"));
    ASSERT_NE(stream, 0u);
    engine.setEndCallback(
        stream,
        [&](StreamHandle, int) {
            std::lock_guard lock(mutex);
            ++ends;
            cv.notify_all();
        },
        0);
    engine.play(0, stream);
    std::unique_lock lock(mutex);
    // The condition is checked before waiting, so a notice that came before the lock was taken is
    // not missed. The wait gives up after ten seconds and fails instead of hanging.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return ends > 0; }));
    EXPECT_EQ(engine.positionMs(stream), engine.lengthMs(stream));
}

}  // namespace
}  // namespace tafelton
