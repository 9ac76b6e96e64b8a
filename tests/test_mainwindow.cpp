#include "gui/base/application.h"
#include "gui/base/qtdialogs.h"
#include "gui/mainwindow/wallwindow.h"
#include "gui/widgets/slotbutton.h"
#include "models/appearance/fontfamily.h"
#include "models/base/errors.h"
#include "models/base/version.h"
#include "models/settings/storedsettings.h"
#include "models/window/gridlayout.h"
#include "scripteddialogs.h"
#include "testsupport.h"
#include "windowdriver.h"

#include <QAccessible>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace tafelton;
using tafelton::test::action;
using tafelton::test::fixturePath;
using tafelton::test::part;
using tafelton::test::ScriptedDialogs;

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    ScriptedDialogs script;
    QTemporaryDir config;
    WallWindow wallWindow{AudioOutputKind::Driven, config.path()};

    QTemporaryDir program;

    void SetUp() override
    {
        tafelton::test::writeEnglishOnly(program.path());
        wallWindow.setProgramFolder(program.path());
        wallWindow.createDialogs();
        ASSERT_TRUE(wallWindow.runStartup());
    }
};

}  // namespace

TEST_F(MainWindowTest, ThirtyEmptyButtons)
{
    EXPECT_EQ(wallWindow.size(), QSize(708, 578));
    for (int n = 1; n <= kSlotCount; ++n) {
        SlotButton* button = wallWindow.slotButton(n);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->slot(), n);
        EXPECT_EQ(button->caption(), QString::number(n) + QStringLiteral("\r\n--:--"));
        EXPECT_EQ(button->fillColor(), QColor(0x00, 0x80, 0xC0)) << n;  // 0xC08000 as BBGGRR
        EXPECT_EQ(button->accessibleName(), QString::number(n) + QStringLiteral("\n--:--"));
        // One face on every button, the standard family or what stands in for it here.
        EXPECT_EQ(button->font(), wallWindow.slotButton(1)->font()) << n;
        EXPECT_EQ(button->font().family(), installedFontFamily(QStringLiteral("Arial"))) << n;
    }
}

TEST_F(MainWindowTest, SlotButtonIsAPushButtonToAccessibilityTools)
{
    wallWindow.show();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(wallWindow.slotButton(3));
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("3\n--:--"));
    ASSERT_NE(iface->actionInterface(), nullptr);
    EXPECT_TRUE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    // Pressing it as a tool would is a click: an empty slot asks for a file.
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(tafelton::test::waitUntil([&] { return !script.shown.empty(); }));  // an animated click
    EXPECT_EQ(script.kinds(), QStringList{QStringLiteral("open")});
}

// The tool bar shows pictures only: a screen reader needs a name for each
// control and the mouse a tip, both in the language in use.
TEST_F(MainWindowTest, ToolBarControlsHaveNamesAndTips)
{
    for (int n = 121; n <= 133; ++n)
        wallWindow.languageLines().set(n, QStringLiteral("line %1").arg(n));
    wallWindow.languageLines().set(80, QStringLiteral("&Stop all"));
    wallWindow.languages().applyLines();
    wallWindow.show();
    const struct {
        const char* action;
        QString name;
        QString tip;
    } buttons[] = {
        {"NewCartButton", QStringLiteral("line 121"), QStringLiteral("line 122")},
        {"OpenButton", QStringLiteral("line 123"), QStringLiteral("line 124")},
        {"SaveButton", QStringLiteral("line 125"), QStringLiteral("line 126")},
        {"AddFavouriteButton", QStringLiteral("line 127"), QStringLiteral("line 128")},
        {"DeleteFavouriteButton", QStringLiteral("line 129"), QStringLiteral("line 130")},
        {"StopAllButton", QStringLiteral("Stop all"), QStringLiteral("line 131")},
    };
    auto* bar = part<QToolBar>(wallWindow, "ToolBar");
    for (const auto& b : buttons) {
        QWidget* button = bar->widgetForAction(action(wallWindow, b.action));
        ASSERT_NE(button, nullptr) << b.action;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(iface, nullptr) << b.action;
        EXPECT_EQ(iface->role(), QAccessible::Button) << b.action;
        EXPECT_EQ(iface->text(QAccessible::Name), b.name) << b.action;
        EXPECT_EQ(button->toolTip(), b.tip) << b.action;
    }
    auto* favourites = part<QComboBox>(wallWindow, "FavouritesList");
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(favourites);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("line 132"));
    EXPECT_EQ(favourites->toolTip(), QStringLiteral("line 133"));
}

// A screen reader sees the slot context menu's items, under the names shown,
// offered or greyed as the slot allows, and can choose one.
// A screen reader sees the open slot context menu's items under the names
// shown, offered or greyed as the slot allows, and can choose one.
TEST_F(MainWindowTest, TheSlotContextMenuReachesAccessibilityTools)
{
    const QString clip = QString::fromStdString(fixturePath("tone_44k.wav"));
    ASSERT_TRUE(wallWindow.wall().assignFile(4, clip));
    wallWindow.pressSlot(4);  // playing: Clear is not offered
    wallWindow.show();
    QMenu* menu = tafelton::test::rightClick(wallWindow, 4);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::PopupMenu);
    EXPECT_FALSE(iface->state().invisible);

    const char* actions[] = {"ClearItem", "AssignItem", "ResetColourItem", "RenameItem", "LoopItem", "PreListenItem"};
    QStringList names;
    QAccessibleInterface* loop = nullptr;
    for (int i = 0, item = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        ASSERT_NE(child, nullptr);
        if (child->role() == QAccessible::Separator)
            continue;
        ASSERT_LT(item, 6);
        EXPECT_EQ(child->role(), QAccessible::MenuItem);
        EXPECT_EQ(child->parent(), iface);
        names << child->text(QAccessible::Name);
        // Greyed for the tool as for the eye.
        EXPECT_EQ(!child->state().disabled, action(wallWindow, actions[item])->isEnabled()) << actions[item];
        if (item == 4)
            loop = child;
        ++item;
    }
    EXPECT_EQ(
        names,
        (QStringList{QStringLiteral("en 42"), QStringLiteral("en 43"), QStringLiteral("en 44"), QStringLiteral("en 45"),
                     QStringLiteral("en 46"), QString() /* line 99: beyond this language's 57 lines */}));
    EXPECT_FALSE(action(wallWindow, "ClearItem")->isEnabled());

    ASSERT_NE(loop, nullptr);
    ASSERT_NE(loop->actionInterface(), nullptr);
    loop->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(tafelton::test::waitUntil([&] { return wallWindow.wall().items()[4].loops(); }));
    menu->hide();
}

TEST_F(MainWindowTest, ClickAssignsPlaysAndStops)
{
    wallWindow.languageLines().set(29, QStringLiteral("Choose audio"));
    wallWindow.languageLines().set(23, QStringLiteral("Audio|*.wav;*.mp3"));
    const QString path = QString::fromStdString(fixturePath("tone_44k.wav"));
    script.files = {path};
    wallWindow.show();
    QTest::mouseClick(wallWindow.slotButton(12), Qt::LeftButton);
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].request.title, QStringLiteral("Choose audio"));
    EXPECT_EQ(script.shown[0].request.filter, QStringLiteral("Audio|*.wav;*.mp3"));
    EXPECT_EQ(wallWindow.slotButton(12)->caption(), QStringLiteral("tone_44k\r\n0:02"));

    QTest::mouseClick(wallWindow.slotButton(12), Qt::LeftButton);
    EXPECT_TRUE(wallWindow.wall().isPlaying(12));
    EXPECT_EQ(wallWindow.slotButton(12)->fillColor(), toQColor(wallWindow.wall().colors().playing));
    QTest::mouseClick(wallWindow.slotButton(12), Qt::LeftButton);
    EXPECT_FALSE(wallWindow.wall().isPlaying(12));
    EXPECT_EQ(wallWindow.slotButton(12)->fillColor(), toQColor(wallWindow.wall().colors().played));

    // The next choice starts from the file chosen last.
    script.files = {QString()};
    QTest::mouseClick(wallWindow.slotButton(13), Qt::LeftButton);
    EXPECT_EQ(script.shown.back().request.initialPath, path);
    EXPECT_FALSE(wallWindow.wall().items()[13].isAssigned());
}

TEST_F(MainWindowTest, ClosingStopsEveryStream)
{
    const QString path = QString::fromStdString(fixturePath("tone_44k.wav"));
    for (int n : {2, 4, 6}) {
        ASSERT_TRUE(wallWindow.wall().assignFile(n, path));
        wallWindow.pressSlot(n);
    }
    EXPECT_EQ(wallWindow.engine().openStreamCount(), 3);
    wallWindow.show();
    EXPECT_TRUE(wallWindow.close());
    for (int n : {2, 4, 6})
        EXPECT_EQ(wallWindow.wall().stream(n), 0u);
    EXPECT_EQ(wallWindow.engine().openStreamCount(), 0);
}

TEST_F(MainWindowTest, GridFollowsTheWindowsOuterSize)
{
    wallWindow.show();
    QCoreApplication::processEvents();
    const QSize frame = wallWindow.frameGeometry().size() - wallWindow.size();
    const struct {
        QSize requested, outer;
    } cases[] = {
        {{708, 578}, {708, 578}}, {{1024, 768}, {1024, 768}}, {{500, 400}, {600, 520}},
        {{700, 470}, {700, 520}}, {{590, 600}, {600, 600}},   {{600, 480}, {600, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested.width());
        wallWindow.resize(c.requested - frame);
        ASSERT_TRUE(tafelton::test::waitUntil([&] { return wallWindow.frameGeometry().size() == c.outer; }))
            << wallWindow.frameGeometry().width() << "x" << wallWindow.frameGeometry().height();
        QCoreApplication::processEvents();
        const GridLayout expected = computeGridLayout(c.outer, 12);
        for (int n : {1, 11, 30})
            EXPECT_EQ(wallWindow.slotButton(n)->geometry(), expected.buttons[n - 1]) << n;
        EXPECT_EQ(wallWindow.slotButton(30)->font().pointSize(), expected.fontSize);
    }
}

TEST_F(MainWindowTest, MenusAndToolBar)
{
    const struct {
        const char* action;
        QKeySequence shortcut;
    } shortcuts[] = {
        {"NewCartItem", QKeySequence(QStringLiteral("Ctrl+N"))},
        {"OpenItem", QKeySequence(QStringLiteral("Ctrl+O"))},
        {"SaveItem", QKeySequence(QStringLiteral("Ctrl+S"))},
        {"AddFavouriteItem", QKeySequence(QStringLiteral("Ctrl+B"))},
        {"EditFavouritesItem", QKeySequence(QStringLiteral("Ctrl+E"))},
        {"ManualItem", QKeySequence(QStringLiteral("F1"))},
        {"QuitItem", QKeySequence(QStringLiteral("Ctrl+Q"))},
    };
    for (const auto& s : shortcuts)
        EXPECT_EQ(action(wallWindow, s.action)->shortcut(), s.shortcut) << s.action;
    for (const char* name : {"NewCartButton", "OpenButton", "SaveButton", "AddFavouriteButton", "DeleteFavouriteButton",
                             "NewCartItem", "OpenItem", "SaveItem", "SaveAsItem", "AddFavouriteItem"})
        EXPECT_FALSE(action(wallWindow, name)->icon().isNull()) << name;
    EXPECT_TRUE(action(wallWindow, "AutostopItem")->isCheckable());
    EXPECT_TRUE(action(wallWindow, "StayOnTopItem")->isCheckable());
    auto* favourites = part<QComboBox>(wallWindow, "FavouritesList");
    EXPECT_EQ(favourites->maxVisibleItems(), 20);
    EXPECT_FALSE(favourites->isEditable());

    // Nothing to save at start: both Save controls are off, and so is the shortcut.
    EXPECT_FALSE(tafelton::test::saveOffered(wallWindow));
    int saves = 0;
    QObject::connect(action(wallWindow, "SaveItem"), &QAction::triggered, [&] { ++saves; });
    wallWindow.show();
    wallWindow.activateWindow();
    QTest::keyClick(&wallWindow, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 0);
}

TEST_F(MainWindowTest, TypedCharactersFireTheirSlots)
{
    wallWindow.languageLines().set(50, QStringLiteral("1234567890qwertzuiopasdfghjk;ö"));
    const QString path = QString::fromStdString(fixturePath("tone_44k.wav"));
    const int assigned[] = {1, 10, 11, 29, 30};
    for (int n : assigned)
        ASSERT_TRUE(wallWindow.wall().assignFile(n, path));
    wallWindow.show();
    auto* favourites = part<QComboBox>(wallWindow, "FavouritesList");
    favourites->setFocus();
    const struct {
        QString text;
        Qt::KeyboardModifiers modifiers;
        int slot;  // 0: nothing fires
    } keys[] = {
        {QStringLiteral("1"), Qt::NoModifier, 1},
        {QStringLiteral("0"), Qt::NoModifier, 10},
        {QStringLiteral("q"), Qt::NoModifier, 11},
        {QStringLiteral("Q"), Qt::NoModifier, 0},
        {QStringLiteral("ö"), Qt::NoModifier, 30},
        {QStringLiteral("#"), Qt::NoModifier, 0},
        // Characters that need Shift or AltGr on some layouts still count.
        {QStringLiteral(";"), Qt::ShiftModifier, 29},
        {QStringLiteral("ö"), Qt::GroupSwitchModifier, 30},
        {QStringLiteral("1"), Qt::KeypadModifier, 1},
        // Chords belong to menus and shortcuts, even where they carry text.
        {QStringLiteral("1"), Qt::ControlModifier, 0},
        {QStringLiteral(";"), Qt::ControlModifier, 0},
        {QStringLiteral("1"), Qt::AltModifier, 0},
        {QStringLiteral("q"), Qt::AltModifier, 0},
        {QStringLiteral("1"), Qt::MetaModifier, 0},
        {QStringLiteral(";"), Qt::ShiftModifier | Qt::ControlModifier, 0},
    };
    for (const auto& k : keys) {
        wallWindow.wall().stopAll();
        QKeyEvent press(QEvent::KeyPress, 0, k.modifiers, k.text);
        QApplication::sendEvent(favourites, &press);  // the focus is elsewhere
        QKeyEvent release(QEvent::KeyRelease, 0, k.modifiers, k.text);
        QApplication::sendEvent(favourites, &release);
        for (int n : assigned)
            EXPECT_EQ(wallWindow.wall().isPlaying(n), n == k.slot)
                << k.text.toStdString() << " modifiers " << k.modifiers.toInt() << " slot " << n;
    }

    // A held key's repeats are no presses.
    wallWindow.wall().stopAll();
    QKeyEvent repeat(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("1"), true);
    QApplication::sendEvent(favourites, &repeat);
    EXPECT_FALSE(wallWindow.wall().isPlaying(1));

    // On an empty slot a key does what a click does: it asks for a file.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("2"));
    QApplication::sendEvent(favourites, &press);
    EXPECT_EQ(script.kinds(), QStringList{QStringLiteral("open")});

    // Ctrl+Q quits, and fires the slot of "q" on the way out no more.
    wallWindow.wall().stopAll();
    wallWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wallWindow));
    QTest::keyClick(&wallWindow, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(wallWindow.isVisible());
    EXPECT_FALSE(wallWindow.wall().isPlaying(11));
}

// X11 repeats a held key as a release and a press with one time stamp; on a
// busy machine the toolkit cannot pair them and reports plain presses. A
// slot still fires once per press, not on and off for as long as it is held.
TEST_F(MainWindowTest, AHeldKeyFiresItsSlotOncePerPress)
{
    wallWindow.languageLines().set(50, QStringLiteral("12"));
    const QString path = QString::fromStdString(fixturePath("tone_44k.wav"));
    ASSERT_TRUE(wallWindow.wall().assignFile(1, path));
    ASSERT_TRUE(wallWindow.wall().assignFile(2, path));
    wallWindow.show();
    auto* favourites = part<QComboBox>(wallWindow, "FavouritesList");
    favourites->setFocus();
    // As the window system sends them: scan code, key code and time stamp.
    const auto key = [&](QEvent::Type type, char digit, quint64 timestamp, bool autoRepeat = false) {
        QKeyEvent event(type, Qt::Key_0 + (digit - '0'), Qt::NoModifier, quint32(9 + (digit - '0')), 0, 0,
                        QString(QChar::fromLatin1(digit)), autoRepeat);
        event.setTimestamp(timestamp);
        QApplication::sendEvent(favourites, &event);
    };

    key(QEvent::KeyPress, '1', 1000);
    EXPECT_TRUE(wallWindow.wall().isPlaying(1));
    // Held: repeat pairs the toolkit could not tell, then ones it could.
    for (quint64 t = 1500; t < 3000; t += 33) {
        key(QEvent::KeyRelease, '1', t);
        key(QEvent::KeyPress, '1', t);
        ASSERT_TRUE(wallWindow.wall().isPlaying(1)) << t;
    }
    key(QEvent::KeyRelease, '1', 3000, true);
    key(QEvent::KeyPress, '1', 3000, true);
    EXPECT_TRUE(wallWindow.wall().isPlaying(1));

    // Another key pressed while the first is held fires at once.
    key(QEvent::KeyPress, '2', 3010);
    EXPECT_TRUE(wallWindow.wall().isPlaying(2));
    key(QEvent::KeyRelease, '2', 3050);

    // Let go, then pressed again: the second press stops the clip, and a
    // third, however soon, starts it again.
    key(QEvent::KeyRelease, '1', 3100);
    EXPECT_TRUE(wallWindow.wall().isPlaying(1));
    key(QEvent::KeyPress, '1', 3400);
    EXPECT_FALSE(wallWindow.wall().isPlaying(1));
    key(QEvent::KeyRelease, '1', 3460);
    key(QEvent::KeyPress, '1', 3461);
    EXPECT_TRUE(wallWindow.wall().isPlaying(1));
}

// Alt alone hands the keyboard to the menu bar: the letter after it opens a
// menu and fires no slot. Escape closes an open menu only; once none is
// open, one Escape stops all, though the menu bar still has the keyboard.
TEST_F(MainWindowTest, AfterAltALetterOpensAMenuAndOneEscapeStopsAll)
{
    wallWindow.languageLines().set(50, QStringLiteral("fx"));
    part<QMenu>(wallWindow, "FileMenu")->setTitle(QStringLiteral("&File"));  // as the English file names it
    const QString path = QString::fromStdString(fixturePath("tone_44k.wav"));
    for (int n : {1, 2, 3})
        ASSERT_TRUE(wallWindow.wall().assignFile(n, path));
    wallWindow.pressSlot(3);
    wallWindow.show();
    wallWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wallWindow));
    part<QComboBox>(wallWindow, "FavouritesList")->setFocus();
    QWindow* window = wallWindow.windowHandle();

    // Alt pressed and let go alone.
    QTest::keyClick(window, Qt::Key_Alt);
    ASSERT_TRUE(wallWindow.menuBar()->hasFocus());
    QTest::keyClick(window, Qt::Key_F);
    auto* fileMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(fileMenu, nullptr);
    EXPECT_EQ(fileMenu->objectName(), QStringLiteral("FileMenu"));
    EXPECT_FALSE(wallWindow.wall().isPlaying(1));

    // Moving in the menu and typing in it fire nothing either.
    QTest::keyClick(fileMenu, Qt::Key_Down);
    QTest::keyClick(fileMenu, Qt::Key_X);
    EXPECT_FALSE(wallWindow.wall().isPlaying(2));
    QTest::keyClick(fileMenu, Qt::Key_Escape);  // closes the menu only
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(wallWindow.wall().isPlaying(3));

    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(wallWindow.wall().isPlaying(3));
    EXPECT_FALSE(wallWindow.menuBar()->hasFocus());
    // The wall's keys work again at once.
    QTest::keyClick(window, Qt::Key_X);
    EXPECT_TRUE(wallWindow.wall().isPlaying(2));
}

TEST_F(MainWindowTest, AutostopSwitchIsStoredAndEndsLoops)
{
    const QString path = QString::fromStdString(fixturePath("tone_44k.wav"));
    ASSERT_TRUE(wallWindow.wall().assignFile(1, path));
    wallWindow.wall().items()[1].loop = -1;
    wallWindow.pressSlot(1);
    wallWindow.engine().render(44100 * 3);
    action(wallWindow, "AutostopItem")->trigger();
    EXPECT_TRUE(action(wallWindow, "AutostopItem")->isChecked());
    EXPECT_EQ(readSwitch(wallWindow.settings(), QStringLiteral("autostop")), std::optional<bool>(true));
    wallWindow.pressSlot(1);  // ignored while it plays
    EXPECT_TRUE(wallWindow.wall().isPlaying(1));
    wallWindow.engine().render(44100 * 2);
    ASSERT_TRUE(wallWindow.engine().waitForNotices());
    ASSERT_TRUE(tafelton::test::waitUntil([&] { return !wallWindow.wall().isPlaying(1); }));
    EXPECT_EQ(wallWindow.slotButton(1)->caption(), QStringLiteral("tone_44k\r\n0:02 (L)"));

    action(wallWindow, "AutostopItem")->trigger();
    EXPECT_FALSE(wallWindow.switches().autostop());
    EXPECT_EQ(readSwitch(wallWindow.settings(), QStringLiteral("autostop")), std::optional<bool>(false));
}

TEST_F(MainWindowTest, AlwaysOnTopTwiceLeavesAnOrdinaryWindow)
{
    wallWindow.show();
    const QRect before = wallWindow.geometry();
    action(wallWindow, "StayOnTopItem")->trigger();
    EXPECT_TRUE(wallWindow.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(readSwitch(wallWindow.settings(), QStringLiteral("alwaysontop")), std::optional<bool>(true));
    EXPECT_EQ(wallWindow.geometry(), before);
    EXPECT_TRUE(wallWindow.isVisible());
    action(wallWindow, "StayOnTopItem")->trigger();
    EXPECT_FALSE(wallWindow.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(readSwitch(wallWindow.settings(), QStringLiteral("alwaysontop")), std::optional<bool>(false));
    EXPECT_EQ(wallWindow.geometry(), before);
}

// The first place is the middle of the screen, with the frame at its designed
// size, whether or not the window is to stay on top from the start; the grid
// follows the real frame.
TEST(MainWindowPlacement, FirstShowCentresTheFrameAtItsDesignedSize)
{
    for (const int onTop : {0, 1}) {
        SCOPED_TRACE(onTop);
        ScriptedDialogs script;
        QTemporaryDir config, program;
        {
            SettingsStore store(config.path());
            storeInteger(store, QStringLiteral("alwaysontop"), onTop);
        }
        tafelton::test::writeEnglishOnly(program.path());
        WallWindow wallWindow(AudioOutputKind::Driven, config.path());
        wallWindow.setProgramFolder(program.path());
        wallWindow.createDialogs();
        ASSERT_TRUE(wallWindow.runStartup());
        wallWindow.show();
        QCoreApplication::processEvents();

        const QRect available = wallWindow.screen()->availableGeometry();
        const QRect expected(available.left() + (available.width() - 708) / 2,
                             available.top() + (available.height() - 578) / 2, 708, 578);
        EXPECT_EQ(wallWindow.frameGeometry(), expected);
        EXPECT_EQ(wallWindow.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop == 1);
        const GridLayout grid = computeGridLayout(QSize(708, 578), 12);
        EXPECT_EQ(wallWindow.slotButton(30)->geometry(), grid.buttons[29]);

        // Switching stay-on-top keeps place and size.
        action(wallWindow, "StayOnTopItem")->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(wallWindow.frameGeometry(), expected);
        EXPECT_TRUE(wallWindow.isVisible());
    }
}

TEST(MainWindowSettings, StoredSwitchesAndColoursAtStart)
{
    ScriptedDialogs script;
    QTemporaryDir config;
    {
        SettingsStore store(config.path());
        storeInteger(store, QStringLiteral("autostop"), 1);
        storeInteger(store, QStringLiteral("alwaysontop"), 2);
        writeStateColors(store, {0x010203, 0x040506, 0x070809, 0x0A0B0C});
    }
    WallWindow wallWindow(AudioOutputKind::Driven, config.path());
    EXPECT_TRUE(action(wallWindow, "AutostopItem")->isChecked());
    EXPECT_FALSE(action(wallWindow, "StayOnTopItem")->isChecked());
    EXPECT_FALSE(wallWindow.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(wallWindow.slotButton(1)->fillColor(), QColor(0x03, 0x02, 0x01));
    EXPECT_TRUE(script.shown.empty());
}

TEST(MainWindowSettings, WrongTypeIsReportedByName)
{
    ScriptedDialogs script;
    QTemporaryDir config;
    {
        SettingsStore store(config.path());
        ASSERT_TRUE(store.openKey(kSettingsKey, true));
        store.writeString(QStringLiteral("autostop"), QStringLiteral("yes"));
        store.closeKey();
    }
    WallWindow wallWindow(AudioOutputKind::Driven, config.path());
    EXPECT_FALSE(action(wallWindow, "AutostopItem")->isChecked());
    ASSERT_EQ(script.kinds(), QStringList{QStringLiteral("error")});
    EXPECT_TRUE(script.shown[0].text.contains(QStringLiteral("autostop")));
}

TEST(MainWindowSettings, KeyThatCannotBeWrittenIsSkippedSilently)
{
    ScriptedDialogs script;
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("config")));  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    WallWindow wallWindow(AudioOutputKind::Driven, blocker.fileName());
    EXPECT_EQ(wallWindow.wall().colors(), StateColors{});  // the standard set
    action(wallWindow, "AutostopItem")->trigger();
    action(wallWindow, "StayOnTopItem")->trigger();
    EXPECT_TRUE(wallWindow.switches().autostop());  // the running program still switches
    EXPECT_TRUE(wallWindow.switches().alwaysOnTop());
    EXPECT_TRUE(wallWindow.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(script.shown.empty());
}

namespace {
class Failing : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw Error(QStringLiteral("Cannot read /x/y.cart: line 3 is not a number"));
        return QObject::event(e);
    }
};
}  // namespace

TEST(FileDialogFilter, PairsBecomeTheToolkitsForm)
{
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"Audio|*.mp3;*.wav|All files|*", "Audio (*.mp3 *.wav);;All files (*)"},
        {"Cart files|*.cart", "Cart files (*.cart)"},
        {"", "(*)"},                    // no filter: every file
        {"Lonely description", "(*)"},  // no pattern to go with it
    };
    for (const auto& c : cases)
        EXPECT_EQ(toQtFilter(QString::fromUtf8(c.given)).toStdString(), c.shown) << c.given;
}

TEST(ApplicationErrors, AnErrorInAHandlerIsShownAndTheProgramGoesOn)
{
    ScriptedDialogs script;
    Failing failing;
    QEvent event(QEvent::User);
    EXPECT_NO_THROW(QCoreApplication::sendEvent(&failing, &event));
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].kind, QStringLiteral("error"));
    EXPECT_EQ(script.shown[0].title, kApplicationTitle);
    EXPECT_EQ(script.shown[0].text, QStringLiteral("Cannot read /x/y.cart: line 3 is not a number"));
}
