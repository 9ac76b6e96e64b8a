#include "models/soundoutput/startoutput.h"
#include "standinoutput.h"
#include "testsupport.h"
#include "wall/cartwall.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <atomic>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace tafelton;
using tafelton::test::fixturePath;
using tafelton::test::StandInDevice;
using tafelton::test::waitUntil;

namespace {

// A two-second tone; any short clip of known length does.
const char* const kClip = "tone_44k.wav";
constexpr std::int64_t kRate = 44100;

QString clip()
{
    return QString::fromStdString(fixturePath(kClip));
}

class CartWallTest : public ::testing::Test {
protected:
    // Declared before the wall, which is built on it: members are created in this order and
    // destroyed in reverse, so the engine is there for the wall's whole life.
    AudioEngine engine;
    CartWall wall{startEngineForWall(engine, engineOptions(AudioOutputKind::Driven))};

    void render(std::int64_t ms) { engine.render(ms * kRate / 1000); }
    // Delivers the end notices that are due and runs their queued hand-over.
    void deliverNotices()
    {
        ASSERT_TRUE(engine.waitForNotices());
        QCoreApplication::processEvents();
    }
    void assign(int slot, std::int16_t loop = 0)
    {
        ASSERT_TRUE(wall.assignFile(slot, clip()));
        wall.items()[slot].loop = loop;
    }
};

}  // namespace

TEST_F(CartWallTest, ResetCartEmptiesEverySlot)
{
    assign(3, -1);
    wall.setColor(3, wall.colors().played);
    wall.emptyAllSlots();
    for (int n = 1; n <= kSlotCount; ++n) {
        EXPECT_EQ(wall.caption(n), QString::number(n) + QStringLiteral("\r\n--:--"));
        EXPECT_EQ(wall.color(n), wall.colors().empty);
        EXPECT_EQ(wall.items()[n].title, QString::number(n));
        EXPECT_FALSE(wall.items()[n].isAssigned());
    }
}

TEST_F(CartWallTest, AssigningMeasuresTheFileAndClosesIt)
{
    const QString path = clip();
    ASSERT_TRUE(wall.assignFile(4, path));
    const SlotRecord& item = wall.items()[4];
    EXPECT_EQ(item.filePath, path);
    EXPECT_EQ(item.title, QStringLiteral("tone_44k"));
    EXPECT_EQ(item.assigned, 1);
    EXPECT_NEAR(item.lengthMs, 2000, 1);
    EXPECT_EQ(wall.caption(4), QStringLiteral("tone_44k\r\n0:02"));
    EXPECT_EQ(wall.color(4), wall.colors().ready);
    EXPECT_EQ(wall.stream(4), 0u);
    EXPECT_EQ(engine.openStreamCount(), 0);

    EXPECT_FALSE(wall.assignFile(5, QString::fromStdString(fixturePath("not_audio.txt"))));
    EXPECT_FALSE(wall.items()[5].isAssigned());
    EXPECT_EQ(wall.caption(5), QStringLiteral("5\r\n--:--"));
    EXPECT_EQ(wall.stream(5), 0u);
}

TEST_F(CartWallTest, ClearSlotLeavesAPlayingSlotAlone)
{
    assign(2);
    wall.press(2, false, {});
    ASSERT_TRUE(wall.isPlaying(2));
    EXPECT_FALSE(wall.clearSlot(2));
    EXPECT_TRUE(wall.items()[2].isAssigned());
    EXPECT_EQ(wall.color(2), wall.colors().playing);

    wall.press(2, false, {});
    EXPECT_TRUE(wall.clearSlot(2));
    EXPECT_FALSE(wall.items()[2].isAssigned());
    EXPECT_EQ(wall.color(2), wall.colors().empty);
    EXPECT_TRUE(wall.clearSlot(2));  // an empty slot stays empty
}

TEST_F(CartWallTest, PressStartsAndStopsWithoutAutostop)
{
    assign(7, -1);
    wall.press(7, false, {});
    const StreamHandle first = wall.stream(7);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(wall.color(7), wall.colors().playing);
    EXPECT_EQ(wall.caption(7), QStringLiteral("tone_44k\r\n0:02"));  // as it was until the next tick

    render(5000);  // past its length: a looping slot keeps playing
    deliverNotices();
    EXPECT_EQ(wall.stream(7), first);

    wall.press(7, false, {});
    EXPECT_EQ(wall.stream(7), 0u);
    EXPECT_EQ(wall.color(7), wall.colors().played);
    EXPECT_EQ(wall.caption(7), QStringLiteral("tone_44k\r\n0:02 (L)"));
    EXPECT_EQ(engine.openStreamCount(), 0);
}

TEST_F(CartWallTest, NaturalEndTurnsTheSlotPlayed)
{
    assign(1);
    wall.press(1, false, {});
    render(2500);
    deliverNotices();
    EXPECT_EQ(wall.stream(1), 0u);
    EXPECT_EQ(wall.color(1), wall.colors().played);
    EXPECT_EQ(wall.caption(1), QStringLiteral("tone_44k\r\n0:02"));
}

// With the second argument true, a press on a playing slot is ignored and the loop flag gives no
// second pass: 2500 ms is past the end of the first. The flag itself is kept, so the caption still
// ends in (L).
TEST_F(CartWallTest, AutostopIgnoresPressesAndPlaysLoopsOnce)
{
    assign(3, -1);
    wall.press(3, true, {});
    const StreamHandle token = wall.stream(3);
    ASSERT_NE(token, 0u);
    wall.press(3, true, {});
    EXPECT_EQ(wall.stream(3), token);

    render(2500);
    deliverNotices();
    EXPECT_EQ(wall.stream(3), 0u);
    EXPECT_EQ(wall.color(3), wall.colors().played);
    EXPECT_EQ(wall.caption(3), QStringLiteral("tone_44k\r\n0:02 (L)"));
}

TEST_F(CartWallTest, EndingLoopsAfterTheirPass)
{
    assign(1, -1);
    assign(2, -1);
    wall.press(1, false, {});
    wall.press(2, false, {});
    render(2500);  // both into their second pass
    // At 2500 ms both clips are 500 ms into the pass that ends at 4000. Rendering on to 3500 must
    // leave them playing, and rendering to 4500 must end them.
    wall.endLoopsAfterPass();
    render(1000);
    deliverNotices();
    EXPECT_TRUE(wall.isPlaying(1));
    render(1000);
    deliverNotices();
    EXPECT_FALSE(wall.isPlaying(1));
    EXPECT_FALSE(wall.isPlaying(2));
    EXPECT_EQ(wall.color(2), wall.colors().played);
}

// Each start here gives the slot a new handle, and endAfterPlay acts only while the handle it is
// given is still the slot's own. Without that comparison the notice of the first stream, arriving
// after a stop and a restart, would end the second one.
TEST_F(CartWallTest, LateNoticeCannotStopANewerStream)
{
    assign(9);
    wall.press(9, false, {});
    const StreamHandle old = wall.stream(9);
    wall.press(9, false, {});  // stop
    wall.press(9, false, {});  // and start again
    const StreamHandle current = wall.stream(9);
    ASSERT_NE(current, old);

    wall.endAfterPlay(9, old);
    EXPECT_EQ(wall.stream(9), current);
    EXPECT_EQ(wall.color(9), wall.colors().playing);

    wall.press(9, false, {});
    wall.endAfterPlay(9, current);  // after a stop: nothing to do
    EXPECT_EQ(wall.stream(9), 0u);
    EXPECT_EQ(wall.color(9), wall.colors().played);
}

TEST_F(CartWallTest, CountdownAfterTicks)
{
    assign(5, -1);
    wall.press(5, false, {});
    // The renders add up to 0, 500, 1500 and 2100 ms. The time left is cut to whole seconds, so
    // 1500 ms left shows 0:01 and 500 ms left shows 0:00. At 2100 ms the loop is 100 ms into its
    // second pass with 1900 left, which is 0:01 again.
    const struct {
        std::int64_t renderMs;
        const char* caption;
    } ticks[] = {
        {0, "tone_44k\r\n0:02 (L)"},
        {500, "tone_44k\r\n0:01 (L)"},
        {1000, "tone_44k\r\n0:00 (L)"},
        {600, "tone_44k\r\n0:01 (L)"},  // into the second pass
    };
    for (const auto& t : ticks) {
        render(t.renderMs);
        wall.countdownTick();
        EXPECT_EQ(wall.caption(5).toStdString(), t.caption) << "after " << t.renderMs << " ms";
    }
    EXPECT_EQ(wall.caption(6), QStringLiteral("6\r\n--:--"));  // idle slots untouched
}

// The end warning on the driven engine: the two-second tone with a
// one-second warning. The wall reads what the engine has played, so the
// flash turns exactly on the quarter seconds counted back from the end.
TEST_F(CartWallTest, EndWarningFollowsThePlayedFrames)
{
    wall.setEndWarningSeconds(1);
    assign(1);
    EXPECT_EQ(wall.endDisplayOf(1), EndDisplay{});  // idle: nothing shown
    wall.press(1, false, {});
    const struct {
        std::int64_t atMs;  // of the pass, from the press
        double progress;
        bool warning;
        bool shade;
    } steps[] = {
        {0, 0.0, false, false},   {500, 0.25, false, false},  {999, 0.4995, false, false},
        {1000, 0.5, true, true},  {1249, 0.6245, true, true}, {1250, 0.625, true, false},
        {1500, 0.75, true, true}, {1750, 0.875, true, false}, {1999, 0.9995, true, false},
    };
    std::int64_t rendered = 0;  // frames
    for (const auto& step : steps) {
        // Whole frames up to the step's time, so that rounding cannot add up.
        engine.render(step.atMs * kRate / 1000 - rendered);
        rendered = step.atMs * kRate / 1000;
        const EndDisplay shown = wall.endDisplayOf(1);
        SCOPED_TRACE(testing::Message() << "at " << step.atMs << " ms");
        EXPECT_NEAR(shown.progress, step.progress, 1e-3);
        EXPECT_EQ(shown.warning, step.warning);
        EXPECT_EQ(shown.warningShade, step.shade);
    }
    render(100);  // at the end the warning stops, and so does the slot
    deliverNotices();
    EXPECT_FALSE(wall.isPlaying(1));
    EXPECT_EQ(wall.endDisplayOf(1), EndDisplay{});
}

// A loop warns only once it will end after its pass: with Autostop (at the
// press or switched on while it plays) or with its flag taken off; 0 seconds
// switches the warning off.
TEST_F(CartWallTest, ALoopWarnsOnlyWhenItsEndWillCome)
{
    wall.setEndWarningSeconds(1);
    const auto warnsInLastSecond = [&](int slot) {
        render(1200);
        const bool warns = wall.endDisplayOf(slot).warning;
        render(800);  // to the next pass, or the end
        return warns;
    };
    assign(1, -1);
    wall.press(1, false, {});
    EXPECT_FALSE(warnsInLastSecond(1));
    EXPECT_NEAR(wall.endDisplayOf(1).progress, 1.0, 1e-3);  // a pass boundary reads as its end
    render(500);
    EXPECT_NEAR(wall.endDisplayOf(1).progress, 0.25, 1e-3);  // the second pass from its start
    wall.endLoopsAfterPass();                                // Autostop switched on
    render(700);
    EXPECT_TRUE(wall.endDisplayOf(1).warning);
    render(800);
    deliverNotices();
    EXPECT_FALSE(wall.isPlaying(1));

    assign(2, -1);
    wall.press(2, true, {});  // Autostop: the loop plays once
    EXPECT_TRUE(warnsInLastSecond(2));
    deliverNotices();

    assign(3, -1);
    wall.press(3, false, {});
    wall.setSlotLoop(3, false);
    EXPECT_TRUE(warnsInLastSecond(3));
    deliverNotices();

    wall.setEndWarningSeconds(0);
    assign(4);
    wall.press(4, false, {});
    EXPECT_FALSE(warnsInLastSecond(4));
    wall.setEndWarningSeconds(999);
    EXPECT_EQ(wall.endWarningSeconds(), kMaxEndWarningSeconds);
}

TEST_F(CartWallTest, MissingFileShowsTheFailureCaption)
{
    SlotRecord& item = wall.items()[6];
    item.filePath = QStringLiteral("/nonexistent/gone.mp3");
    item.title = QStringLiteral("gone");
    item.lengthMs = 4000;
    item.assigned = 1;
    item.loop = -1;
    wall.setColor(6, wall.colors().played);
    for (int attempt = 0; attempt < 2; ++attempt) {
        wall.press(6, attempt == 1, QStringLiteral("not found"));
        EXPECT_EQ(wall.caption(6), QStringLiteral("gone\r\n0:04 (not found)"));
        EXPECT_EQ(wall.color(6), wall.colors().played);
        EXPECT_EQ(wall.stream(6), 0u);
    }
}

TEST_F(CartWallTest, StopAllClosesEveryStream)
{
    for (int n : {1, 15, 30}) {
        assign(n);
        wall.press(n, false, {});
    }
    EXPECT_EQ(engine.openStreamCount(), 3);
    wall.stopAll();
    for (int n : {1, 15, 30})
        EXPECT_EQ(wall.stream(n), 0u);
    EXPECT_EQ(engine.openStreamCount(), 0);
}

// Loudest sample in each stretch of the mix, ms long, from the rendered frames.
std::vector<float> peaks(const std::vector<float>& out, int ms)
{
    // Rounded down to whole frames, so 5 ms are 220. With two samples to a frame, 100 ms of mix
    // hold 4410 frames: twenty such stretches and a last one of 10 frames, which gets a peak of
    // its own.
    const std::size_t frames = static_cast<std::size_t>(ms * kRate / 1000);
    std::vector<float> result;
    for (std::size_t from = 0; from < out.size() / 2; from += frames) {
        float peak = 0;
        for (std::size_t k = from; k < std::min(from + frames, out.size() / 2); ++k)
            peak = std::max({peak, std::abs(out[2 * k]), std::abs(out[2 * k + 1])});
        result.push_back(peak);
    }
    return result;
}

class CartWallFadeTest : public CartWallTest {
protected:
    // The next ms of the mix, as interleaved samples.
    std::vector<float> mixed(std::int64_t ms)
    {
        std::vector<float> out(static_cast<std::size_t>(2 * ms * kRate / 1000));
        engine.render(ms * kRate / 1000, out.data());
        return out;
    }
};

TEST_F(CartWallFadeTest, StopAllFadesEveryPlayingSlotAndASecondOneDuringTheFadeCutsAtOnce)
{
    assign(1, -1);  // looping
    assign(2);
    assign(3);  // ready, never started
    assign(4);  // played
    for (int n : {1, 2, 4})
        wall.press(n, false, {});
    wall.press(4, false, {});
    // Slot 4 was stopped by its second press above. This lets its short de-click run out, so that
    // the peaks measured later come from slots 1 and 2 alone.
    mixed(100);

    wall.fadeOutAll(1000);
    for (int n : {1, 2}) {
        EXPECT_EQ(wall.stream(n), 0u) << n;
        EXPECT_EQ(wall.color(n), wall.colors().played) << n;
    }
    EXPECT_EQ(wall.caption(1), QStringLiteral("tone_44k\r\n0:02 (L)"));
    EXPECT_EQ(wall.caption(2), QStringLiteral("tone_44k\r\n0:02"));
    EXPECT_EQ(wall.color(3), wall.colors().ready);
    EXPECT_EQ(wall.color(4), wall.colors().played);
    EXPECT_EQ(engine.openStreamCount(), 0);
    // Falling over the second, silent after it.
    const std::vector<float> fade = peaks(mixed(1100), 100);
    // Eleven peaks of 100 ms each: index 5 covers 500 to 600 ms, 9 is the last stretch of the fade
    // and 10 the first after it, which must be exactly silent. Slot 2 has sound for 2000 ms, so it
    // is the fade that silences it and not its own end.
    EXPECT_GT(fade[0], 0.6f);
    EXPECT_GT(fade[5], 0.2f);
    EXPECT_LT(fade[5], fade[1]);
    EXPECT_LT(fade[9], 0.15f);
    EXPECT_EQ(fade[10], 0.0f);

    // Started again, then Stop all twice: the second cuts within the de-click.
    wall.press(1, false, {});
    mixed(100);
    wall.fadeOutAll(1000);
    EXPECT_GT(peaks(mixed(300), 300)[0], 0.4f);
    // No slot holds a stream at this point, since a fading one already counts as stopped, yet the
    // call must still reach the sound that is fading. In stretches of 5 ms, the first may still
    // carry sound and the second must not.
    wall.fadeOutAll(1000);
    const std::vector<float> cut = peaks(mixed(100), 5);
    EXPECT_GT(cut[0], 0.0f);
    EXPECT_EQ(cut[1], 0.0f);
    deliverNotices();
    EXPECT_EQ(wall.color(1), wall.colors().played);
}

// With a stop fade set, the press gives up the slot's stream at once while its sound goes on
// falling. The next press therefore finds an idle slot and starts it instead of stopping it, and
// for a while the old and the new sound overlap.
TEST_F(CartWallFadeTest, FadeOutOnStopCountsAsStoppedAtOnceAndAPressDuringItStartsAnew)
{
    assign(5);
    wall.setStopFadeMs(1000);
    wall.press(5, false, {});
    const StreamHandle first = wall.stream(5);
    mixed(100);
    wall.press(5, false, {});
    EXPECT_EQ(wall.stream(5), 0u);
    EXPECT_EQ(wall.color(5), wall.colors().played);
    EXPECT_GT(peaks(mixed(500), 500)[0], 0.4f);  // still sounding, falling

    wall.press(5, false, {});
    const StreamHandle second = wall.stream(5);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    // The 500 ms before the press and these 600 make 1100, past the fade of 1000. The new stream
    // counts from its own start, so its position is 600.
    mixed(600);  // the first fade is over
    EXPECT_EQ(engine.positionMs(second), 600);

    // Off again: the short de-click.
    wall.setStopFadeMs(0);
    wall.press(5, false, {});
    const std::vector<float> after = peaks(mixed(20), 10);
    EXPECT_EQ(after[1], 0.0f);
}

// ------------------------------------------------------- prepared slots

TEST_F(CartWallTest, ALoadedCartIsPreparedBehindTheLoadAndEveryPressStartsFromIt)
{
    engine.holdPreparing(true);
    const char* files[] = {"tone_44k.wav", "tone_cbr.mp3", "tone_vbr_noxing.mp3", "tone.ogg", "tone.opus", "tone.m4a"};
    for (int n = 1; n <= kSlotCount; ++n) {
        SlotRecord item;
        item.filePath = QString::fromStdString(fixturePath(files[n % 6]));
        item.title = QStringLiteral("clip %1").arg(n);
        item.lengthMs = 2000;
        item.assigned = 1;
        wall.loadSlot(n, item);
    }
    // The load is back while nothing has been prepared.
    EXPECT_EQ(engine.preparedCount(), 0);
    EXPECT_EQ(wall.color(30), wall.colors().ready);
    engine.holdPreparing(false);
    ASSERT_TRUE(waitUntil([&] { return engine.preparedCount() == kSlotCount; }));
    // A loaded record keeps the length its cart file gave.
    EXPECT_EQ(wall.items()[1].lengthMs, 2000);

    for (int n = 1; n <= kSlotCount; ++n)
        wall.press(n, false, {});
    EXPECT_EQ(engine.counters().preparedOpens, static_cast<std::uint64_t>(kSlotCount));
    render(2500);
    deliverNotices();
    for (int n = 1; n <= kSlotCount; ++n)
        EXPECT_EQ(wall.color(n), wall.colors().played) << n;
    EXPECT_EQ(engine.counters().starvations, 0u);

    // The preparation outlives the press; emptying the wall releases it.
    EXPECT_EQ(engine.preparedCount(), kSlotCount);
    EXPECT_TRUE(wall.clearSlot(4));
    EXPECT_EQ(engine.preparedCount(), kSlotCount - 1);
    wall.emptyAllSlots();
    EXPECT_EQ(engine.preparedCount(), 0);
    EXPECT_EQ(engine.preparedBytes(), 0u);
}

TEST_F(CartWallTest, APreparedSlotWhoseFileWentShowsTheFailureCaption)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone.wav"));
    ASSERT_TRUE(QFile::copy(clip(), path));
    ASSERT_TRUE(wall.assignFile(6, path));
    // The file may go only once the preparation is complete; otherwise this would merely repeat
    // the case of a file that was never there. The press has to notice the loss although the slot
    // is prepared.
    ASSERT_TRUE(waitUntil([&] { return engine.preparedCount() == 1; }));
    ASSERT_TRUE(QFile::remove(path));
    for (int attempt = 0; attempt < 2; ++attempt) {
        wall.press(6, false, QStringLiteral("not found"));
        EXPECT_EQ(wall.caption(6), QStringLiteral("gone\r\n0:02 (not found)"));
        EXPECT_EQ(wall.color(6), wall.colors().ready);
        EXPECT_FALSE(wall.isPlaying(6));
    }
}

// A file assigned again keeps the length measured the first time only while
// it is the same file: one rewritten, even with its size kept and its
// modification time set back, is measured again. Shown with a WAV whose
// header is made to claim half its data.
TEST_F(CartWallTest, ASecondAssignmentMeasuresAFileRewrittenWithItsTimeSetBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("measured.wav"));
    ASSERT_TRUE(QFile::copy(clip(), path));
    ASSERT_TRUE(wall.assignFile(1, path));
    EXPECT_EQ(wall.items()[1].lengthMs, 2000);
    ASSERT_TRUE(wall.assignFile(2, path));
    EXPECT_EQ(wall.items()[2].lengthMs, 2000);

    const auto file = std::filesystem::path(path.toStdString());
    const auto modified = std::filesystem::last_write_time(file);
    QByteArray bytes = test::fileBytes(path);
    const auto data = bytes.indexOf("data");
    ASSERT_GT(data, 0);
    const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + data + 4);
    qToLittleEndian<quint32>(size / 2, bytes.data() + data + 4);
    test::writeBytes(path, bytes);

    std::filesystem::last_write_time(file, modified);
    ASSERT_TRUE(wall.assignFile(3, path));
    EXPECT_EQ(wall.items()[3].lengthMs, 1000) << "an out-of-date length";
}

// The wall on a sound device that can be missing or go away.
class CartWallOutputTest : public ::testing::Test {
protected:
    StandInDevice device;
    std::unique_ptr<AudioEngine> engine;  // outlives the wall
    std::unique_ptr<CartWall> wall;

    std::atomic<int> announced{0};

    void start()
    {
        engine = std::make_unique<AudioEngine>();
        wall = std::make_unique<CartWall>(startEngineForWall(*engine, device.options()));
        // After the wall's own listener: once this one has run, the wall's
        // hand-over to this thread is queued, and the next events run it.
        engine->addOutputListener([this] { ++announced; });
    }
    // Waits until the engine has announced a change count times and the
    // wall has acted on it.
    bool waitForAnnouncements(
        int count, const std::function<bool()>& also = [] { return true; })
    {
        const bool came = waitUntil([&] { return announced.load() >= count && also(); });
        QCoreApplication::processEvents();
        return came;
    }
    void assignByHand(int slot)
    {
        SlotRecord& item = wall->items()[slot];
        item.filePath = clip();
        item.title = QStringLiteral("tone_44k");
        item.lengthMs = 2000;
        item.assigned = 1;
        item.loop = -1;
        wall->setColor(slot, wall->colors().ready);
    }
};

TEST_F(CartWallOutputTest, WithoutADeviceEveryPressShowsTheFailureCaption)
{
    device.present = false;
    start();
    EXPECT_FALSE(engine->outputAvailable());
    EXPECT_EQ(engine->outputProblem().kind, OutputProblem::Kind::NoDevice);
    EXPECT_EQ(engine->outputProblem().detail, device.absentReason);
    assignByHand(4);
    wall->setNoOutputText(QStringLiteral("no sound"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The output's word, not the file's: the file is fine.
        wall->press(4, attempt == 1, QStringLiteral("missing"));
        EXPECT_EQ(wall->caption(4), QStringLiteral("tone_44k\r\n0:02 (no sound)"));
        EXPECT_FALSE(wall->isPlaying(4));
        EXPECT_EQ(wall->color(4), wall->colors().ready);
    }

    // The device arrives: the window hears of it, and the next press plays.
    device.present = true;
    ASSERT_TRUE(waitForAnnouncements(1, [&] { return engine->outputAvailable(); }));
    EXPECT_TRUE(engine->outputAvailable());
    wall->press(4, false, QStringLiteral("no sound"));
    EXPECT_TRUE(wall->isPlaying(4));
}

TEST_F(CartWallOutputTest, ALostDeviceEndsEveryPlayingSlotWithTheFailureCaption)
{
    start();
    ASSERT_TRUE(engine->outputAvailable());
    for (int n : {2, 9})
        assignByHand(n);
    wall->press(2, false, QStringLiteral("old words"));
    wall->press(9, false, QStringLiteral("old words"));
    wall->setNoOutputText(QStringLiteral("gone"));  // the language changed meanwhile
    ASSERT_TRUE(wall->isPlaying(2) && wall->isPlaying(9));

    device.present = false;
    device.stalled = true;
    ASSERT_TRUE(waitForAnnouncements(1));
    EXPECT_FALSE(engine->outputAvailable());
    EXPECT_NE(engine->outputProblem().kind, OutputProblem::Kind::None);
    // The caption takes the text set last and not the one the presses brought along, so "old
    // words" must not appear. The slots turn played because they had started; a press that fails
    // without a device, as in the test above, leaves its slot ready.
    for (int n : {2, 9}) {
        EXPECT_FALSE(wall->isPlaying(n)) << n;
        EXPECT_EQ(wall->caption(n), QStringLiteral("tone_44k\r\n0:02 (gone)")) << n;
        EXPECT_EQ(wall->color(n), wall->colors().played) << n;
    }
    EXPECT_EQ(engine->openStreamCount(), 0);

    // A press while it is gone fails visibly; the first press after its
    // return plays.
    wall->press(2, false, QStringLiteral("gone"));
    EXPECT_FALSE(wall->isPlaying(2));
    device.stalled = false;
    device.present = true;
    ASSERT_TRUE(waitForAnnouncements(2, [&] { return engine->outputAvailable(); }));
    device.takePeak();
    wall->press(2, false, QStringLiteral("gone"));
    ASSERT_TRUE(wall->isPlaying(2));
    EXPECT_EQ(wall->color(2), wall->colors().playing);
    EXPECT_TRUE(waitUntil([&] { return device.takePeak() > 300; }));
}

int main(int argc, char** argv)
{
    // Has to exist before the tests run: end notices and device changes reach the wall as queued
    // calls, and processEvents needs an application object to deliver them.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
