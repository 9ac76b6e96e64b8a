// Even loudness from the window: the Options item and the target in the
// Audio output dialog, stored and read back by the next start, and the
// buttons' tool tips following the measurements and the switch.

#include "gui/mainwindow/wallwindow.h"
#include "gui/widgets/slotbutton.h"
#include "scripteddialogs.h"
#include "testsupport.h"
#include "windowdriver.h"

#include <QAction>
#include <QComboBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tafelton;
using tafelton::test::action;
using tafelton::test::fixturePath;
using tafelton::test::part;
using tafelton::test::ScriptedDialogs;
using tafelton::test::waitUntil;

namespace {

// Each test drives a whole WallWindow by triggering its actions and compares the wall's state or
// the button texts with what should follow. The fixture's start() builds the window on temporary
// folders, and scripted dialogs answer in place of a user. Settings pass from one window to the
// next only through the config folder, so a test that checks storage has to end the first window
// before starting the second.
const std::map<int, QString> kLoudnessLines = {
    {107, QStringLiteral("Even loudness")},        {108, QStringLiteral("Target:")},
    {109, QStringLiteral("Loudness %1, peak %2")}, {110, QStringLiteral("Gain %1 dB")},
    {113, QStringLiteral("Held %1 dB")},           {114, QStringLiteral("Measuring")},
    {115, QStringLiteral("Not measured")},         {116, QStringLiteral("Silent")},
};

class LoudnessControlsTest : public ::testing::Test {
protected:
    ScriptedDialogs script;
    QTemporaryDir config;
    QTemporaryDir program;

    // The language file is written before startup runs, so the texts the tests compare with are in
    // place. A failed startup is only an EXPECT, since ASSERT cannot be used in a function that
    // returns a value.
    std::unique_ptr<WallWindow> start()
    {
        auto window = std::make_unique<WallWindow>(AudioOutputKind::Driven, config.path());
        tafelton::test::writeEnglishOnly(program.path(), kLoudnessLines);
        window->setProgramFolder(program.path());
        window->createDialogs();
        EXPECT_TRUE(window->runStartup());
        return window;
    }
};

TEST_F(LoudnessControlsTest, TheItemAndTheTargetAreStoredAndActOnTheWall)
{
    {
        // The inner scope destroys this window before the next start, so the values checked after
        // it can only come from the config folder.
        const auto window = start();
        QAction* item = action(*window, "EvenLoudnessItem");
        EXPECT_EQ(item->text(), QStringLiteral("Even loudness"));
        EXPECT_FALSE(item->isChecked());
        EXPECT_FALSE(window->wall().evenLoudness());
        item->trigger();
        EXPECT_TRUE(window->wall().evenLoudness());
        EXPECT_EQ(window->wall().loudnessTarget(), -18.0);

        // Cancel keeps the target; OK takes the one chosen.
        script.onExec = [](QDialog* d) {
            auto* list = part<QComboBox>(*d, "LoudnessTargetList");
            EXPECT_EQ(list->currentData().toInt(), -18);
            // The entry is found by its number, not its text; a missing -23 would give index -1
            // and clear the selection.
            list->setCurrentIndex(list->findData(-23));
            return int(QDialog::Rejected);
        };
        action(*window, "AudioOutputItem")->trigger();
        EXPECT_EQ(window->wall().loudnessTarget(), -18.0);
        script.onExec = [](QDialog* d) {
            auto* list = part<QComboBox>(*d, "LoudnessTargetList");
            EXPECT_EQ(list->currentData().toInt(), -18) << "the target in use, not the one cancelled";
            EXPECT_EQ(list->count(), 3);
            list->setCurrentIndex(list->findData(-23));
            return int(QDialog::Accepted);
        };
        action(*window, "AudioOutputItem")->trigger();
        EXPECT_EQ(window->wall().loudnessTarget(), -23.0);
    }
    const auto again = start();
    EXPECT_TRUE(action(*again, "EvenLoudnessItem")->isChecked());
    EXPECT_TRUE(again->wall().evenLoudness());
    EXPECT_EQ(again->wall().loudnessTarget(), -23.0);
}

TEST_F(LoudnessControlsTest, AButtonsToolTipFollowsItsMeasurementAndTheSwitch)
{
    const auto window = start();
    const auto tip = [&](int slot) { return window->slotButton(slot)->toolTip(); };
    EXPECT_TRUE(tip(1).isEmpty()) << "an empty slot";
    // Preparing is held before the file is assigned; otherwise a quick measurement could replace
    // "Measuring" before it is checked.
    window->engine().holdPreparing(true);
    ASSERT_TRUE(window->wall().assignFile(1, QString::fromStdString(fixturePath("sine_1k_m23.wav"))));
    EXPECT_EQ(tip(1), QStringLiteral("Measuring"));
    window->engine().holdPreparing(false);
    ASSERT_TRUE(waitUntil([&] { return tip(1).startsWith(QStringLiteral("Loudness")); }, std::chrono::seconds(20)));
    EXPECT_EQ(tip(1), QStringLiteral("Loudness -23.0, peak -23.0\nGain 0.0 dB"));
    action(*window, "EvenLoudnessItem")->trigger();
    // Target -18 minus measured -23 gives +5 dB. The peak then reaches -18, well under the -1 dBTP
    // ceiling, so no "Held" line follows.
    EXPECT_EQ(tip(1), QStringLiteral("Loudness -23.0, peak -23.0\nGain +5.0 dB"));
    ASSERT_TRUE(window->wall().assignFile(2, QString::fromStdString(fixturePath("silence_2s.wav"))));
    // Even loudness is still on here, yet the whole tip must be "Silent", with no gain line.
    ASSERT_TRUE(waitUntil([&] { return tip(2) == QStringLiteral("Silent"); }, std::chrono::seconds(20)));
}

}  // namespace
