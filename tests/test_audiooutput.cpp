// The engine's output: never silent without saying so, and back after a
// loss. A stand-in device (tests/standinoutput.h) plays the sound card; the
// watchdog runs on quick timings, and every wait is bounded.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "cartwall/audioengine.h"
#include "standinoutput.h"
#include "testsupport.h"

namespace tafelton {
namespace {

using test::fixturePath;
using test::StandInDevice;
using test::waitUntil;

class OutputTest : public ::testing::Test {
protected:
    StandInDevice device;  // outlives the engine that calls into it
    std::atomic<int> announcements{0};
    AudioEngine engine;

    bool start(OutputChoice choice = {})
    {
        AudioEngine::Options options = device.options();
        options.choice = choice;
        engine.setOutputListener([this] { ++announcements; });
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
        return waitUntil([&] { return device.takePeak() > 300; }, within);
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
    ASSERT_TRUE(waitUntil([&] { return engine.outputAvailable() && announcements.load() >= 1; }));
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
    ASSERT_TRUE(waitUntil([&] { return !engine.outputAvailable() && announcements.load() > announcedBefore; }));
    // Lost, or already the reason the first retry gave.
    EXPECT_NE(engine.outputProblem().kind, OutputProblem::Kind::None);
    EXPECT_TRUE(engine.isLost(a));
    EXPECT_TRUE(engine.isLost(b));
    EXPECT_EQ(engine.open(fixturePath("tone_44k.wav")), 0u);  // nothing starts into the void
    EXPECT_EQ(engine.counters().outputLosses, 1u);

    bringDeviceBack();
    ASSERT_TRUE(waitUntil([&] { return engine.outputAvailable(); }));
    engine.close(a);
    engine.close(b);
    EXPECT_FALSE(sounds(std::chrono::milliseconds(100))) << "a lost stream came back";
    const StreamHandle c = playLooped(2);
    ASSERT_NE(c, 0u);
    EXPECT_FALSE(engine.isLost(c));
    EXPECT_TRUE(sounds());
    engine.close(c);
    EXPECT_TRUE(waitUntil([&] { return engine.openStreamCount() == 0; }));
}

TEST_F(OutputTest, AnErrorReportedByTheDeviceIsALossWithItsReason)
{
    ASSERT_TRUE(start());
    const StreamHandle a = playLooped(0);
    device.broken = true;
    ASSERT_TRUE(waitUntil([&] { return !engine.outputAvailable(); }));
    EXPECT_EQ(engine.outputProblem(), (OutputProblem{OutputProblem::Kind::Lost, "the stand-in broke"}));
    EXPECT_TRUE(engine.isLost(a));
    device.broken = false;
    ASSERT_TRUE(waitUntil([&] { return engine.outputAvailable(); }));
    EXPECT_EQ(device.opened.load(), 2);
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
    ASSERT_TRUE(waitUntil([&] { return device.opened.load() == 2 && engine.outputAvailable(); }));
    // Whoever chose hears the outcome, even though it is "runs" as before.
    EXPECT_TRUE(waitUntil([&] { return announcements.load() > announcedBefore; }));
    EXPECT_EQ(device.lastChoice(), safe);
    EXPECT_EQ(engine.outputChoice(), safe);
    EXPECT_FALSE(engine.isLost(a));
    EXPECT_TRUE(sounds());

    // A choice that cannot be opened loses what played, and says why.
    device.present = false;
    engine.chooseOutput(OutputChoice{"Studio desk", LatencyPreset::Low});
    ASSERT_TRUE(waitUntil([&] { return !engine.outputAvailable(); }));
    EXPECT_EQ(engine.outputProblem().kind, OutputProblem::Kind::NoDevice);
    EXPECT_TRUE(engine.isLost(a));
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
