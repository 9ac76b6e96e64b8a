// Talk-over: who holds it (the latch, the held space bar, MIDI pads, OSC),
// and what the engine plays meanwhile, through the window on the driven
// output: lowered with a ramp, a press meanwhile started lowered, and back.

#include "gui/mainwindow/wallwindow.h"
#include "models/settings/storedsettings.h"
#include "models/talkover/talkover.h"
#include "models/talkover/talkoverkey.h"
#include "scripteddialogs.h"
#include "testsupport.h"
#include "windowdriver.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace tafelton;
using tafelton::test::action;
using tafelton::test::fixturePath;
using tafelton::test::part;
using tafelton::test::ScriptedDialogs;
using tafelton::test::waitUntil;

namespace {

constexpr int kRate = 44100;

// Counts the space bar's presses and releases that reach a widget.
class SpaceBarSeen : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if (key && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
            ++count;
        return false;
    }
};

// ---- Who holds it

// Each step is one control; after it, talk-over is engaged or not, and
// engagedChanged came only when that changed.
TEST(TalkOverHolders, EngagedWhileAnyHoldsItAndOffReleasesEveryOne)
{
    struct Step {
        std::function<void(TalkOver&)> act;
        bool engaged;
    };
    const auto latch = [](bool on) { return [on](TalkOver& t) { t.setEngaged(on); }; };
    const auto keyDown = [](TalkOver& t) { t.holdKey(); };
    const auto keyUp = [](TalkOver& t) { t.releaseKey(); };
    const auto noteOn = [](int channel, int note) { return [=](TalkOver& t) { t.holdNote(channel, note); }; };
    const auto noteOff = [](int channel, int note) { return [=](TalkOver& t) { t.releaseNote(channel, note); }; };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"the key held and let go", {{keyDown, true}, {keyUp, false}}},
        {"the latch outlasts the key", {{latch(true), true}, {keyDown, true}, {keyUp, true}, {latch(false), false}}},
        {"a key let go leaves the latch", {{keyDown, true}, {latch(true), true}, {keyUp, true}}},
        {"two pads: down until both are up",
         {{noteOn(0, 66), true}, {noteOn(9, 66), true}, {noteOff(0, 66), true}, {noteOff(9, 66), false}}},
        {"a note-on twice is still one pad", {{noteOn(0, 66), true}, {noteOn(0, 66), true}, {noteOff(0, 66), false}}},
        {"a note-off without its note-on", {{noteOff(0, 66), false}, {noteOff(-1, 200), false}}},
        {"off releases the key and every pad",
         {{keyDown, true},
          {noteOn(3, 40), true},
          {latch(false), false},
          {keyUp, false},
          {noteOff(3, 40), false},
          {noteOn(3, 40), true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TalkOver talkOver;
        QSignalSpy changes(&talkOver, &TalkOver::engagedChanged);
        bool was = false;
        int expectedChanges = 0;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            c.steps[i].act(talkOver);
            expectedChanges += c.steps[i].engaged != was ? 1 : 0;
            was = c.steps[i].engaged;
            EXPECT_EQ(talkOver.isEngaged(), c.steps[i].engaged) << "step " << i;
            EXPECT_EQ(changes.count(), expectedChanges) << "step " << i;
        }
    }
}

// X11's repeat of a held key as a release and a press at one time stamp
// neither lets the level up nor announces anything; a real release lets go
// a moment later, and the keyboard going elsewhere lets go at once.
TEST(TalkOverKeyRepeats, ARepeatPairKeepsItHeldAndARealReleaseLetsGo)
{
    TalkOver talkOver;
    TalkOverKey key(talkOver);
    QSignalSpy changes(&talkOver, &TalkOver::engagedChanged);
    key.press(100, false);
    EXPECT_TRUE(talkOver.isEngaged());
    key.press(130, true);  // marked as a repeat
    key.release(130, true);
    for (const quint64 at : {160, 190, 220}) {
        key.release(at, false);  // a repeat pair the toolkit did not see as one
        key.press(at, false);
    }
    QTest::qWait(TalkOverKey::kRepeatPairMs * 2);
    EXPECT_TRUE(talkOver.isEngaged());
    EXPECT_EQ(changes.count(), 1);

    key.release(400, false);
    EXPECT_TRUE(talkOver.isEngaged());  // not yet: a press at 400 may still come
    EXPECT_TRUE(waitUntil([&] { return !talkOver.isEngaged(); }, std::chrono::milliseconds(2000)));
    EXPECT_EQ(changes.count(), 2);

    key.press(500, false);
    EXPECT_TRUE(talkOver.isEngaged());
    key.clear();
    EXPECT_FALSE(talkOver.isEngaged());
    key.release(600, false);  // the release that came late changes nothing
    QTest::qWait(TalkOverKey::kRepeatPairMs * 2);
    EXPECT_EQ(changes.count(), 4);
}

// ---- Through the window

class TalkOverWindowTest : public ::testing::Test {
protected:
    ScriptedDialogs script;
    QTemporaryDir config;
    QTemporaryDir program;
    std::unique_ptr<WallWindow> wallWindow;

    void SetUp() override { start(); }

    void start()
    {
        wallWindow.reset();
        tafelton::test::writeEnglishOnly(program.path(),
                                         {{93, QStringLiteral("play a note")},
                                          {94, QStringLiteral("note %1 channel %2")},
                                          {117, QStringLiteral("&Talk over")},
                                          {118, QStringLiteral("talk-over tip")},
                                          {119, QStringLiteral("lower by")},
                                          {120, QStringLiteral("note %1 channel %2 talks over")}});
        wallWindow = std::make_unique<WallWindow>(AudioOutputKind::Driven, config.path());
        wallWindow->setProgramFolder(program.path());
        wallWindow->createDialogs();
        ASSERT_TRUE(wallWindow->runStartup());
    }
    // A clip of a steady 0.5 on the left, -0.25 on the right.
    void assignLevel(int slot)
    {
        ASSERT_TRUE(wallWindow->wall().assignFile(slot, QString::fromStdString(fixturePath("level_3s.wav"))));
    }
    // The left channel of the next frames the output takes.
    std::vector<float> render(int frames)
    {
        std::vector<float> out(2 * static_cast<std::size_t>(frames));
        wallWindow->engine().render(frames, out.data());
        std::vector<float> left(static_cast<std::size_t>(frames));
        for (std::size_t i = 0; i < left.size(); ++i)
            left[i] = out[2 * i];
        return left;
    }
    bool checked() const
    {
        const bool button = action(*wallWindow, "TalkOverButton")->isChecked();
        EXPECT_EQ(action(*wallWindow, "TalkOverItem")->isChecked(), button) << "the item and the button disagree";
        return button;
    }
};

float lowered(int db)
{
    return std::pow(10.0f, -static_cast<float>(db) / 20.0f);
}

// The space bar held over the window: full level before, the default ramp
// (200 ms) down to -12 dB, a slot pressed meanwhile starts lowered, and the
// level comes back once the key is let go. The focused list never sees it.
TEST_F(TalkOverWindowTest, TheHeldSpaceBarLowersEveryPlayingSlotAndLetsThemBack)
{
    assignLevel(1);
    assignLevel(2);
    wallWindow->show();
    wallWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(wallWindow.get()));
    auto* favourites = part<QComboBox>(*wallWindow, "FavouritesList");
    favourites->setFocus();
    SpaceBarSeen seen;
    favourites->installEventFilter(&seen);
    wallWindow->pressSlot(1);
    EXPECT_NEAR(render(1000).back(), 0.5f, 1e-4f);

    QTest::keyPress(favourites, Qt::Key_Space);
    EXPECT_TRUE(wallWindow->talkOver().isEngaged());
    EXPECT_TRUE(checked());
    const int ramp = kRate / 5;
    const auto down = render(ramp + 1000);
    EXPECT_NEAR(down[static_cast<std::size_t>(ramp / 2)], 0.5f * (1.0f + lowered(12)) / 2, 1e-3f);
    EXPECT_NEAR(down.back(), 0.5f * lowered(12), 1e-4f);

    wallWindow->pressSlot(2);
    EXPECT_NEAR(render(1000).front(), 1.0f * lowered(12), 1e-4f);

    QTest::keyRelease(favourites, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !wallWindow->talkOver().isEngaged(); }));
    EXPECT_FALSE(checked());
    EXPECT_EQ(seen.count, 0) << "the space bar reached the focused list";
    const auto up = render(ramp + 1000);
    EXPECT_NEAR(up[static_cast<std::size_t>(ramp / 2)], (1.0f + lowered(12)) / 2, 1e-3f);
    EXPECT_NEAR(up.back(), 1.0f, 1e-4f);
}

// The tool button latches and releases; OSC and a held MIDI pad (note 66 of
// the standard map) hold it the same way, and the button shows it checked
// whoever holds it. An amount and ramp chosen in Live control apply at
// once, are stored, and are read back at the next start.
TEST_F(TalkOverWindowTest, TheLatchOscAndAMidiPadHoldItAndTheAmountIsALiveSetting)
{
    assignLevel(1);
    wallWindow->pressSlot(1);
    render(1000);
    TalkOver& talkOver = wallWindow->talkOver();

    action(*wallWindow, "TalkOverButton")->trigger();
    EXPECT_TRUE(talkOver.isLatched());
    EXPECT_TRUE(checked());
    EXPECT_NEAR(render(kRate / 2).back(), 0.5f * lowered(12), 1e-4f);
    action(*wallWindow, "TalkOverItem")->trigger();
    EXPECT_FALSE(talkOver.isEngaged());
    EXPECT_FALSE(checked());

    wallWindow->live().run({RemoteCommand::Kind::TalkOver, 0, PressOrigin::Osc, true});
    EXPECT_TRUE(checked());
    wallWindow->live().run({RemoteCommand::Kind::TalkOver, 0, PressOrigin::Osc, false});
    EXPECT_FALSE(checked());

    wallWindow->live().note({4, 66});
    EXPECT_TRUE(checked());
    EXPECT_FALSE(wallWindow->wall().isPlaying(2)) << "the pad fired a slot";
    wallWindow->live().note({4, 66, false});
    EXPECT_FALSE(checked());
    render(kRate / 2);

    script.onExec = [](QDialog* dialog) {
        part<QSpinBox>(*dialog, "TalkOverDb")->setValue(20);
        part<QSpinBox>(*dialog, "TalkOverRamp")->setValue(100);
        return int(QDialog::Accepted);
    };
    action(*wallWindow, "LiveControlItem")->trigger();
    action(*wallWindow, "TalkOverButton")->trigger();
    const auto down = render(kRate / 10 + 100);
    EXPECT_GT(down[static_cast<std::size_t>(kRate / 10 - 500)], 0.5f * lowered(20) + 1e-3f);  // still on its way
    EXPECT_NEAR(down.back(), 0.5f * lowered(20), 1e-4f);

    start();
    EXPECT_FALSE(wallWindow->talkOver().isEngaged());  // a new start is never lowered
    EXPECT_EQ(wallWindow->liveSettings().talkOverDb(), 20);
    EXPECT_EQ(wallWindow->liveSettings().talkOverRampMs(), 100);
}

// MIDI learn: with a note waiting, a click on the talk-over button binds it
// instead of latching; from then on that pad, not note 66, holds talk-over.
TEST_F(TalkOverWindowTest, MidiLearnBindsTheWaitingNoteToTalkOver)
{
    wallWindow->live().learn().setLearning(true);
    wallWindow->live().note({2, 70});
    action(*wallWindow, "TalkOverButton")->trigger();
    EXPECT_FALSE(wallWindow->talkOver().isEngaged());
    EXPECT_FALSE(checked());
    EXPECT_EQ(part<QLabel>(*wallWindow, "MidiLearnLabel")->text(),
              QStringLiteral("note A#4 (70) channel 3 talks over"));
    wallWindow->live().learn().setLearning(false);

    wallWindow->live().note({0, 66});
    EXPECT_FALSE(wallWindow->talkOver().isEngaged());
    wallWindow->live().note({2, 70});
    EXPECT_TRUE(wallWindow->talkOver().isEngaged());
    wallWindow->live().note({2, 70, false});
    EXPECT_FALSE(wallWindow->talkOver().isEngaged());
}

// A stored amount out of range is named and the default kept; the ramp
// read beside it still counts.
TEST_F(TalkOverWindowTest, ADamagedAmountIsReportedAndTheDefaultKept)
{
    storeInteger(wallWindow->settings(), QStringLiteral("talkoverdb"), 99);
    storeInteger(wallWindow->settings(), QStringLiteral("talkoverramp"), 150);
    script.shown.clear();
    start();
    ASSERT_EQ(script.kinds(), QStringList{QStringLiteral("error")});
    EXPECT_TRUE(script.shown[0].text.contains(QStringLiteral("\"talkoverdb\""))) << script.shown[0].text.toStdString();
    EXPECT_EQ(wallWindow->liveSettings().talkOverDb(), LiveSettings::kDefaultTalkOverDb);
    EXPECT_EQ(wallWindow->liveSettings().talkOverRampMs(), 150);
}

}  // namespace
