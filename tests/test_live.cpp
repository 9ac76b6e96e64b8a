// Playing live through the window: Stop all (Escape, menu, tool button),
// fade-out on stop, the live control dialog, OSC from the loopback port,
// MIDI learn, and the live settings as stored.

#include "gui/mainwindow/wallwindow.h"
#include "gui/widgets/slotbutton.h"
#include "models/settings/storedsettings.h"
#include "scripteddialogs.h"
#include "testsupport.h"
#include "windowdriver.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <lo/lo.h>
#include <map>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tafelton;
using tafelton::test::action;
using tafelton::test::fixturePath;
using tafelton::test::part;
using tafelton::test::ScriptedDialogs;
using tafelton::test::waitUntil;

namespace {

// A UDP port nobody listens on right now.
int freePort()
{
    // An IPv4 datagram socket, since the OSC messages sent below travel over UDP.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    // Value initialisation zeroes the whole struct, so sin_port stays 0 and bind lets the kernel
    // choose an unused port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // getsockname reads this as the room available and overwrites it with the size used, so it
    // must hold the struct's size before the call.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The kernel reports the port in network byte order; callers compare it with plain integers
    // and put it into a spin box.
    return ntohs(address.sin_port);
}

// What an OSC sender on this computer sends, through liblo.
void sendOsc(int port, const char* path)
{
    // liblo takes the port as text. The temporary QByteArray lives until the end of this
    // statement, so the pointer stays valid for the whole call.
    const lo_address to = lo_address_new("127.0.0.1", QByteArray::number(port).constData());
    // The empty type string means a message without arguments: the path alone carries the slot
    // number and the command.
    lo_send(to, path, "");
    lo_address_free(to);
}

// Each test gets a fresh window over its own temporary settings folder. Members are destroyed in
// reverse order, so the window goes first, while the script that answers its dialogs and both
// folders still exist.
class LiveWindowTest : public ::testing::Test {
protected:
    ScriptedDialogs script;
    QTemporaryDir config;
    QTemporaryDir program;
    std::unique_ptr<WallWindow> wallWindow;

    void SetUp() override { start(); }

    // Runs before each test through SetUp, and again inside tests as a restart of the program: the
    // config folder stays the same, so the new window reads what the old one stored.
    void start()
    {
        // The old window must be gone before the new one is built on the same config folder. The
        // assignment further down alone would construct the new window while the old one still
        // lived.
        wallWindow.reset();
        // The texts are numbered patterns made up for these tests, so an expected label can be
        // worked out exactly: number 97 with 9000 filled in reads "port 9000".
        tafelton::test::writeEnglishOnly(program.path(),
                                         {{91, QStringLiteral("ignored %1")},
                                          {92, QStringLiteral("port %1: %2")},
                                          {93, QStringLiteral("play a note")},
                                          {94, QStringLiteral("note %1 channel %2")},
                                          {95, QStringLiteral("note %1 channel %2 fires %3")},
                                          {96, QStringLiteral("note %1 channel %2 stops all")},
                                          {97, QStringLiteral("port %1")},
                                          {98, QStringLiteral("no MIDI")},
                                          {141, QStringLiteral("off")},
                                          {151, QStringLiteral("dropped %1")}});
        // With the driven output the tests move playback on themselves by calling
        // engine().render(), so the position reached does not depend on the clock.
        wallWindow = std::make_unique<WallWindow>(AudioOutputKind::Driven, config.path());
        wallWindow->setProgramFolder(program.path());
        wallWindow->createDialogs();
        ASSERT_TRUE(wallWindow->runStartup());
    }
    void assign(int slot, bool loop = false)
    {
        ASSERT_TRUE(wallWindow->wall().assignFile(slot, QString::fromStdString(fixturePath("tone_44k.wav"))));
        // In the item's loop field -1 means repeat until stopped and 0 means play once. The items
        // are indexed by the slot number itself, without subtracting one.
        wallWindow->wall().items()[slot].loop = loop ? -1 : 0;
    }
    // Options › Live control, answered by setting the dialog's controls.
    void liveControl(const std::function<void(QDialog*)>& change)
    {
        // The script is called in place of a user when the dialog is executed. It holds its own
        // copy of the change and accepts afterwards, so the values set take the same way as after
        // a click on OK.
        script.onExec = [change](QDialog* dialog) {
            change(dialog);
            return int(QDialog::Accepted);
        };
        // The trigger returns only after the dialog has been answered, so callers can check the
        // results on the next line.
        action(*wallWindow, "LiveControlItem")->trigger();
        // From here on a further dialog is cancelled, so the change is not applied a second time
        // by a later one.
        script.onExec = [](QDialog*) { return int(QDialog::Rejected); };
    }
    static void enableOsc(QDialog* dialog, int port, bool allInterfaces = false)
    {
        part<QCheckBox>(*dialog, "OscEnabled")->setChecked(true);
        part<QSpinBox>(*dialog, "OscPort")->setValue(port);
        part<QCheckBox>(*dialog, "OscAllInterfaces")->setChecked(allInterfaces);
    }
    // Reads the settings store and not the window's state, so a test can tell that a choice was
    // written. A missing key or value gives nullopt, which differs from a stored 0: a check for 0
    // fails if nothing was written.
    std::optional<std::int32_t> storedInteger(const char* name)
    {
        SettingsStore& store = wallWindow->settings();
        std::optional<std::int32_t> value;
        if (store.openKey(kSettingsKey, true) && store.valueExists(QString::fromLatin1(name)))
            value = store.readInteger(QString::fromLatin1(name));
        // Reached on each path, so the key does not stay open for the next reader.
        store.closeKey();
        return value;
    }
};

}  // namespace

// Slot 1 loops, slot 2 plays once and slot 3 is assigned but not pressed, so one Escape has to
// stop both kinds of playback and leave the idle slot's colour alone.
TEST_F(LiveWindowTest, EscapeStopsEveryPlayingSlotAndTheToolButtonDoesToo)
{
    // Off until the user asks: no fade on a press, no OSC.
    EXPECT_FALSE(action(*wallWindow, "FadeOnStopItem")->isChecked());
    EXPECT_EQ(wallWindow->wall().stopFadeMs(), 0);
    EXPECT_FALSE(wallWindow->live().oscListening());
    EXPECT_EQ(action(*wallWindow, "StopAllItem")->shortcut(), QKeySequence(Qt::Key_Escape));

    assign(1, true);
    assign(2);
    assign(3);
    wallWindow->pressSlot(1);
    wallWindow->pressSlot(2);
    wallWindow->show();
    wallWindow->activateWindow();
    // Qt delivers window shortcuts only in an active window, so the key must wait for the
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(wallWindow.get()));
    part<QComboBox>(*wallWindow, "FavouritesList")->setFocus();  // where the focus normally is
    QTest::keyClick(wallWindow.get(), Qt::Key_Escape);
    for (int n : {1, 2}) {
        EXPECT_FALSE(wallWindow->wall().isPlaying(n)) << n;
        EXPECT_EQ(wallWindow->slotButton(n)->fillColor(), toQColor(wallWindow->wall().colors().played)) << n;
    }
    // The stopped slot shows its name, full length and loop mark again: the tone lasts two
    // seconds, hence 0:02, and (L) stands for the loop set by assign.
    EXPECT_EQ(wallWindow->slotButton(1)->caption(), QStringLiteral("tone_44k\r\n0:02 (L)"));
    // Slot 3 did not play, so Stop all must not mark it as played.
    EXPECT_EQ(wallWindow->slotButton(3)->fillColor(), toQColor(wallWindow->wall().colors().ready));

    wallWindow->pressSlot(3);
    action(*wallWindow, "StopAllButton")->trigger();
    EXPECT_FALSE(wallWindow->wall().isPlaying(3));
}

TEST_F(LiveWindowTest, FadeSettingsAreStoredAndReachTheWall)
{
    action(*wallWindow, "FadeOnStopItem")->trigger();
    EXPECT_TRUE(action(*wallWindow, "FadeOnStopItem")->isChecked());
    EXPECT_EQ(storedInteger("fadeonstop"), 1);
    // Nothing has set a time yet, so switching the fade on uses the default of one second.
    EXPECT_EQ(wallWindow->wall().stopFadeMs(), 1000);

    // The dialog works in seconds, the wall and the store in whole milliseconds: 2.5 becomes 2500.
    liveControl([](QDialog* dialog) { part<QDoubleSpinBox>(*dialog, "FadeSeconds")->setValue(2.5); });
    EXPECT_EQ(wallWindow->wall().stopFadeMs(), 2500);
    EXPECT_EQ(storedInteger("fadetime"), 2500);
    // Cancel keeps what there was.
    script.onExec = [](QDialog* dialog) {
        part<QDoubleSpinBox>(*dialog, "FadeSeconds")->setValue(0.1);
        return int(QDialog::Rejected);
    };
    // Triggered directly and not through liveControl, which would replace the rejecting script
    // with an accepting one.
    action(*wallWindow, "LiveControlItem")->trigger();
    EXPECT_EQ(wallWindow->wall().stopFadeMs(), 2500);

    // The next start reads them back.
    start();
    EXPECT_TRUE(action(*wallWindow, "FadeOnStopItem")->isChecked());
    EXPECT_EQ(wallWindow->wall().stopFadeMs(), 2500);
    action(*wallWindow, "FadeOnStopItem")->trigger();
    // Switched off, the fade reaches the wall as 0 ms, whatever time was set before.
    EXPECT_EQ(wallWindow->wall().stopFadeMs(), 0);
}

TEST_F(LiveWindowTest, EndWarningTimeIsSetInLiveControlAndStored)
{
    EXPECT_EQ(wallWindow->wall().endWarningSeconds(), 10);
    // A value the spin box would not show, so the check below fails if the dialog was not opened
    // at all.
    int shown = -1;
    QString offText;
    liveControl([&](QDialog* dialog) {
        auto* seconds = part<QSpinBox>(*dialog, "EndWarningSeconds");
        shown = seconds->value();
        offText = seconds->specialValueText();
        seconds->setValue(0);
    });
    EXPECT_EQ(shown, 10);
    EXPECT_EQ(offText, QStringLiteral("off"));  // 0 reads as the language's word
    EXPECT_EQ(wallWindow->wall().endWarningSeconds(), 0);
    // Zero is written as a value of its own; a missing entry would read back as the default of 10
    // at the next start.
    EXPECT_EQ(storedInteger("endwarning"), 0);

    liveControl([](QDialog* dialog) { part<QSpinBox>(*dialog, "EndWarningSeconds")->setValue(4); });
    start();
    EXPECT_EQ(wallWindow->wall().endWarningSeconds(), 4);
}

// While a slot plays its button shows the part played, refreshed by a timer
// that runs only then; the other buttons are not repainted for it.
TEST_F(LiveWindowTest, OnlyPlayingButtonsRepaintAndOnlyWhileTheyPlay)
{
    // The timer is found by its object name, so renaming it in the window breaks this test.
    const auto* refresh = wallWindow->findChild<QTimer*>(QStringLiteral("EndRefreshTimer"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_LE(refresh->interval(), 40);  // at most 25 times a second
    assign(1);
    assign(2);
    wallWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wallWindow.get()));
    // Paints still pending from showing the window are dealt with here, before the counter is
    // installed, so they are not charged to the idle buttons.
    QCoreApplication::processEvents();
    EXPECT_FALSE(refresh->isActive());

    // Sits in front of each button and counts the paint events it receives. It is declared after
    // the fixture's window and dies before it; Qt drops a destroyed filter by itself.
    struct PaintCounter : QObject {
        std::map<QObject*, int> paints;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // A button not seen before starts at 0 in the map, so the later lookups of idle
            // buttons give 0 and not an error.
            if (event->type() == QEvent::Paint)
                ++paints[watched];
            // False passes the event on: returning true would swallow the paint and the button
            // would not be drawn.
            return false;
        }
    } counter;
    for (int n = 1; n <= kSlotCount; ++n)
        wallWindow->slotButton(n)->installEventFilter(&counter);

    wallWindow->pressSlot(1);
    EXPECT_TRUE(refresh->isActive());
    SlotButton* playing = wallWindow->slotButton(1);
    wallWindow->engine().render(44100 / 2);  // a quarter of the tone
    // The tone is two seconds at 44,100 frames a second, 88,200 in all; 22,050 rendered are a
    // quarter. The width follows at the timer's next refresh, so it is waited for.
    ASSERT_TRUE(waitUntil([&] { return playing->playedWidth() == playing->width() / 4; }));
    {
        // Drawn as shown: the played part darker, from the left, the rest
        // in the colour behind the caption (the warning covers the whole
        // tone, so that may be the flash); along the top edge, clear of
        // the caption.
        const QImage drawn = playing->grab().toImage();
        // The grabbed image is in device pixels while playedWidth is in logical ones. On a screen
        // with a ratio of 2, logical x = 3 is read at pixel 6.
        const qreal scale = drawn.devicePixelRatio();
        const auto at = [&](int x) { return QColor(drawn.pixel(int(x * scale), int(2 * scale))); };
        // Three pixels to either side of the edges, so that neither sample falls on the border
        // between the played and the unplayed part.
        EXPECT_EQ(at(playing->playedWidth() + 3), playing->backgroundColor());
        EXPECT_LT(at(3).lightness(), playing->backgroundColor().lightness());
    }
    // The standard ten-second warning covers the whole tone: it flashes.
    wallWindow->engine().render(44100 / 4);
    // Now 33,075 frames are played and 1.25 seconds remain, well inside the warning. The shade
    // comes and goes with the flash, so the test waits for a moment when it is on.
    ASSERT_TRUE(waitUntil([&] { return playing->endDisplay().warningShade; }));
    EXPECT_NE(playing->backgroundColor(), playing->fillColor());
    EXPECT_GT(counter.paints[playing], 0);
    for (int n = 2; n <= kSlotCount; ++n)
        EXPECT_EQ(counter.paints[wallWindow->slotButton(n)], 0) << "slot " << n;

    wallWindow->pressSlot(1);  // stopped: the button is as before, the timer stops
    EXPECT_EQ(playing->endDisplay(), EndDisplay{});
    EXPECT_EQ(playing->backgroundColor(), playing->fillColor());
    // The button is restored at once by the press, but the timer may still be active then, so its
    // end is waited for.
    EXPECT_TRUE(waitUntil([&] { return !refresh->isActive(); }));
}

// Each bad entry is wrong in its own way: a fade time and a warning time out of range, a port
// stored as text, and a MIDI map with one good and one unreadable part. Each falls back by itself
// and does not take the good entries with it.
TEST_F(LiveWindowTest, DamagedLiveSettingsAreReportedAndTheRestIsRead)
{
    storeInteger(wallWindow->settings(), QStringLiteral("fadeonstop"), 1);
    storeInteger(wallWindow->settings(), QStringLiteral("fadetime"), 99999);
    storeString(wallWindow->settings(), QStringLiteral("oscport"), QStringLiteral("9000"));
    storeInteger(wallWindow->settings(), QStringLiteral("endwarning"), 61);
    storeString(wallWindow->settings(), QStringLiteral("midimap"), QStringLiteral("*:36=4;nonsense"));
    // Forgets the dialogs of the first start, so that the count below covers only the restart.
    script.shown.clear();
    start();
    // All the damaged entries are gathered in a single message, not one dialog each.
    ASSERT_EQ(script.kinds().count(QStringLiteral("error")), 1);
    // The list of kinds runs parallel to the shown dialogs, so the index of the error in one finds
    // its text in the other.
    const QString text = script.shown[static_cast<std::size_t>(script.kinds().indexOf(QStringLiteral("error")))].text;
    EXPECT_TRUE(text.contains(QStringLiteral("fadetime"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("oscport"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("endwarning"))) << text.toStdString();
    EXPECT_EQ(wallWindow->wall().endWarningSeconds(), kDefaultEndWarningSeconds);
    EXPECT_TRUE(text.contains(QStringLiteral("nonsense"))) << text.toStdString();
    EXPECT_EQ(wallWindow->wall().stopFadeMs(), 1000);  // on, with the default time
    // The good half of the map survives: the star stands for any channel, so note 36 on channel 0
    // fires slot 4.
    EXPECT_EQ(wallWindow->live().learn().map().target(0, 36), 4);
    EXPECT_EQ(wallWindow->liveSettings().osc().port, LiveSettings::kDefaultOscPort);
}

TEST_F(LiveWindowTest, OscFromThisComputerFiresAndStopsSlotsButNeverAsksForAFile)
{
    const int port = freePort();
    liveControl([&](QDialog* dialog) {
        enableOsc(dialog, port, true);
        // The scripted dialog need not be on screen, where isVisible would be false. isVisibleTo
        // tells whether the label would show if the dialog did.
        EXPECT_TRUE(part<QLabel>(*dialog, "OscWarning")->isVisibleTo(dialog));
        part<QCheckBox>(*dialog, "OscAllInterfaces")->setChecked(false);
        EXPECT_FALSE(part<QLabel>(*dialog, "OscWarning")->isVisibleTo(dialog));
    });
    ASSERT_TRUE(wallWindow->live().oscListening());
    EXPECT_EQ(wallWindow->live().oscPort(), port);
    EXPECT_EQ(storedInteger("oscenabled"), 1);
    EXPECT_EQ(storedInteger("oscport"), port);
    EXPECT_EQ(storedInteger("oscallinterfaces"), 0);

    assign(1);
    // Slot 4 loops so that it is still playing when stop_all is sent at the end.
    assign(4, true);
    sendOsc(port, "/tafelton/slot/1/press");
    sendOsc(port, "/tafelton/slot/4/press");
    ASSERT_TRUE(waitUntil([&] { return wallWindow->wall().isPlaying(1) && wallWindow->wall().isPlaying(4); }));
    sendOsc(port, "/tafelton/slot/1/stop");
    ASSERT_TRUE(waitUntil([&] { return !wallWindow->wall().isPlaying(1); }));
    EXPECT_EQ(wallWindow->slotButton(1)->fillColor(), toQColor(wallWindow->wall().colors().played));
    sendOsc(port, "/tafelton/slot/1/stop");   // not playing: stays stopped
    sendOsc(port, "/tafelton/slot/2/press");  // empty: no file dialog
    sendOsc(port, "/tafelton/slot/31/press");
    sendOsc(port, "/tafelton/stop_all");
    // Slot 4 stopping shows that the last message has been carried out, so the checks below do not
    // run ahead of the messages sent before it.
    ASSERT_TRUE(waitUntil([&] { return !wallWindow->wall().isPlaying(4); }));
    EXPECT_FALSE(wallWindow->wall().isPlaying(1));
    EXPECT_FALSE(script.kinds().contains(QStringLiteral("open")));
    EXPECT_FALSE(wallWindow->wall().items()[2].isAssigned());
    // Of all the messages sent only one counts as ignored. A stop for an idle slot and a press on
    // an empty one have no effect, but are not counted here.
    EXPECT_EQ(wallWindow->live().oscIgnored(), 1u);

    // Off again: the port is let go of.
    liveControl([](QDialog* dialog) { part<QCheckBox>(*dialog, "OscEnabled")->setChecked(false); });
    EXPECT_FALSE(wallWindow->live().oscListening());
}

// Autostop holds presses to playing once to the end; a stop sent by a desk
// still stops.
TEST_F(LiveWindowTest, AnOscStopStopsUnderAutostopWhereAPressDoesNot)
{
    const int port = freePort();
    liveControl([&](QDialog* dialog) { enableOsc(dialog, port); });
    ASSERT_TRUE(wallWindow->live().oscListening());
    action(*wallWindow, "AutostopItem")->trigger();
    ASSERT_TRUE(wallWindow->switches().autostop());

    // Looping, so the slot would not fall silent by reaching its end.
    assign(6, true);
    sendOsc(port, "/tafelton/slot/6/press");
    ASSERT_TRUE(waitUntil([&] { return wallWindow->wall().isPlaying(6); }));
    sendOsc(port, "/tafelton/slot/6/press");
    sendOsc(port, "/tafelton/slot/6/stop");
    ASSERT_TRUE(waitUntil([&] { return !wallWindow->wall().isPlaying(6); }));
    EXPECT_EQ(wallWindow->slotButton(6)->fillColor(), toQColor(wallWindow->wall().colors().played));
}

TEST_F(LiveWindowTest, AFloodOfPressesOnOneSlotPressesItOnceAndTheDialogCountsTheRest)
{
    const int port = freePort();
    liveControl([&](QDialog* dialog) { enableOsc(dialog, port); });
    ASSERT_TRUE(wallWindow->live().oscListening());
    assign(1, true);

    // 2,000 presses of slot 1 in one bundle, as a hostile sender packs them.
    const lo_bundle flood = lo_bundle_new(LO_TT_IMMEDIATE);
    // Each message needs its own object, because the bundle keeps the pointers until it is freed.
    for (int i = 0; i < 2000; ++i) {
        lo_message press = lo_message_new();
        lo_bundle_add_message(flood, "/tafelton/slot/1/press", press);
    }
    const lo_address to = lo_address_new("127.0.0.1", QByteArray::number(port).constData());
    ASSERT_GT(lo_send_bundle(to, flood), 0);
    lo_address_free(to);
    // The recursive form also frees the 2,000 messages inside; they must not be freed one by one
    // as well.
    lo_bundle_free_recursive(flood);

    // The GUI thread takes nothing until the whole packet waits: each press
    // run would toggle the slot, the merged one starts it once.
    const std::uint64_t expected = 2000 - 1;
    // A lost packet makes the test fail after five seconds and not hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // This loop yields without running Qt's events. If events were processed here, the GUI thread
    // could take the first press while later ones were still arriving; the next would then queue
    // anew and the count would fall short of 1,999.
    while (wallWindow->live().remoteDropped() < expected && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(wallWindow->live().remoteDropped(), expected);
    ASSERT_TRUE(waitUntil([&] { return wallWindow->wall().isPlaying(1); }));
    // Gives a second press, if one were still queued, the chance to run: it would toggle the slot
    // off and the check below would fail.
    QCoreApplication::processEvents();
    EXPECT_TRUE(wallWindow->wall().isPlaying(1));

    liveControl([&](QDialog* dialog) {
        EXPECT_EQ(part<QLabel>(*dialog, "RemoteDropped")->text(), QStringLiteral("dropped %1").arg(expected));
    });
}

TEST_F(LiveWindowTest, AnOscPortThatCannotBeHadIsReportedNotIgnored)
{
    // A second receiver occupies a port first. Asked for port 0 it gets one from the system, and
    // port() tells which.
    OscReceiver other([](const RemoteCommand&) {});
    ASSERT_EQ(other.start(0, false), QString());
    script.shown.clear();
    liveControl([&](QDialog* dialog) { enableOsc(dialog, other.port()); });
    // The order matters: the dialog is closed first, and the attempt to open the port and its
    // error come after.
    ASSERT_EQ(script.kinds(), (QStringList{QStringLiteral("exec"), QStringLiteral("error")}));
    // Only the start of the text is fixed; what follows the colon is the reason, which can differ
    // between systems.
    EXPECT_TRUE(script.shown[1].text.startsWith(QStringLiteral("port %1: ").arg(other.port())))
        << script.shown[1].text.toStdString();
    EXPECT_FALSE(wallWindow->live().oscListening());
    EXPECT_EQ(storedInteger("oscenabled"), 1);  // the choice is kept; OK again tries again
    other.stop();
    // Accepting with nothing changed is enough to try the port again, now that the other receiver
    // has let go of it.
    liveControl([](QDialog*) {});
    EXPECT_TRUE(wallWindow->live().oscListening());
}

TEST_F(LiveWindowTest, MidiLearnBindsTheNextNoteToTheSlotPressedNext)
{
    assign(3);
    QLabel* label = part<QLabel>(*wallWindow, "MidiLearnLabel");
    EXPECT_TRUE(label->isHidden());
    wallWindow->live().learn().setLearning(true);
    EXPECT_TRUE(action(*wallWindow, "MidiLearnItem")->isChecked());
    EXPECT_EQ(label->text(), QStringLiteral("play a note"));
    EXPECT_FALSE(label->isHidden());

    // Channels count from 0 here and from 1 in the label, so 9 is shown as 10. Note 70 is 5 × 12 +
    // 10: the tenth semitone above C is A#, and with note 60 as C4 the octave is 4.
    wallWindow->live().note({9, 70});  // as the sequencer's thread hands it over
    EXPECT_EQ(label->text(), QStringLiteral("note A#4 (70) channel 10"));
    QTest::mouseClick(wallWindow->slotButton(3), Qt::LeftButton);
    EXPECT_FALSE(wallWindow->wall().isPlaying(3));  // the click was taken by learning
    EXPECT_EQ(label->text(), QStringLiteral("note A#4 (70) channel 10 fires 3"));
    wallWindow->live().note({0, 71});
    // While a learnt note waits, Stop all is a target like a slot, and the note is bound to it.
    action(*wallWindow, "StopAllItem")->trigger();
    EXPECT_EQ(label->text(), QStringLiteral("note B4 (71) channel 1 stops all"));
    wallWindow->live().learn().setLearning(false);
    EXPECT_TRUE(label->isHidden());

    SettingsStore& store = wallWindow->settings();
    ASSERT_TRUE(store.openKey(kSettingsKey, true));
    const QString stored = store.readString(QStringLiteral("midimap"));
    store.closeKey();
    // The stored form is channel, colon, note, equals sign, target, with the channel counted from
    // 1 as in the label.
    EXPECT_TRUE(stored.contains(QStringLiteral("10:70=3"))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("1:71=stop"))) << stored.toStdString();

    // Learning is off again, so the same call now plays: notes go to the learner or to the wall
    // depending on that mode.
    wallWindow->live().note({9, 70});
    EXPECT_TRUE(wallWindow->wall().isPlaying(3));
    wallWindow->live().note({0, 71});
    EXPECT_FALSE(wallWindow->wall().isPlaying(3));
    // Slot 3 was stopped just before, so a note still bound to it would start it and be noticed.
    wallWindow->live().note({0, 38});  // slot 3's standard note went to the learnt one
    EXPECT_FALSE(wallWindow->wall().isPlaying(3));

    // The dialog puts the standard map back.
    liveControl([](QDialog* dialog) { part<QPushButton>(*dialog, "ResetMidiMap")->click(); });
    // The whole map is compared, so the learnt entries must be gone and the standard ones they
    // replaced must be back.
    EXPECT_EQ(wallWindow->live().learn().map(), MidiMap::standard());
}
