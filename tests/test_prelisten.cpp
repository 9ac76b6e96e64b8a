#include "audio/output/soundserver.h"
#include "gui/mainwindow/wallwindow.h"
#include "gui/widgets/slotbutton.h"
#include "models/prelisten/prelisten.h"
#include "models/settings/settingsstore.h"
#include "models/soundoutput/outputsettings.h"
#include "models/soundoutput/prelistenoutput.h"
#include "models/soundoutput/startoutput.h"
#include "scripteddialogs.h"
#include "testsupport.h"
#include "wall/cartwall.h"
#include "windowdriver.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

using namespace tafelton;
using tafelton::test::action;
using tafelton::test::fixturePath;
using tafelton::test::part;
using tafelton::test::ScriptedDialogs;

namespace {

// A two-second tone.
const char* const kClip = "tone_44k.wav";
constexpr std::int64_t kRate = 44100;

QString clip()
{
    return QString::fromStdString(fixturePath(kClip));
}

// The loudest sample of ms of an engine's driven output.
float peakOf(AudioEngine& engine, std::int64_t ms)
{
    std::vector<float> out(static_cast<std::size_t>(ms * kRate / 1000) * 2);
    engine.render(ms * kRate / 1000, out.data());
    float peak = 0;
    for (float sample : out)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}

// The wall on one driven engine, pre-listen on another, as the window
// holds them; pre-listen is switched on in the settings first.
class PreListenTest : public ::testing::Test {
protected:
    QTemporaryDir config;
    SettingsStore store{config.path()};
    LanguageLines lines;
    AudioEngine engine;
    CartWall wall{startEngineForWall(engine, engineOptions(AudioOutputKind::Driven))};
    std::unique_ptr<PreListenOutput> output;
    std::unique_ptr<PreListen> preListen;

    void SetUp() override
    {
        writePreListenDevice(store, std::string());
        output = std::make_unique<PreListenOutput>(engineOptions(AudioOutputKind::Driven), store, lines);
        preListen = std::make_unique<PreListen>(wall, *output);
        ASSERT_TRUE(wall.assignFile(1, clip()));
        ASSERT_TRUE(wall.assignFile(2, clip()));
    }
    void TearDown() override
    {
        preListen.reset();
        output.reset();
    }
    AudioEngine& cue() { return *output->engine(); }
    void deliverNotices(AudioEngine& which)
    {
        ASSERT_TRUE(which.waitForNotices());
        QCoreApplication::processEvents();
    }
};

}  // namespace

// Each combination of what is on air and what is pre-listened: the main
// output carries the slots on air and nothing else, the pre-listen output
// the pre-listened slot and nothing else.
TEST_F(PreListenTest, PreListenNeverReachesTheMainOutput)
{
    const struct {
        int onAir;        // 0: none
        int preListened;  // 0: none
    } cases[] = {{0, 1}, {2, 1}, {2, 0}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "on air " << c.onAir << ", pre-listened " << c.preListened);
        if (c.preListened) {
            ASSERT_TRUE(preListen->toggle(c.preListened));
        }
        if (c.onAir)
            wall.press(c.onAir, false, QStringLiteral("missing"));
        const float main = peakOf(engine, 300);
        const float cued = peakOf(cue(), 300);
        // The same slot on air and pre-listened: going on air ended it.
        const bool stillCued = c.preListened && c.preListened != c.onAir;
        EXPECT_EQ(preListen->slot(), stillCued ? c.preListened : 0);
        if (c.onAir)
            EXPECT_GT(main, 0.1f);
        else
            EXPECT_EQ(main, 0.0f);
        if (stillCued)
            EXPECT_GT(cued, 0.1f);
        else
            EXPECT_LT(cued, 0.05f);  // at most the tail of a de-click fade
        preListen->stop();
        wall.stopAll();
        peakOf(engine, 50);
        peakOf(cue(), 50);
    }
}

// A pre-listen is no play: the slot stays ready, keeps its caption, and
// ends on its own without the wall hearing of it.
TEST_F(PreListenTest, APreListenLeavesTheWallAsItWas)
{
    const QString caption = wall.caption(1);
    std::vector<int> shown;
    QObject::connect(&wall, &CartWall::slotChanged, [&](int slot) { shown.push_back(slot); });
    ASSERT_TRUE(preListen->toggle(1));
    EXPECT_TRUE(preListen->isPreListening(1));
    peakOf(cue(), 1000);
    preListen->countdownTick();
    EXPECT_NEAR(preListen->remainingMs(), 1000, 60);
    EXPECT_TRUE(preListen->caption().contains(QStringLiteral("0:01")));
    peakOf(cue(), 1200);
    deliverNotices(cue());
    EXPECT_EQ(preListen->slot(), 0);
    EXPECT_FALSE(wall.isPlaying(1));
    EXPECT_EQ(wall.color(1), wall.colors().ready);
    EXPECT_EQ(wall.caption(1), caption);
    EXPECT_TRUE(shown.empty());
}

TEST_F(PreListenTest, ASecondPreListenStopsOrMovesIt)
{
    ASSERT_TRUE(preListen->toggle(1));
    ASSERT_TRUE(preListen->toggle(2));
    EXPECT_EQ(preListen->slot(), 2);
    EXPECT_EQ(cue().openStreamCount(), 1);
    EXPECT_TRUE(preListen->toggle(2));
    EXPECT_EQ(preListen->slot(), 0);
    // An empty slot, one out of range: nothing.
    EXPECT_FALSE(preListen->toggle(3));
    EXPECT_FALSE(preListen->toggle(31));
    EXPECT_EQ(preListen->slot(), 0);
}

TEST_F(PreListenTest, EmptyingOrReassigningTheSlotEndsItsPreListen)
{
    ASSERT_TRUE(preListen->toggle(1));
    ASSERT_TRUE(wall.clearSlot(1));
    EXPECT_EQ(preListen->slot(), 0);
    ASSERT_TRUE(preListen->toggle(2));
    ASSERT_TRUE(wall.assignFile(2, QString::fromStdString(fixturePath("tone_48k_mono.wav"))));
    EXPECT_EQ(preListen->slot(), 0);
}

// Off: no engine at all, and nothing to pre-listen on; switching it off
// while a pre-listen plays ends the pre-listen and the "every press" switch.
TEST_F(PreListenTest, OffMeansNoSecondEngine)
{
    ASSERT_TRUE(preListen->toggle(1));
    preListen->setPressesPreListen(true);
    output->choose(std::nullopt, LatencyPreset::Normal);
    EXPECT_EQ(output->engine(), nullptr);
    EXPECT_FALSE(preListen->isAvailable());
    EXPECT_EQ(preListen->slot(), 0);
    EXPECT_FALSE(preListen->pressesPreListen());
    EXPECT_FALSE(preListen->toggle(1));
    preListen->setPressesPreListen(true);
    EXPECT_FALSE(preListen->pressesPreListen());
    EXPECT_EQ(readPreListenDevice(store), std::nullopt);
    // The main output played on all along, untouched.
    wall.press(1, false, QStringLiteral("missing"));
    EXPECT_GT(peakOf(engine, 200), 0.1f);
}

TEST(PreListenSettings, StoredChoiceReadsBack)
{
    QTemporaryDir config;
    SettingsStore store(config.path());
    EXPECT_EQ(readPreListenDevice(store), std::nullopt);  // off by default
    const std::optional<std::string> cases[] = {std::string(), std::string("server:headphones"), std::nullopt};
    for (const auto& device : cases) {
        writePreListenDevice(store, device);
        EXPECT_EQ(readPreListenDevice(store), device);
    }
}

// A sink of the sound server is told from a PortAudio name by its mark alone.
TEST(PreListenSettings, ASinkChoiceNamesItsSink)
{
    const struct {
        const char* device;
        std::optional<std::string> sink;
    } cases[] = {{"server:cuesink", "cuesink"},
                 {"server:alsa_output.usb-Desk.analog-stereo", "alsa_output.usb-Desk.analog-stereo"},
                 {"server:", std::nullopt},
                 {"", std::nullopt},
                 {"hw:0,0", std::nullopt},
                 {"HDA Intel PCH: ALC892 Analog (hw:0,0)", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(serverSinkOf(c.device), c.sink) << c.device;
    EXPECT_EQ(serverSinkOf(serverSinkDevice("cuesink")), std::string("cuesink"));
}

namespace {

class PreListenWindowTest : public ::testing::Test {
protected:
    ScriptedDialogs script;
    QTemporaryDir config;
    QTemporaryDir program;
    std::unique_ptr<WallWindow> wallWindow;

    void open(bool preListenOn)
    {
        if (preListenOn) {
            SettingsStore store(config.path());
            writePreListenDevice(store, std::string());
        }
        wallWindow = std::make_unique<WallWindow>(AudioOutputKind::Driven, config.path());
        tafelton::test::writeEnglishOnly(program.path(), {{102, QStringLiteral("Choose one first")}});
        wallWindow->setProgramFolder(program.path());
        wallWindow->createDialogs();
        ASSERT_TRUE(wallWindow->runStartup());
        ASSERT_TRUE(wallWindow->wall().assignFile(1, clip()));
    }
};

}  // namespace

TEST_F(PreListenWindowTest, WithoutAnOutputTheItemsAreOffAndSayWhy)
{
    open(false);
    for (const char* name : {"EveryPressPreListensButton", "StopPreListenButton", "EveryPressPreListensItem"}) {
        EXPECT_FALSE(action(*wallWindow, name)->isEnabled()) << name;
        EXPECT_EQ(action(*wallWindow, name)->toolTip(), QStringLiteral("Choose one first")) << name;
    }
    wallWindow->show();
    tafelton::test::rightClick(*wallWindow, 1)->hide();
    EXPECT_FALSE(action(*wallWindow, "PreListenItem")->isEnabled());
    EXPECT_EQ(action(*wallWindow, "PreListenItem")->toolTip(), QStringLiteral("Choose one first"));
    // A Ctrl+click does nothing then; it never puts the slot on air.
    wallWindow->preListenSlot(1);
    EXPECT_FALSE(wallWindow->wall().isPlaying(1));
    EXPECT_EQ(wallWindow->preListen().slot(), 0);
}

// The switch turns clicks and keys into pre-listens, and back; the button
// shows the mark while its slot is pre-listened, and its colour stays.
TEST_F(PreListenWindowTest, EveryPressIsAPreListenWhileSwitchedOn)
{
    open(true);
    QAction* everyPress = action(*wallWindow, "EveryPressPreListensButton");
    ASSERT_TRUE(everyPress->isEnabled());
    everyPress->trigger();
    EXPECT_TRUE(action(*wallWindow, "EveryPressPreListensItem")->isChecked());
    const QColor ready = wallWindow->slotButton(1)->fillColor();
    wallWindow->pressSlot(1);
    EXPECT_TRUE(wallWindow->preListen().isPreListening(1));
    EXPECT_FALSE(wallWindow->wall().isPlaying(1));
    EXPECT_TRUE(wallWindow->slotButton(1)->preListenMark());
    EXPECT_EQ(wallWindow->slotButton(1)->fillColor(), ready);
    EXPECT_TRUE(action(*wallWindow, "StopPreListenButton")->isEnabled());
    action(*wallWindow, "StopPreListenItem")->trigger();
    EXPECT_EQ(wallWindow->preListen().slot(), 0);
    EXPECT_FALSE(wallWindow->slotButton(1)->preListenMark());
    // An empty slot is left alone: no file dialog.
    wallWindow->pressSlot(5);
    EXPECT_TRUE(script.shown.empty());
    everyPress->trigger();
    wallWindow->pressSlot(1);
    EXPECT_TRUE(wallWindow->wall().isPlaying(1));
    EXPECT_EQ(wallWindow->preListen().slot(), 0);
}

// Ctrl+click, a middle click and the context menu each pre-listen.
TEST_F(PreListenWindowTest, ModifierClicksAndTheContextMenuPreListen)
{
    open(true);
    wallWindow->show();
    SlotButton* button = wallWindow->slotButton(1);
    QTest::mouseClick(button, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(wallWindow->preListen().isPreListening(1));
    EXPECT_FALSE(wallWindow->wall().isPlaying(1));
    QTest::mouseClick(button, Qt::MiddleButton);
    EXPECT_EQ(wallWindow->preListen().slot(), 0);
    tafelton::test::chooseFromContextMenu(*wallWindow, 1, "PreListenItem");
    EXPECT_TRUE(wallWindow->preListen().isPreListening(1));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(wallWindow->wall().isPlaying(1));
    EXPECT_EQ(wallWindow->preListen().slot(), 0);  // on air now: its pre-listen ended
}

// The Audio output dialog: Off by default; a device chosen there starts
// the pre-listen engine and is stored, Off ends it.
TEST_F(PreListenWindowTest, TheDialogChoosesThePreListenOutput)
{
    open(false);
    int chosenIndex = 1;  // the default device
    int offeredIndex = -1;
    script.onExec = [&](QDialog* dialog) {
        auto* list = part<QComboBox>(*dialog, "PreListenDeviceList");
        offeredIndex = list->currentIndex();
        list->setCurrentIndex(chosenIndex);
        return int(QDialog::Accepted);
    };
    action(*wallWindow, "AudioOutputItem")->trigger();
    EXPECT_EQ(offeredIndex, 0);
    ASSERT_NE(wallWindow->preListenOutput().engine(), nullptr);
    EXPECT_TRUE(action(*wallWindow, "EveryPressPreListensButton")->isEnabled());
    EXPECT_EQ(readPreListenDevice(wallWindow->settings()), std::string());
    chosenIndex = 0;
    action(*wallWindow, "AudioOutputItem")->trigger();
    EXPECT_EQ(offeredIndex, 1);
    EXPECT_EQ(wallWindow->preListenOutput().engine(), nullptr);
    EXPECT_FALSE(action(*wallWindow, "EveryPressPreListensButton")->isEnabled());
}
