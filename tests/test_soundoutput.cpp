// What the window tells about the sound output, with a stand-in sound card
// that can be missing, go away and come back (tests/standinoutput.h): the
// start message, the indicator, presses without an output, and the Audio
// output dialog. Every wait is bounded; nothing sleeps for sound.

#include "gui/dialogs/audiooutputdialog.h"
#include "gui/mainwindow/wallwindow.h"
#include "gui/widgets/slotbutton.h"
#include "models/settings/settingsstore.h"
#include "models/soundoutput/outputsettings.h"
#include "models/soundoutput/soundoutputstatus.h"
#include "scripteddialogs.h"
#include "standinoutput.h"
#include "testsupport.h"
#include "windowdriver.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tafelton;
using tafelton::test::action;
using tafelton::test::fixturePath;
using tafelton::test::part;
using tafelton::test::ScriptedDialogs;
using tafelton::test::StandInDevice;
using tafelton::test::waitUntil;

namespace {

const std::map<int, QString> kLines = {
    {24, QStringLiteral("missing")},
    {60, QStringLiteral("No sound: %1")},
    {61, QStringLiteral("No sound")},
    {62, QStringLiteral("Lost, retrying")},
    {66, QStringLiteral("Default")},
    {68, QStringLiteral("Low")},
    {69, QStringLiteral("Normal")},
    {70, QStringLiteral("Safe")},
    {71, QStringLiteral("%1 is not there")},
    {135, QStringLiteral("no output")},
    {136, QStringLiteral("Nothing answers.")},
    {137, QStringLiteral("Device would not open.")},
    {138, QStringLiteral("Device stopped.")},
    {139, QStringLiteral("System: %1")},
    {175, QStringLiteral("Now through %1")},
    {176, QStringLiteral("RT direct %1")},
    {177, QStringLiteral("RT kit %1")},
    {178, QStringLiteral("No RT: %1")},
    {179, QStringLiteral("Locked %1 of %2 MB, %3 not")},
};

class SoundOutputTest : public ::testing::Test {
protected:
    StandInDevice device;  // outlives the window's engine, which calls into it
    ScriptedDialogs script;
    QTemporaryDir config;
    QTemporaryDir program;
    std::unique_ptr<WallWindow> wallWindow;

    void start()
    {
        wallWindow = std::make_unique<WallWindow>(device.options(), config.path());
        tafelton::test::writeEnglishOnly(program.path(), kLines);
        wallWindow->setProgramFolder(program.path());
        wallWindow->createDialogs();
        ASSERT_TRUE(wallWindow->runStartup());
    }

    // A looping clip on the slot, as a loaded cart puts it there.
    void load(int slot)
    {
        SlotRecord item;
        item.filePath = QString::fromStdString(fixturePath("tone_44k.wav"));
        item.title = QStringLiteral("tone");
        item.lengthMs = 2000;
        item.assigned = 1;
        item.loop = -1;
        wallWindow->wall().loadSlot(slot, item);
    }

    QLabel* indicator() const { return part<QLabel>(*wallWindow, "SoundIndicator"); }
    // The text the indicator shows; empty while it is hidden.
    QString indicated() const { return indicator()->isHidden() ? QString() : indicator()->text(); }
    int boxes() const
    {
        const QStringList kinds = script.kinds();
        return static_cast<int>(kinds.count(QStringLiteral("information")) + kinds.count(QStringLiteral("error")));
    }
    QString caption(int slot) const { return wallWindow->slotButton(slot)->caption(); }
    // Lets queued calls (the start message, news from the engine) run.
    void settle()
    {
        waitUntil([] { return false; }, std::chrono::milliseconds(100));
    }
};

TEST_F(SoundOutputTest, WithoutADeviceTheStartSaysSoOnceAndEveryPressFailsVisibly)
{
    device.present = false;
    start();
    settle();
    EXPECT_EQ(boxes(), 0) << "the message comes after the window is shown";
    wallWindow->show();
    ASSERT_TRUE(waitUntil([&] { return boxes() > 0; }));
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].kind, QStringLiteral("information"));
    // What is missing in the user's words, then the sound system's own.
    EXPECT_EQ(script.shown[0].text, QStringLiteral("Nothing answers.\nSystem: no card in the stand-in"));
    EXPECT_EQ(indicated(), QStringLiteral("No sound"));
    EXPECT_EQ(indicator()->toolTip(), script.shown[0].text);
    EXPECT_EQ(indicator()->accessibleDescription(), indicator()->toolTip());

    // Presses fail in their captions, with the output's word rather than
    // the moved file's, and bring up no box; showing the window again
    // (always on top switched twice) does not repeat it.
    load(3);
    for (int press = 0; press < 3; ++press) {
        wallWindow->pressSlot(3);
        EXPECT_FALSE(wallWindow->wall().isPlaying(3));
        EXPECT_EQ(caption(3), QStringLiteral("tone\r\n0:02 (no output)"));
    }
    action(*wallWindow, "StayOnTopItem")->trigger();
    action(*wallWindow, "StayOnTopItem")->trigger();
    settle();
    EXPECT_EQ(boxes(), 1);

    // A device arrives: the indicator goes and the next press plays.
    device.present = true;
    ASSERT_TRUE(waitUntil([&] { return indicated().isEmpty(); }));
    wallWindow->pressSlot(3);
    EXPECT_TRUE(wallWindow->wall().isPlaying(3));
    EXPECT_EQ(boxes(), 1);
}

TEST_F(SoundOutputTest, ALossOnAirEndsWhatPlaysAndShowsTheIndicatorWithoutABox)
{
    start();
    wallWindow->show();
    settle();
    EXPECT_EQ(boxes(), 0);
    EXPECT_TRUE(indicator()->isHidden());
    for (int n : {1, 12})
        load(n);
    wallWindow->pressSlot(1);
    wallWindow->pressSlot(12);
    ASSERT_TRUE(wallWindow->wall().isPlaying(1) && wallWindow->wall().isPlaying(12));

    device.present = false;
    device.stalled = true;
    ASSERT_TRUE(waitUntil([&] { return !indicated().isEmpty(); }));
    EXPECT_EQ(indicated(), QStringLiteral("Lost, retrying"));
    for (int n : {1, 12}) {
        EXPECT_FALSE(wallWindow->wall().isPlaying(n)) << n;
        EXPECT_EQ(caption(n), QStringLiteral("tone\r\n0:02 (no output)")) << n;
        EXPECT_EQ(wallWindow->wall().color(n), wallWindow->wall().colors().played) << n;
    }
    // The attempts to reopen fail for reasons of their own; it stays "lost".
    settle();
    EXPECT_EQ(indicated(), QStringLiteral("Lost, retrying"));
    wallWindow->pressSlot(1);
    wallWindow->pressSlot(1);
    EXPECT_FALSE(wallWindow->wall().isPlaying(1));
    EXPECT_EQ(boxes(), 0);

    device.stalled = false;
    device.present = true;
    ASSERT_TRUE(waitUntil([&] { return indicated().isEmpty(); }));
    device.takePeak();
    wallWindow->pressSlot(1);
    ASSERT_TRUE(wallWindow->wall().isPlaying(1));
    EXPECT_TRUE(waitUntil([&] { return device.takePeak() > 300; }));
    EXPECT_EQ(boxes(), 0);
}

// The server is killed while the wall is open: the stand-in that plays
// instead is named for as long as it plays, and so is the return.
TEST_F(SoundOutputTest, AStandInAndTheReturnOfTheUsualOutputAreNamed)
{
    start();
    wallWindow->show();
    settle();
    EXPECT_TRUE(indicator()->isHidden()) << "the first output is news to no one";

    device.preferredClosed = true;
    device.present = false;
    device.stalled = true;
    ASSERT_TRUE(waitUntil([&] { return indicated() == QStringLiteral("Lost, retrying"); }));
    device.stalled = false;
    device.present = true;
    ASSERT_TRUE(waitUntil([&] { return indicated() == QStringLiteral("Now through second best"); }))
        << indicated().toStdString() << " / " << wallWindow->engine().outputRoute();
    EXPECT_EQ(indicator()->toolTip(), QStringLiteral("Now through second best"));
    load(2);
    wallWindow->pressSlot(2);
    EXPECT_TRUE(wallWindow->wall().isPlaying(2));

    device.preferredClosed = false;
    ASSERT_TRUE(waitUntil([&] { return indicated() == QStringLiteral("Now through best"); }));
    EXPECT_TRUE(wallWindow->wall().isPlaying(2)) << "the return ended what played";
    EXPECT_EQ(boxes(), 0);
}

TEST_F(SoundOutputTest, TheStoredChoiceIsTheFirstOneOpened)
{
    {
        SettingsStore store(config.path());
        writeOutputChoice(store, OutputChoice{"Studio desk", LatencyPreset::Low});
    }
    start();
    EXPECT_EQ(device.opened.load(), 1);
    EXPECT_EQ(device.lastChoice(), (OutputChoice{"Studio desk", LatencyPreset::Low}));
    EXPECT_EQ(wallWindow->soundOutput().choice(), device.lastChoice());
}

TEST_F(SoundOutputTest, ADamagedStoredChoiceIsReportedAndTheDefaultPlays)
{
    {
        SettingsStore store(config.path());
        ASSERT_TRUE(store.openKey(kSettingsKey, true));
        store.writeString(kAudioDeviceValue, QStringLiteral("Studio desk"));
        store.writeString(kAudioLatencyValue, QStringLiteral("low"));
        store.closeKey();
    }
    start();
    ASSERT_EQ(script.kinds(), QStringList{QStringLiteral("error")});
    EXPECT_TRUE(script.shown[0].text.contains(kAudioLatencyValue)) << script.shown[0].text.toStdString();
    EXPECT_EQ(device.opened.load(), 1);
    EXPECT_EQ(device.lastChoice(), OutputChoice{});
}

TEST_F(SoundOutputTest, TheDialogStoresAndAppliesOnOkOnly)
{
    start();
    wallWindow->show();
    load(5);
    wallWindow->pressSlot(5);
    ASSERT_TRUE(wallWindow->wall().isPlaying(5));
    const auto stored = [&] {
        SettingsStore store(config.path());
        return readOutputChoice(store);
    };

    // Cancel: nothing stored, nothing reopened.
    script.onExec = [](QDialog* d) {
        part<QRadioButton>(*d, "LatencyLow")->click();
        return int(QDialog::Rejected);
    };
    action(*wallWindow, "AudioOutputItem")->trigger();
    ASSERT_EQ(script.kinds(), QStringList{QStringLiteral("exec")});
    settle();
    EXPECT_EQ(device.opened.load(), 1);
    EXPECT_EQ(stored(), (OutputChoice{"", LatencyPreset::Normal}));

    // OK on another preset: stored, and the device is opened anew with it
    // while the slot plays on.
    script.onExec = [](QDialog* d) {
        EXPECT_EQ(part<QComboBox>(*d, "DeviceList")->currentText(), QStringLiteral("Default"));
        EXPECT_TRUE(part<QRadioButton>(*d, "LatencyNormal")->isChecked());
        part<QRadioButton>(*d, "LatencySafe")->click();
        return int(QDialog::Accepted);
    };
    action(*wallWindow, "AudioOutputItem")->trigger();
    EXPECT_EQ(stored(), (OutputChoice{"", LatencyPreset::Safe}));
    ASSERT_TRUE(
        waitUntil([&] { return device.opened.load() == 2 && device.lastChoice().latency == LatencyPreset::Safe; }));
    settle();
    EXPECT_TRUE(wallWindow->wall().isPlaying(5));
    EXPECT_TRUE(indicated().isEmpty());

    // OK on what is in use interrupts nothing.
    script.onExec = [](QDialog* d) {
        EXPECT_TRUE(part<QRadioButton>(*d, "LatencySafe")->isChecked());
        return int(QDialog::Accepted);
    };
    action(*wallWindow, "AudioOutputItem")->trigger();
    settle();
    EXPECT_EQ(device.opened.load(), 2);
    EXPECT_EQ(boxes(), 0);

    // A choice that cannot be opened is told as at start, once.
    device.present = false;
    script.onExec = [](QDialog* d) {
        part<QRadioButton>(*d, "LatencyLow")->click();
        return int(QDialog::Accepted);
    };
    action(*wallWindow, "AudioOutputItem")->trigger();
    ASSERT_TRUE(waitUntil([&] { return boxes() > 0; }));
    EXPECT_EQ(script.shown.back().text, QStringLiteral("Nothing answers.\nSystem: no card in the stand-in"));
    EXPECT_EQ(indicated(), QStringLiteral("No sound"));
    EXPECT_FALSE(wallWindow->wall().isPlaying(5));
    EXPECT_EQ(caption(5), QStringLiteral("tone\r\n0:02 (no output)"));

    // Choosing again while nothing can be opened still answers.
    action(*wallWindow, "AudioOutputItem")->trigger();
    EXPECT_TRUE(waitUntil([&] { return boxes() > 1; }));
    settle();
    EXPECT_EQ(boxes(), 2);
}

TEST_F(SoundOutputTest, TheDialogKeepsAChosenDeviceThatIsNotThere)
{
    start();
    auto* dialog = part<AudioOutputDialog>(*wallWindow, "AudioOutputDialog");
    const std::vector<OutputDevice> devices = {{"hw:0", "ALSA", true, {}},
                                               {"system", "JACK Audio Connection Kit", false, {}}};
    dialog->offer(devices, OutputChoice{"Studio desk", LatencyPreset::Safe});
    auto* list = part<QComboBox>(*dialog, "DeviceList");
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    EXPECT_EQ(entries,
              (QStringList{QStringLiteral("Default"), QStringLiteral("hw:0 (ALSA)"),
                           QStringLiteral("system (JACK Audio Connection Kit)"),
                           QStringLiteral("Studio desk is not there")}));
    EXPECT_EQ(dialog->choice(), (OutputChoice{"Studio desk", LatencyPreset::Safe}));

    // The figures are those of the way the chosen device is fed.
    list->setCurrentIndex(1);
    EXPECT_EQ(part<QRadioButton>(*dialog, "LatencyLow")->text(), QStringLiteral("Low (10 ms)"));
    EXPECT_EQ(dialog->choice(), (OutputChoice{"hw:0", LatencyPreset::Safe}));
    list->setCurrentIndex(0);
    EXPECT_EQ(part<QRadioButton>(*dialog, "LatencyLow")->text(), QStringLiteral("Low (250 ms)"));
    EXPECT_EQ(dialog->choice(), (OutputChoice{"", LatencyPreset::Safe}));

    // Offered again with the device back, it is listed once, by its name.
    dialog->offer({{"Studio desk", "ALSA", false, {}}}, OutputChoice{"Studio desk", LatencyPreset::Low});
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentText(), QStringLiteral("Studio desk (ALSA)"));
}

// The dialog says how the output thread is scheduled and what is locked in
// memory, in the language's lines; the reason is the system's text, as it came.
TEST_F(SoundOutputTest, TheDialogSaysHowTheOutputRuns)
{
    start();
    QString shown;
    script.onExec = [&shown](QDialog* d) {
        shown = part<QLabel>(*d, "RunningLabel")->text();
        return int(QDialog::Rejected);
    };
    action(*wallWindow, "AudioOutputItem")->trigger();
    // Whatever this machine granted, the memory line is there.
    EXPECT_TRUE(shown.contains(QStringLiteral("Locked "))) << shown.toStdString();

    auto* dialog = part<AudioOutputDialog>(*wallWindow, "AudioOutputDialog");
    auto* label = part<QLabel>(*dialog, "RunningLabel");
    const LockedMemoryFigures memory{3 << 20, 8 << 20, 2};
    using Way = RealtimeGrant::Way;
    const struct {
        RealtimeGrant grant;
        const char* text;
    } cases[] = {
        {{Way::Direct, 70, ""}, "RT direct 70\nLocked 3.0 of 8.0 MB, 2 not"},
        {{Way::RealtimeKit, 20, ""}, "RT kit 20\nLocked 3.0 of 8.0 MB, 2 not"},
        {{Way::Refused, 0, "RealtimeKit: <b>%2</b>"}, "No RT: RealtimeKit: <b>%2</b>\nLocked 3.0 of 8.0 MB, 2 not"},
        {{Way::NotAsked, 0, ""}, "Locked 3.0 of 8.0 MB, 2 not"},
    };
    for (const auto& c : cases) {
        dialog->showRunning(c.grant, memory);
        EXPECT_EQ(label->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    dialog->showRunning({}, {});
    EXPECT_TRUE(label->isHidden());
}

TEST(SoundOutputReason, IsTheSoundSystemsOwnWordsOrTheMissingDevicesName)
{
    using Kind = OutputProblem::Kind;
    const QString notFound = QStringLiteral("%1 (not found)");
    const struct {
        OutputProblem problem;
        const char* reason;
    } cases[] = {
        {{Kind::NoDevice, "Connection refused"}, "Connection refused"},
        {{Kind::OpenFailed, "Device unavailable\n"}, "Device unavailable"},
        {{Kind::DeviceNotFound, "Studio desk"}, "Studio desk (not found)"},
        {{Kind::Lost, ""}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outputProblemReason(c.problem, notFound), QString::fromUtf8(c.reason)) << c.reason;
}

// The silent output that keeps time plays nothing: it is only ever there
// because its setting asked for it, and the indicator says so without a box.
TEST(SoundOutputSilent, TheNullOutputIsShownButNotAnnounced)
{
    qputenv("TAFELTON_AUDIO_OUTPUT", "null");
    ScriptedDialogs script;
    QTemporaryDir config;
    QTemporaryDir program;
    WallWindow wallWindow(AudioOutputKind::Automatic, config.path());
    tafelton::test::writeEnglishOnly(program.path(), kLines);
    wallWindow.setProgramFolder(program.path());
    wallWindow.createDialogs();
    ASSERT_TRUE(wallWindow.runStartup());
    wallWindow.show();
    waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(script.shown.empty());
    auto* indicator = part<QLabel>(wallWindow, "SoundIndicator");
    EXPECT_FALSE(indicator->isHidden());
    EXPECT_EQ(indicator->text(), QStringLiteral("No sound"));
    EXPECT_EQ(indicator->toolTip(), QStringLiteral("No sound: TAFELTON_AUDIO_OUTPUT=null"));
}

}  // namespace
