// Even loudness on the wall: the gain a press hands to the engine, the
// switch and the target acting on slots that play, and a file still being
// measured playing at unity gain. Measured on what the driven engine mixes.

#include "audio/decode/loudnessmeter.h"
#include "models/soundoutput/startoutput.h"
#include "testsupport.h"
#include "wall/cartwall.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <vector>

using namespace tafelton;
using tafelton::test::fixturePath;
using tafelton::test::waitUntil;

namespace {

constexpr std::int64_t kRate = 44100;

class WallLoudnessTest : public ::testing::Test {
protected:
    AudioEngine engine;
    CartWall wall{startEngineForWall(engine, engineOptions(AudioOutputKind::Driven))};
    std::vector<int> told;  // slots whose loudness the wall said changed

    void SetUp() override
    {
        QObject::connect(&wall, &CartWall::loudnessChanged, [this](int slot) { told.push_back(slot); });
    }

    void assign(int slot, const char* name)
    {
        ASSERT_TRUE(wall.assignFile(slot, QString::fromStdString(fixturePath(name))));
    }
    bool measured(int slot)
    {
        return waitUntil([&] { return wall.loudness(slot).state != LoudnessState::NotMeasured; },
                         std::chrono::seconds(20));
    }
    // The loudness of the next `ms` of the mix.
    double mixedLufs(std::int64_t ms)
    {
        std::vector<StereoFrame> out(static_cast<std::size_t>(ms * kRate / 1000));
        engine.render(static_cast<std::int64_t>(out.size()), reinterpret_cast<float*>(out.data()));  // NOLINT
        const Loudness loudness = measureLoudness(out.data(), out.size(), kRate);
        return loudness.integratedLufs.value_or(-999.0);
    }
};

}  // namespace

TEST_F(WallLoudnessTest, APressPlaysAtTheTargetAndTheSwitchMovesWhatPlays)
{
    wall.setEvenLoudness(true, -18.0);
    assign(1, "sine_1k_m23.wav");
    ASSERT_TRUE(measured(1));
    const SlotLoudness shown = wall.loudness(1);
    EXPECT_EQ(shown.state, LoudnessState::Measured);
    EXPECT_NEAR(*shown.integratedLufs, -23.0, 0.1);
    EXPECT_NEAR(shown.gain.db, 5.0, 0.1);
    EXPECT_FALSE(shown.gain.capped);

    wall.press(1, false, QStringLiteral("missing"));
    ASSERT_TRUE(wall.isPlaying(1));
    EXPECT_NEAR(mixedLufs(2000), -18.0, 0.1);
    // A new target and the switch act on the slot as it plays: past the
    // ramp the mix reads the new level.
    wall.setEvenLoudness(true, -16.0);
    mixedLufs(200);
    EXPECT_NEAR(mixedLufs(1000), -16.0, 0.1);
    wall.setEvenLoudness(false, -16.0);
    mixedLufs(200);
    EXPECT_NEAR(mixedLufs(1000), -23.0, 0.1);
    EXPECT_FALSE(wall.loudness(1).gain.known);
    EXPECT_EQ(wall.loudness(1).gain.db, 0.0);
}

TEST_F(WallLoudnessTest, AFileStillBeingMeasuredPlaysAtUnityGainAndKeepsItWhenTheFiguresCome)
{
    wall.setEvenLoudness(true, -18.0);
    engine.holdPreparing(true);
    assign(2, "sine_1k_m33.wav");
    EXPECT_EQ(wall.loudness(2).state, LoudnessState::NotMeasured);
    wall.press(2, false, QStringLiteral("missing"));
    ASSERT_TRUE(wall.isPlaying(2));
    EXPECT_FALSE(wall.loudness(2).gain.known);
    EXPECT_NEAR(mixedLufs(1000), -33.0, 0.1);

    // Measured while it plays: told to the button, the level stays.
    told.clear();
    engine.holdPreparing(false);
    ASSERT_TRUE(measured(2));
    ASSERT_TRUE(waitUntil([&] { return std::count(told.begin(), told.end(), 2) > 0; }));
    EXPECT_FALSE(wall.loudness(2).gain.known) << "the gain it plays with";
    EXPECT_NEAR(mixedLufs(1000), -33.0, 0.1);
    // The next press starts at the target.
    wall.press(2, false, QStringLiteral("missing"));
    wall.press(2, false, QStringLiteral("missing"));
    ASSERT_TRUE(wall.isPlaying(2));
    EXPECT_NEAR(wall.loudness(2).gain.db, 15.0, 0.1);
    mixedLufs(100);  // the stopped stream's de-click
    EXPECT_NEAR(mixedLufs(1000), -18.0, 0.1);
}

TEST_F(WallLoudnessTest, SilentAndMissingFilesHaveNoGain)
{
    wall.setEvenLoudness(true, -18.0);
    assign(3, "silence_2s.wav");
    ASSERT_TRUE(measured(3));
    EXPECT_EQ(wall.loudness(3).state, LoudnessState::Silent);
    EXPECT_FALSE(wall.loudness(3).gain.known);

    SlotRecord gone;
    gone.filePath = QStringLiteral("/no/such/folder/gone.wav");
    gone.title = QStringLiteral("gone");
    gone.assigned = 1;
    wall.loadSlot(4, gone);
    EXPECT_EQ(wall.loudness(4).state, LoudnessState::Failed);
    EXPECT_EQ(wall.loudness(5).state, LoudnessState::NotMeasured) << "an empty slot";
}
