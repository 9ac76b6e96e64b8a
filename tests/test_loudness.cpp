// Even loudness: files measured after EBU R128, the gain that brings them to
// a target and its cap at the true peak, and what the engine then plays.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/decode/loudnessmeter.h"
#include "audio/engine/audioengine.h"
#include "audio/engine/loudnessgain.h"
#include "audiosupport.h"

namespace tafelton {
namespace {

using test::fixturePath;
using test::pollUntil;

constexpr int kRate = 44100;

// EBU Tech 3341, cases 1 and 2, and the quiet sine with a click; measured as
// the mixer plays them (resampled from 48 kHz to the mix rate).
TEST(LoudnessMeter, ReadsTheTech3341SinesToATenthOfALu)
{
    struct Case {
        const char* file;
        double lufs;
        double tolerance;
        double peakFrom;
        double peakTo;
    };
    // The click's 4 samples lift the 400-ms blocks around it a little.
    for (const Case& c :
         {Case{"sine_1k_m23.wav", -23.0, 0.1, -23.2, -22.8}, Case{"sine_1k_m33.wav", -33.0, 0.1, -33.2, -32.8},
          Case{"sine_1k_m23_long.flac", -23.0, 0.1, -23.2, -22.8},
          Case{"sine_1k_m33_click.wav", -33.0, 0.3, -2.0, 0.0}}) {
        const auto loudness = measureFileLoudness(fixturePath(c.file), kRate);
        ASSERT_TRUE(loudness) << c.file;
        ASSERT_EQ(loudness->state, LoudnessState::Measured) << c.file;
        EXPECT_NEAR(*loudness->integratedLufs, c.lufs, c.tolerance) << c.file;
        ASSERT_TRUE(loudness->truePeakDbtp) << c.file;
        EXPECT_GE(*loudness->truePeakDbtp, c.peakFrom) << c.file;
        EXPECT_LE(*loudness->truePeakDbtp, c.peakTo) << c.file;
    }
}

TEST(LoudnessMeter, SilenceAndFilesThatDoNotOpenHaveNoLoudness)
{
    const auto silent = measureFileLoudness(fixturePath("silence_2s.wav"), kRate);
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->state, LoudnessState::Silent);
    EXPECT_FALSE(silent->integratedLufs);
    EXPECT_FALSE(silent->truePeakDbtp);  // not a single sample above zero
    for (const char* name : {"not_audio.txt", "empty.wav", "no_such_file.wav"}) {
        const auto failed = measureFileLoudness(fixturePath(name), kRate);
        ASSERT_TRUE(failed) << name;
        EXPECT_EQ(failed->state, LoudnessState::Failed) << name;
    }
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(measureFileLoudness(fixturePath("sine_1k_m23.wav"), kRate, &cancel));
}

FileMeasurement measured(double lufs, double peak)
{
    FileMeasurement m;
    m.frames = kRate;
    m.rate = kRate;
    m.loudness = LoudnessState::Measured;
    m.integratedLufs = lufs;
    m.truePeakDbtp = peak;
    return m;
}

TEST(LoudnessGain, BringsTheFileToTheTargetButNeverItsTruePeakAboveMinusOne)
{
    struct Case {
        double lufs;
        double peak;
        double target;
        double db;
        bool capped;
    };
    for (const Case& c : {
             Case{-23, -23, -18, 5, false},       // a sine raised
             Case{-10, -0.1, -18, -8, false},     // a loud master lowered
             Case{-33, -20, -16, 17, false},      // a long way up, with room to spare
             Case{-33, -10, -16, 9, true},        // the peak holds it at -1 dBTP
             Case{-18.5, -0.2, -18, -0.8, true},  // no raise past -1 dBTP, even by half a dB
             Case{-18, -1, -18, 0, false},        // on the target already
         }) {
        const LoudnessGain gain = loudnessGain(measured(c.lufs, c.peak), c.target);
        EXPECT_TRUE(gain.known);
        EXPECT_NEAR(gain.db, c.db, 1e-9) << c.lufs << " " << c.peak << " " << c.target;
        EXPECT_EQ(gain.capped, c.capped) << c.lufs << " " << c.peak << " " << c.target;
        EXPECT_LE(c.peak + gain.db, kTruePeakCeilingDbtp + 1e-9);
    }
    EXPECT_NEAR(loudnessGain(measured(-24, -20), -18).factor(), 1.9952623f, 1e-6);
    for (const LoudnessState state : {LoudnessState::NotMeasured, LoudnessState::Silent, LoudnessState::Failed}) {
        FileMeasurement m = measured(-30, -20);
        m.loudness = state;
        const LoudnessGain gain = loudnessGain(m, -18);
        EXPECT_FALSE(gain.known);
        EXPECT_EQ(gain.factor(), 1.0f);
    }
}

class EngineLoudnessTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine.init(kRate, 4, AudioOutputKind::Driven)); }

    // The file prepared on the channel once its loudness is known.
    FileMeasurement prepareAndMeasure(int channel, const std::string& path)
    {
        engine.prepare(channel, path);
        std::optional<FileMeasurement> m;
        EXPECT_TRUE(pollUntil(
            [&] {
                m = engine.measurement(path);
                return m && m->loudness != LoudnessState::NotMeasured;
            },
            std::chrono::seconds(20)));
        return m.value_or(FileMeasurement{});
    }

    // Plays the file at the gain even loudness gives it, and measures what
    // comes out of the mix.
    Loudness playAtTarget(int channel, const std::string& path, double target, std::int64_t frames)
    {
        const FileMeasurement m = prepareAndMeasure(channel, path);
        AudioEngine::StartOptions options;
        options.gain = loudnessGain(m, target).factor();
        const StreamHandle stream = engine.start(channel, path, options);
        EXPECT_NE(stream, 0u);
        std::vector<float> out(static_cast<std::size_t>(2 * frames));
        engine.render(frames, out.data());
        engine.close(stream);
        // NOLINTNEXTLINE: interleaved stereo floats are StereoFrames.
        return measureLoudness(reinterpret_cast<const StereoFrame*>(out.data()), static_cast<std::size_t>(frames),
                               kRate);
    }

    AudioEngine engine;
};

// Both ways a file is measured: a clip decoded whole from its memory, a long
// file by decoding it again; the mix then reads the target.
TEST_F(EngineLoudnessTest, APreparedFileIsMeasuredAndPlaysAtTheTarget)
{
    for (const char* name : {"sine_1k_m23.wav", "sine_1k_m23_long.flac"}) {
        const Loudness played = playAtTarget(0, fixturePath(name), -18.0, 5 * kRate);
        ASSERT_EQ(played.state, LoudnessState::Measured) << name;
        EXPECT_NEAR(*played.integratedLufs, -18.0, 0.1) << name;
    }
    const Loudness quiet = playAtTarget(1, fixturePath("sine_1k_m33.wav"), -23.0, 5 * kRate);
    EXPECT_NEAR(*quiet.integratedLufs, -23.0, 0.1);
}

TEST_F(EngineLoudnessTest, AClickHoldsTheGainSoThatTheMixPeaksAtMinusOneDbtp)
{
    const Loudness played = playAtTarget(0, fixturePath("sine_1k_m33_click.wav"), -16.0, 5 * kRate);
    ASSERT_EQ(played.state, LoudnessState::Measured);
    EXPECT_NEAR(*played.truePeakDbtp, kTruePeakCeilingDbtp, 0.15);
    EXPECT_LT(*played.integratedLufs, -20.0) << "held back well below the target";
}

TEST_F(EngineLoudnessTest, TheMeasurementIsKeptWithTheLengthAndToldToTheListener)
{
    std::atomic<int> told{-1};
    engine.setLoudnessListener([&](int channel) { told = channel; });
    const FileMeasurement silent = prepareAndMeasure(2, fixturePath("silence_2s.wav"));
    EXPECT_EQ(silent.loudness, LoudnessState::Silent);
    EXPECT_EQ(silent.frames, 2 * kRate);
    EXPECT_TRUE(pollUntil([&] { return told == 2; }));
    engine.setLoudnessListener(nullptr);
    // Known from here on: a second slot with the file is not measured again.
    engine.prepare(3, fixturePath("silence_2s.wav"));
    EXPECT_TRUE(pollUntil([&] { return engine.preparedCount() == 2; }));
    EXPECT_EQ(engine.measurement(fixturePath("silence_2s.wav")), silent);
    EXPECT_EQ(engine.measurement(fixturePath("no_such_file.wav")), std::nullopt);
}

}  // namespace
}  // namespace tafelton
