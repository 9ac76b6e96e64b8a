// The engine's output: never silent without saying so, and back after a
// loss. A stand-in device (tests/standinoutput.h) plays the sound card; the
// watchdog runs on quick timings, and every wait is bounded.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "audio/engine/audioengine.h"
#include "audio/output/outputgate.h"
#include "audio/output/soundserver.h"
#include "audiosupport.h"
#include "standinoutput.h"

namespace tafelton {
namespace {

using test::fixturePath;
using test::pollUntil;
using test::StandInDevice;

class OutputTest : public ::testing::Test {
protected:
    StandInDevice device;  // outlives the engine that calls into it
    std::atomic<int> announcements{0};
    AudioEngine engine;

    bool start(OutputChoice choice = {})
    {
        AudioEngine::Options options = device.options();
        options.choice = choice;
        engine.addOutputListener([this] { ++announcements; });
        return engine.init(44100, 30, options);
    }

    StreamHandle playLooped(int channel)
    {
        const StreamHandle stream = engine.open(fixturePath("tone_44k.wav"));
        if (stream) {
            engine.setLoopCount(stream, -1);
            EXPECT_TRUE(engine.play(channel, stream));
        }
        return stream;
    }

    bool sounds(std::chrono::milliseconds within = std::chrono::milliseconds(5000))
    {
        device.takePeak();
        return pollUntil([&] { return device.takePeak() > 300; }, within);
    }

    void loseDevice()
    {
        device.present = false;
        device.stalled = true;
    }
    void bringDeviceBack()
    {
        device.stalled = false;
        device.present = true;
    }
};

TEST_F(OutputTest, WithoutADeviceTheEngineHasNotStartedAndSaysWhy)
{
    device.present = false;
    EXPECT_FALSE(start());
    EXPECT_TRUE(engine.isInitialised());
    EXPECT_FALSE(engine.outputAvailable());
    EXPECT_EQ(engine.outputProblem(), (OutputProblem{OutputProblem::Kind::NoDevice, device.absentReason}));
    EXPECT_EQ(engine.open(fixturePath("tone_44k.wav")), 0u);
    EXPECT_NE(engine.outputKind(), AudioOutputKind::RealTimeNull);
}

TEST_F(OutputTest, ADeviceThatComesLaterIsTakenAndAnnounced)
{
    device.present = false;
    ASSERT_FALSE(start());
    device.present = true;
    // The state is set before the listener runs: wait for both.
    ASSERT_TRUE(pollUntil([&] { return engine.outputAvailable() && announcements.load() >= 1; }));
    EXPECT_EQ(engine.outputProblem().kind, OutputProblem::Kind::None);
    ASSERT_NE(playLooped(0), 0u);
    EXPECT_TRUE(sounds());
}

TEST_F(OutputTest, AStalledDeviceLosesEveryStreamAndTheFirstPlayAfterItsReturnSounds)
{
    ASSERT_TRUE(start());
    const StreamHandle a = playLooped(0);
    const StreamHandle b = playLooped(1);
    ASSERT_TRUE(sounds());
    const int announcedBefore = announcements.load();

    loseDevice();
    // Unavailable first, announced after the streams were marked lost.
    ASSERT_TRUE(pollUntil([&] { return !engine.outputAvailable() && announcements.load() > announcedBefore; }));
    // Lost, or already the reason the first retry gave.
    EXPECT_NE(engine.outputProblem().kind, OutputProblem::Kind::None);
    EXPECT_TRUE(engine.isLost(a));
    EXPECT_TRUE(engine.isLost(b));
    EXPECT_EQ(engine.open(fixturePath("tone_44k.wav")), 0u);  // nothing starts into the void
    EXPECT_EQ(engine.counters().outputLosses, 1u);

    bringDeviceBack();
    ASSERT_TRUE(pollUntil([&] { return engine.outputAvailable(); }));
    engine.close(a);
    engine.close(b);
    EXPECT_FALSE(sounds(std::chrono::milliseconds(100))) << "a lost stream came back";
    const StreamHandle c = playLooped(2);
    ASSERT_NE(c, 0u);
    EXPECT_FALSE(engine.isLost(c));
    EXPECT_TRUE(sounds());
    engine.close(c);
    EXPECT_TRUE(pollUntil([&] { return engine.openStreamCount() == 0; }));
}

TEST_F(OutputTest, AnErrorReportedByTheDeviceIsALossWithItsReason)
{
    ASSERT_TRUE(start());
    const StreamHandle a = playLooped(0);
    device.broken = true;
    ASSERT_TRUE(pollUntil([&] { return !engine.outputAvailable() && engine.isLost(a); }));
    EXPECT_EQ(engine.outputProblem(), (OutputProblem{OutputProblem::Kind::Lost, "the stand-in broke"}));
    device.broken = false;
    ASSERT_TRUE(pollUntil([&] { return engine.outputAvailable(); }));
    // Opened again; how often depends on whether a retry came before the
    // repair (it opens, then breaks again) on a busy machine.
    EXPECT_GE(device.opened.load(), 2);
}

TEST_F(OutputTest, AnotherChoiceReopensTheDeviceAndPlayingStreamsGoOn)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(device.lastChoice().latency, LatencyPreset::Normal);
    const StreamHandle a = playLooped(0);
    ASSERT_TRUE(sounds());

    const OutputChoice safe{"", LatencyPreset::Safe};
    const int announcedBefore = announcements.load();
    engine.chooseOutput(safe);
    ASSERT_TRUE(pollUntil([&] { return device.opened.load() == 2 && engine.outputAvailable(); }));
    // Whoever chose hears the outcome, even though it is "runs" as before.
    EXPECT_TRUE(pollUntil([&] { return announcements.load() > announcedBefore; }));
    EXPECT_EQ(device.lastChoice(), safe);
    EXPECT_EQ(engine.outputChoice(), safe);
    EXPECT_FALSE(engine.isLost(a));
    EXPECT_TRUE(sounds());

    // A choice that cannot be opened loses what played, and says why.
    device.present = false;
    engine.chooseOutput(OutputChoice{"Studio desk", LatencyPreset::Low});
    ASSERT_TRUE(pollUntil([&] { return !engine.outputAvailable(); }));
    EXPECT_EQ(engine.outputProblem().kind, OutputProblem::Kind::NoDevice);
    EXPECT_TRUE(engine.isLost(a));
}

// The sound server goes away while a clip plays (killed, restarted): a
// stand-in takes over after the loss, and once the server is back the sound
// moves there by itself, without ending what plays on the stand-in.
TEST_F(OutputTest, AfterALossAStandInPlaysUntilThePreferredOutputReturns)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(engine.outputRoute(), "best");
    EXPECT_FALSE(engine.outputOnFallback());
    const StreamHandle a = playLooped(0);
    ASSERT_TRUE(sounds());

    device.preferredClosed = true;
    loseDevice();
    // Unavailable first; the streams are marked lost right after.
    ASSERT_TRUE(pollUntil([&] { return !engine.outputAvailable() && engine.isLost(a); }));
    bringDeviceBack();
    ASSERT_TRUE(pollUntil([&] { return engine.outputAvailable(); }));
    EXPECT_EQ(engine.outputRoute(), "second best");
    EXPECT_TRUE(engine.outputOnFallback());
    const StreamHandle b = playLooped(1);
    ASSERT_NE(b, 0u);
    ASSERT_TRUE(sounds());

    // While the server stays away it is asked for again and again, and the
    // stand-in is never closed for that.
    const int openedOnStandIn = device.opened.load();
    EXPECT_FALSE(pollUntil([&] { return device.opened.load() != openedOnStandIn || !engine.outputOnFallback(); },
                           std::chrono::milliseconds(100)));

    const int announcedBefore = announcements.load();
    device.preferredClosed = false;
    ASSERT_TRUE(pollUntil([&] { return !engine.outputOnFallback(); }));
    EXPECT_EQ(engine.outputRoute(), "best");
    EXPECT_TRUE(pollUntil([&] { return announcements.load() > announcedBefore; })) << "the window is not told";
    EXPECT_TRUE(engine.outputAvailable());
    EXPECT_FALSE(engine.isLost(b));
    EXPECT_TRUE(sounds());
    EXPECT_EQ(engine.counters().outputLosses, 1u) << "the return counted as a loss";
    // Back on the preferred output nothing is tried any more.
    const int openedOnReturn = device.opened.load();
    EXPECT_FALSE(pollUntil([&] { return device.opened.load() != openedOnReturn; }, std::chrono::milliseconds(100)));
}

// Two outputs during a hand-over call the mixer through their gates: only
// the open gate's calls reach it, and never while the other's call is still
// inside; a call kept out plays silence.
TEST(OutputGate, OnlyTheOpenGateReachesTheMixerAndNeverTwoAtOnce)
{
    struct Mixer {
        int calls = 0;
        int inside = 0;
        int overlaps = 0;
        std::function<void()> during;
        static void render(void* self, float* out, std::size_t frames, bool)
        {
            auto* m = static_cast<Mixer*>(self);
            if (++m->inside > 1)
                ++m->overlaps;
            ++m->calls;
            std::fill(out, out + 2 * frames, 0.5f);
            if (m->during)
                std::exchange(m->during, nullptr)();
            --m->inside;
        }
    } mixer;
    OutputGate::Shared shared;
    OutputGate oldOutput(shared, &Mixer::render, &mixer);
    OutputGate newOutput(shared, &Mixer::render, &mixer);
    float buffer[8];
    const auto peak = [&] { return *std::max_element(buffer, buffer + 8); };

    OutputGate::render(&oldOutput, buffer, 4, false);
    EXPECT_EQ(peak(), 0.0f) << "a gate that was never opened let a call through";
    oldOutput.openExclusively();
    OutputGate::render(&newOutput, buffer, 4, false);
    EXPECT_EQ(peak(), 0.0f);
    EXPECT_EQ(mixer.calls, 0);

    // The hand-over comes while the old output's call is inside the mixer.
    float newBuffer[8];
    mixer.during = [&] {
        newOutput.openExclusively();
        OutputGate::render(&newOutput, newBuffer, 4, false);
    };
    OutputGate::render(&oldOutput, buffer, 4, false);
    EXPECT_EQ(peak(), 0.5f);
    EXPECT_EQ(*std::max_element(newBuffer, newBuffer + 8), 0.0f);
    EXPECT_EQ(mixer.calls, 1);

    OutputGate::render(&newOutput, buffer, 4, false);
    EXPECT_EQ(peak(), 0.5f);
    OutputGate::render(&oldOutput, buffer, 4, false);
    EXPECT_EQ(peak(), 0.0f) << "the closed gate still reaches the mixer";
    EXPECT_EQ(mixer.calls, 2);
    EXPECT_EQ(mixer.overlaps, 0);
}

// The server says what it is; PipeWire's layer for the PulseAudio protocol
// says so in its name.
TEST(SoundServer, TheServersNameChoosesTheRoute)
{
    const struct {
        const char* name;
        ServerRoute route;
    } cases[] = {
        {"", ServerRoute::None},
        {"pulseaudio", ServerRoute::Pulse},
        {"PulseAudio (on PipeWire 0.3.65)", ServerRoute::PipeWire},
        {"PulseAudio (on PIPEWIRE 1.2.7)", ServerRoute::PipeWire},
        {"some other server", ServerRoute::Pulse},
    };
    for (const auto& c : cases)
        EXPECT_EQ(routeForServer(c.name), c.route) << c.name;
}

// The built-in automatic output, whatever this machine has: a device, or a
// reason why not, and never the silent null output in its place.
TEST(BuiltInOutput, AutomaticNeverFallsBackToTheNullOutput)
{
    const char* saved = std::getenv("TAFELTON_AUDIO_OUTPUT");
    const std::string restore = saved ? saved : "";
    unsetenv("TAFELTON_AUDIO_OUTPUT");
    {
        AudioEngine engine;
        const bool started = engine.init(44100, 30, AudioOutputKind::Automatic);
        EXPECT_NE(engine.outputKind(), AudioOutputKind::RealTimeNull);
        if (started) {
            EXPECT_EQ(engine.outputProblem().kind, OutputProblem::Kind::None);
        } else {
            EXPECT_FALSE(engine.outputAvailable());
            EXPECT_NE(engine.outputProblem().kind, OutputProblem::Kind::None);
            EXPECT_FALSE(engine.outputProblem().detail.empty()) << "no reason given";
            EXPECT_EQ(engine.open(fixturePath("tone_44k.wav")), 0u);
        }
    }
    if (saved)
        setenv("TAFELTON_AUDIO_OUTPUT", restore.c_str(), 1);
}

}  // namespace
}  // namespace tafelton

namespace tafelton {
namespace {

// An output that keeps a long queue ahead of the listener: the countdown
// reads what is heard, not what was mixed, and the end comes when the last
// frame is heard.
TEST(QueuedOutput, PositionAndEndFollowWhatIsHeardNotWhatWasMixed)
{
    test::StandInQueue queue;
    queue.heardAfter = 2048;
    AudioEngine engine;
    ASSERT_TRUE(engine.init(44100, 30, queue.options()));
    const StreamHandle stream = engine.open(fixturePath("short_50ms.wav"));  // 2205 frames
    ASSERT_NE(stream, 0u);
    std::atomic<int> ends{0};
    engine.setEndCallback(
        stream, [&](StreamHandle, int) { ++ends; }, 0);
    ASSERT_TRUE(engine.play(0, stream));
    queue.pump(4096);  // all of it mixed, 1891 frames of silence queued after it
    EXPECT_EQ(engine.positionMs(stream), 2048 * 1000 / 44100);
    ASSERT_TRUE(engine.waitForNotices());  // every end the mixer told of so far
    EXPECT_EQ(ends.load(), 0);
    queue.pump(512);  // its last frame is heard now
    ASSERT_TRUE(engine.waitForNotices());
    EXPECT_EQ(ends.load(), 1);
    EXPECT_EQ(engine.positionMs(stream), 2205 * 1000 / 44100);
    engine.close(stream);
}

// Talk-over through a sound server's queue: the ramp starts in the queued
// audio right behind the read index (plus the output's margin), as a press
// does, rather than a whole queue later; the next call goes on along it.
TEST(SoundServerQueue, TalkOverRampsFromTheRewritePointInTheQueue)
{
    test::StandInQueue queue;
    AudioEngine engine;
    ASSERT_TRUE(engine.init(44100, 30, queue.options()));
    // Decoded whole beforehand, so that no decoder falls behind the pumps.
    engine.prepare(0, fixturePath("level_3s.wav"));  // 0.5 left
    ASSERT_TRUE(pollUntil([&] { return engine.preparedCount() == 1; }));
    const StreamHandle stream = engine.openPrepared(0, fixturePath("level_3s.wav"));
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(engine.play(0, stream));
    queue.pump(8192);
    queue.played(1000);
    engine.setTalkOver(12.0, 200);
    const std::int64_t from = 1000 + static_cast<std::int64_t>(test::StandInQueue::kMargin);
    ASSERT_EQ(queue.rewrittenFrom(), from);
    queue.pump(8192);
    const std::vector<float> heard = queue.history();
    const float low = std::pow(10.0f, -12.0f / 20.0f);
    const std::int64_t ramp = 44100 / 5;
    for (std::int64_t f = 0; f < static_cast<std::int64_t>(heard.size() / 2); f += 97) {
        const std::int64_t done = f - from + 1;
        const float gain = done <= 0 ? 1.0f : done >= ramp ? low : 1.0f + (low - 1.0f) * done / ramp;
        ASSERT_NEAR(heard[static_cast<std::size_t>(2 * f)], 0.5f * gain, 1e-4f) << "frame " << f;
    }
    engine.close(stream);
}

}  // namespace
}  // namespace tafelton
