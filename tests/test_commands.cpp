/*
 * Drives the wall window through its cart and slot commands: new, open, save, save as, close,
 * assign, rename, loop, and a cart named at startup. Most tests share a fixture that holds one
 * window and a script standing in for the user. A test queues answers in the script, runs a
 * command, then compares the dialogs that came up with the wall, the document, the title and the
 * files on disk. Since the script keeps recording, a test clears its list before a step whose
 * dialogs it wants to compare exactly.
 */
#include "gui/base/application.h"
#include "gui/dialogs/renamedialog.h"
#include "gui/mainwindow/slotcontextmenu.h"
#include "gui/mainwindow/wallrequests.h"
#include "gui/mainwindow/wallwindow.h"
#include "gui/widgets/slotbutton.h"
#include "models/base/version.h"
#include "models/documents/cartfile.h"
#include "scripteddialogs.h"
#include "testsupport.h"
#include "windowdriver.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tafelton;
using tafelton::test::action;
using tafelton::test::chooseFromContextMenu;
using tafelton::test::fileBytes;
using tafelton::test::fixturePath;
using tafelton::test::part;
using tafelton::test::saveOffered;
using tafelton::test::ScriptedDialogs;
using tafelton::test::writeBytes;

namespace {

const QString kSuffix = kTitleSuffix;
// The keys are the numbers of the language lines, and the assertions compare against these texts.
// A %1 is filled in before display: "Replace %1?" appears as "Replace show.cart?" and "Over %1 MB"
// as "Over 8 MB".
const std::map<int, QString> kLines = {{20, QStringLiteral("Cart not found")}, {21, QStringLiteral("Discard changes?")},
                                       {25, QStringLiteral("Untitled")},       {58, QStringLiteral("Replace %1?")},
                                       {161, QStringLiteral("Not a file")},    {162, QStringLiteral("Over %1 MB")}};

// GoogleTest builds a new fixture for each test, so no wall, queued answer or temporary folder
// carries over. The member order matters: config must exist before wallWindow, whose initialiser
// takes its path.
class CommandsTest : public ::testing::Test {
protected:
    // Plays the user. An entry in files or confirmations answers one dialog and is then used up;
    // with none left, the dialog counts as cancelled. What came up stays in shown until a test
    // clears it.
    ScriptedDialogs script;
    QTemporaryDir config;
    QTemporaryDir dir;
    WallWindow wallWindow{AudioOutputKind::Driven, config.path()};
    const QString clip = QString::fromStdString(fixturePath("tone_44k.wav"));

    QTemporaryDir program;

    // The language files must be on disk before the startup reads them, so they are written first
    // and runStartup comes last. A failed ASSERT here makes GoogleTest skip the test body.
    void SetUp() override
    {
        tafelton::test::writeEnglishOnly(program.path(), kLines);
        wallWindow.setProgramFolder(program.path());
        wallWindow.createDialogs();
        ASSERT_TRUE(wallWindow.runStartup());
    }
    // Gives a path in the temporary folder without creating anything there, so it also serves for
    // carts yet to be saved.
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // A change made as the user makes it: a click on an empty slot.
    void assignByClick(int slot)
    {
        // The slot has to be empty: a click on an assigned one plays or stops it and leaves the
        // queued file for a later dialog. The click also records an "open" entry in script.shown,
        // which tests comparing exact lists must count or clear. The ASSERT below ends just this
        // helper, not the calling test.
        script.files.push_back(clip);
        wallWindow.pressSlot(slot);
        ASSERT_TRUE(wallWindow.wall().items()[slot].isAssigned());
    }
    // A titled cart with a change on it: opened, then slot 9 assigned.
    void openAndChange(const QString& cart)
    {
        // Call this with no unsaved changes on the wall. Otherwise the discard question comes up,
        // goes unanswered and so keeps the old wall. The cart must also leave slot 9 empty for the
        // click that follows.
        script.files = {cart};
        wallWindow.chooseAndOpenCart();
        assignByClick(9);
    }
    QByteArray cartOf(int slot, const char* title) const
    {
        // One slot takes five CRLF-ended lines: number, title, audio path, length in milliseconds,
        // and a last line that is 1 for playing once and 0 for looping. cartOf(12, "Bed") gives
        // 12, Bed, /audio/Bed.wav, 4000, 1. Records are simply joined to make a larger cart.
        return QByteArray::number(slot) + "\r\n" + title + "\r\n/audio/" + title + ".wav\r\n4000\r\n1\r\n";
    }
};

}  // namespace

TEST_F(CommandsTest, NewAsksOnlyWithUnsavedChanges)
{
    wallWindow.newCart();
    EXPECT_TRUE(script.shown.empty());
    EXPECT_EQ(wallWindow.windowTitle(), QStringLiteral("Untitled") + kSuffix);

    assignByClick(3);
    wallWindow.pressSlot(3);  // playing
    // Drops the file dialog that assignByClick recorded, so that the list below can be compared
    // with the one question.
    script.shown.clear();
    wallWindow.newCart();  // Cancel
    EXPECT_EQ(script.kinds(), QStringList{QStringLiteral("confirm")});
    EXPECT_EQ(script.shown[0].text, QStringLiteral("Discard changes?"));
    EXPECT_TRUE(wallWindow.wall().items()[3].isAssigned());
    EXPECT_TRUE(wallWindow.wall().isPlaying(3));
    EXPECT_TRUE(saveOffered(wallWindow));

    // One queued yes answers just the next question. Slot 3 is still playing at this point, so the
    // new cart must also close its stream, which the stream count of 0 shows.
    script.confirmations = {true};
    wallWindow.newCart();
    EXPECT_FALSE(wallWindow.wall().items()[3].isAssigned());
    EXPECT_EQ(wallWindow.engine().openStreamCount(), 0);
    EXPECT_FALSE(saveOffered(wallWindow));
    EXPECT_TRUE(wallWindow.document().currentCartFile().isEmpty());
}

TEST_F(CommandsTest, OpenReadsTheCartAndSaveWritesItBack)
{
    const QString cart = file("morning.cart");
    writeBytes(cart, cartOf(1, "Opener") + cartOf(12, "Bed"));
    script.files = {cart};
    wallWindow.chooseAndOpenCart();
    EXPECT_EQ(script.shown.back().request.title, wallWindow.languageLines()[LanguageLine::OpenCartTitle]);
    EXPECT_EQ(wallWindow.document().currentCartFile(), cart);
    EXPECT_EQ(wallWindow.windowTitle(), QStringLiteral("morning.cart") + kSuffix);
    // The caption is the title, a line break and the length as minutes and seconds: 4000 ms shows
    // as 0:04. There is no " (L)" because the record ends in 1.
    EXPECT_EQ(wallWindow.slotButton(12)->caption(), QStringLiteral("Bed\r\n0:04"));
    EXPECT_FALSE(saveOffered(wallWindow));

    // Rename a slot, then Save writes to the same file without a dialog.
    script.onExec = [](QDialog* d) {
        // The handler acts while the dialog would be waiting for the user, and its return value
        // becomes the dialog's result. Accepted therefore stands for a click on OK.
        part<QLineEdit>(*d, "NewName")->setText(QStringLiteral("Morning bed"));
        return int(QDialog::Accepted);
    };
    chooseFromContextMenu(wallWindow, 12, "RenameItem");
    EXPECT_TRUE(saveOffered(wallWindow));
    script.shown.clear();
    action(wallWindow, "SaveButton")->trigger();
    EXPECT_TRUE(script.shown.empty() || script.kinds() == QStringList{});
    EXPECT_FALSE(saveOffered(wallWindow));
    EXPECT_EQ(wallWindow.windowTitle(), QStringLiteral("morning.cart") + kSuffix);
    // Renaming changes the title line alone. The path remains /audio/Bed.wav, and the record of
    // slot 1 comes back byte for byte.
    EXPECT_EQ(fileBytes(cart), cartOf(1, "Opener") + "12\r\nMorning bed\r\n/audio/Bed.wav\r\n4000\r\n1\r\n");
}

TEST_F(CommandsTest, OpenCancelledChangesNothing)
{
    assignByClick(2);
    // A yes to losing the changes is queued, but the null file name that follows cancels the file
    // dialog. Agreeing to discard must not clear the wall until a cart has really been chosen.
    script.confirmations = {true};
    script.files = {QString()};
    wallWindow.chooseAndOpenCart();
    EXPECT_TRUE(wallWindow.wall().items()[2].isAssigned());
    EXPECT_TRUE(saveOffered(wallWindow));
}

// However a damaged cart arrives, the wall it leaves behind is named after
// no cart: Save must not write what was read over the cart shown before it,
// nor a half cart over the damaged one.
TEST_F(CommandsTest, AFailedOpenLeavesAnUntitledChangedWall)
{
    const QString previous = file("previous.cart");
    const QByteArray previousBytes = cartOf(1, "One") + cartOf(2, "Two") + cartOf(3, "Three");
    const QString damaged = file("damaged.cart");
    // Slot 7 is a complete record, while slot 8 has the word "four" where its length belongs.
    // Reading therefore fails after slot 7 is already on the wall, which is the half-read state
    // the checks below look for.
    const QByteArray damagedBytes = cartOf(7, "Seven") + "8\r\nEight\r\n/a.wav\r\nfour\r\n0\r\n";
    writeBytes(previous, previousBytes);
    writeBytes(damaged, damagedBytes);
    const QString unreadable = file("unreadable.cart");
    writeBytes(unreadable, cartOf(4, "Four"));
    QFile::setPermissions(unreadable, QFileDevice::Permissions());
    // Root can open a file without any permissions, so the attempt itself decides whether the
    // unreadable case at the end can be tested.
    const bool canReadAnyway = QFile(unreadable).open(QIODevice::ReadOnly);  // running as root
    wallWindow.favourites().setFavouritesFolder(dir.path());
    // Puts the damaged cart into the favourites menu, where the favourite route below triggers it
    // as the last entry.
    wallWindow.favourites().addFavourite({QStringLiteral("Damaged"), damaged});
    WallRequests requests{wallWindow, wallWindow.document(), wallWindow.languageLines()};
    requests.start();

    // Four ways to open the same damaged cart. The name is for the trace of a failing round; the
    // function does what the user or a later start would do.
    const struct {
        const char* route;
        std::function<void()> open;
    } routes[] = {
        {"Open",
         [&] {
             script.files = {damaged};
             wallWindow.chooseAndOpenCart();
         }},
        {"favourite", [&] { part<QMenu>(wallWindow, "FavouritesMenu")->actions().last()->trigger(); }},
        {"drop", [&] { tafelton::test::dropAt(wallWindow, tafelton::test::slotCentre(wallWindow, 20), {damaged}); }},
        {"hand-over", [&] { requests.take({damaged}); }},
    };
    for (const auto& r : routes) {
        SCOPED_TRACE(r.route);
        // A titled cart is opened again at the start of each round, so that an empty document name
        // afterwards is the result of the failed open and not a leftover.
        script.files = {previous};
        wallWindow.chooseAndOpenCart();
        ASSERT_EQ(wallWindow.document().currentCartFile(), previous);
        script.shown.clear();

        runGuarded(r.open);
        // Waits for the message instead of expecting it at once, because a route may report its
        // failure only after the call has returned.
        ASSERT_TRUE(tafelton::test::waitUntil([&] { return script.kinds().contains(QStringLiteral("error")); }));
        QStringList shown = script.kinds();
        shown.removeAll(QStringLiteral("open"));  // the Open route's file dialog
        EXPECT_EQ(shown, QStringList{QStringLiteral("error")});
        EXPECT_TRUE(script.shown.back().text.contains(damaged)) << script.shown.back().text.toStdString();
        EXPECT_TRUE(wallWindow.wall().items()[7].isAssigned());   // read before the fault
        EXPECT_FALSE(wallWindow.wall().items()[1].isAssigned());  // the wall was reset
        EXPECT_TRUE(wallWindow.document().currentCartFile().isEmpty());
        EXPECT_EQ(wallWindow.windowTitle(), QStringLiteral("Untitled") + kSuffix);
        ASSERT_TRUE(saveOffered(wallWindow));

        // Save asks for a name; cancelled, neither cart is touched.
        script.shown.clear();
        // With no cart name left, Save has to ask for one. No file is queued, so that dialog is
        // cancelled and neither cart may differ from the bytes written at the start.
        action(wallWindow, "SaveItem")->trigger();
        EXPECT_EQ(script.kinds(), QStringList{QStringLiteral("save")});
        EXPECT_EQ(fileBytes(previous), previousBytes);
        EXPECT_EQ(fileBytes(damaged), damagedBytes);
        EXPECT_TRUE(saveOffered(wallWindow));
        // Discards the half-read wall. Left changed, it would bring up the discard question when
        // the next round opens its cart.
        script.confirmations = {true};
        wallWindow.newCart();
        script.shown.clear();
    }

    // A cart that cannot be read at all leaves an empty wall: nothing to save.
    if (!canReadAnyway) {
        // Opening a good cart first gives the wall slots and a name, so the checks show that the
        // failed open removed both.
        script.files = {previous};
        wallWindow.chooseAndOpenCart();
        script.files = {unreadable};
        EXPECT_FALSE(runGuarded([&] { wallWindow.chooseAndOpenCart(); }));
        EXPECT_EQ(script.kinds().last(), QStringLiteral("error"));
        EXPECT_TRUE(wallWindow.document().currentCartFile().isEmpty());
        EXPECT_EQ(wallWindow.windowTitle(), QStringLiteral("Untitled") + kSuffix);
        EXPECT_FALSE(saveOffered(wallWindow));
    }
}

// Carts that are no files, or far too large for one: a pipe would block the
// window for ever, a device be read until memory runs out. Whichever way
// they come, they are refused before the wall is touched.
TEST_F(CommandsTest, CartsThatAreNotFilesOrTooLargeLeaveThePlayingWallAlone)
{
    const QString pipe = file("pipe.cart");
    // A named pipe has a path like a file's, but opening it for reading waits until someone opens
    // the other end for writing.
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    const QString device = file("zero.cart");
    // The link's own name ends in .cart, so the refusal has to come from what it points to and not
    // from the name.
    ASSERT_EQ(::symlink("/dev/zero", device.toLocal8Bit().constData()), 0);
    const QString folder = file("folder.cart");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString huge = file("huge.cart");
    {
        QFile sparse(huge);
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        // Growing the file by resize gives it a length one byte over the limit without writing
        // that much data.
        ASSERT_TRUE(sparse.resize(kMaxCartFileBytes + 1));
    }
    const QString notAFile = QStringLiteral("Not a file\n");
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {pipe, notAFile + pipe},
        {device, notAFile + device},
        {QStringLiteral("/dev/zero"), notAFile + QStringLiteral("/dev/zero")},
        {folder, notAFile + folder},
        {huge, QStringLiteral("Over 8 MB\n") + huge},
    };

    const QString cart = file("show.cart");
    // Unlike the carts from cartOf, this one names a real audio file, because slot 1 has to play
    // while the carts are refused.
    writeBytes(cart, "1\r\nOpener\r\n" + clip.toUtf8() + "\r\n4000\r\n1\r\n");
    script.files = {cart};
    wallWindow.chooseAndOpenCart();
    wallWindow.pressSlot(1);
    ASSERT_TRUE(wallWindow.wall().isPlaying(1));
    // Checks that a refused cart neither stopped the sound nor changed the document or the title.
    // It runs after the file dialog and again after the drop.
    const auto expectWallAsItWas = [&](const QString& path) {
        EXPECT_TRUE(wallWindow.wall().isPlaying(1)) << path.toStdString();
        EXPECT_EQ(wallWindow.document().currentCartFile(), cart);
        EXPECT_EQ(wallWindow.windowTitle(), QStringLiteral("show.cart") + kSuffix);
    };
    for (const auto& c : cases) {
        script.shown.clear();
        script.files = {c.path};
        wallWindow.chooseAndOpenCart();
        // A refusal comes as "information" after the file dialog, in contrast to the "error" a
        // damaged cart brings.
        EXPECT_EQ(script.kinds(), (QStringList{QStringLiteral("open"), QStringLiteral("information")}));
        EXPECT_EQ(script.shown.back().text, c.message);
        expectWallAsItWas(c.path);

        // Leaves out the plain /dev/zero case, the one path here without the .cart ending. The
        // link to the same device does go on to the drop.
        if (!c.path.endsWith(QStringLiteral(".cart")))
            continue;
        // Dropped, as a later start hands it over too: refused before the
        // question about the wall is asked.
        script.shown.clear();
        tafelton::test::dropAt(wallWindow, QPoint(2, 2), {c.path});
        EXPECT_EQ(script.kinds(), QStringList{QStringLiteral("information")}) << c.path.toStdString();
        EXPECT_EQ(script.shown.back().text, c.message);
        expectWallAsItWas(c.path);
    }

    // Named on the command line.
    for (const auto& c : cases) {
        // A script of its own catches the dialogs of the second window, so they stay apart from
        // those of the fixture's window.
        ScriptedDialogs startScript;
        WallWindow started(AudioOutputKind::Driven, config.path());
        started.setProgramFolder(program.path());
        // A refused cart does not stop the program from starting: runStartup still succeeds, and
        // the window comes up with no cart.
        ASSERT_TRUE(started.runStartup({c.path}));
        EXPECT_EQ(startScript.kinds(), QStringList{QStringLiteral("information")});
        EXPECT_EQ(startScript.shown.back().text, c.message);
        EXPECT_TRUE(started.document().currentCartFile().isEmpty());
    }
}

TEST_F(CommandsTest, SaveAsCompletesTheName)
{
    assignByClick(1);
    action(wallWindow, "SaveButton")->trigger();  // untitled: runs Save as; cancelled
    EXPECT_EQ(script.kinds().last(), QStringLiteral("save"));
    EXPECT_TRUE(saveOffered(wallWindow));

    // The name lacks its ending on purpose: "show" has to be written as show.cart, and the
    // document and title must use the completed name.
    script.files = {file("show")};
    wallWindow.saveCartAs();
    EXPECT_EQ(wallWindow.document().currentCartFile(), file("show.cart"));
    EXPECT_EQ(wallWindow.windowTitle(), QStringLiteral("show.cart") + kSuffix);
    EXPECT_FALSE(saveOffered(wallWindow));
    EXPECT_TRUE(fileBytes(file("show.cart")).startsWith("1\r\ntone_44k\r\n"));
    // The "open" is from assigning slot 1, the first "save" from the cancelled dialog and the
    // second from the one answered. No "confirm" appears, because show.cart did not exist yet.
    EXPECT_EQ(script.kinds(), (QStringList{QStringLiteral("open"), QStringLiteral("save"), QStringLiteral("save")}));
}

// Whether the name was picked, typed or completed with ".cart", an existing
// file is asked about once before it is replaced; Cancel writes nothing and
// leaves the document as it was.
TEST_F(CommandsTest, SaveAsAsksOnceBeforeReplacingAnExistingFile)
{
    const QString current = file("current.cart");
    writeBytes(current, cartOf(4, "Current"));
    openAndChange(current);
    const QString caption = wallWindow.windowTitle();

    for (const char* entered : {"show.cart", "show"}) {
        SCOPED_TRACE(entered);
        // Puts the other cart's content back, since the previous round replaced it. The second
        // round types "show", so the question must be about the completed name and not about the
        // one entered.
        writeBytes(file("show.cart"), cartOf(2, "Other show"));
        script.shown.clear();
        script.files = {file(entered)};
        wallWindow.saveCartAs();  // no answer: Cancel
        EXPECT_EQ(script.kinds(), (QStringList{QStringLiteral("save"), QStringLiteral("confirm")}));
        EXPECT_EQ(script.shown.back().text, QStringLiteral("Replace show.cart?"));
        EXPECT_EQ(fileBytes(file("show.cart")), cartOf(2, "Other show"));
        EXPECT_EQ(wallWindow.document().currentCartFile(), current);
        EXPECT_EQ(wallWindow.windowTitle(), caption);
        EXPECT_TRUE(saveOffered(wallWindow));

        script.shown.clear();
        script.files = {file(entered)};
        script.confirmations = {true};
        wallWindow.saveCartAs();
        EXPECT_EQ(script.kinds(), (QStringList{QStringLiteral("save"), QStringLiteral("confirm")}));
        EXPECT_TRUE(fileBytes(file("show.cart")).startsWith("4\r\nCurrent\r\n"));
        EXPECT_EQ(wallWindow.document().currentCartFile(), file("show.cart"));
        EXPECT_FALSE(saveOffered(wallWindow));

        // The save just made leaves nothing unsaved, so this open asks nothing. Without it,
        // show.cart would be the current file in the next round and the check for current.cart
        // would fail.
        openAndChange(current);  // back to where the round started
    }

    // A new name is written without a question, and so is Save to the
    // current file.
    script.shown.clear();
    script.files = {file("new.cart")};
    wallWindow.saveCartAs();
    // Slot 10 is used because openAndChange has already filled slot 9, where a click would play
    // instead of assign.
    assignByClick(10);
    wallWindow.saveCart();
    // The "save" belongs to the new name and the "open" to assigning slot 10. Save to the current
    // file adds nothing to the list.
    EXPECT_EQ(script.kinds(), (QStringList{QStringLiteral("save"), QStringLiteral("open")}));
    EXPECT_TRUE(fileBytes(file("new.cart")).contains("10\r\ntone_44k"));
}

TEST_F(CommandsTest, QuestionInTheToolkitsWordsWhenTheLanguageHasNoLineForIt)
{
    // Empties the line that asks about replacing a file. The question must still come up and name
    // the file, and without an answer it must still keep the old content.
    wallWindow.languageLines().set(58, QString());
    writeBytes(file("show.cart"), cartOf(2, "Other show"));
    script.files = {file("show.cart")};
    wallWindow.saveCartAs();
    ASSERT_EQ(script.kinds().last(), QStringLiteral("confirm"));
    EXPECT_TRUE(script.shown.back().text.contains(QStringLiteral("show.cart")))
        << script.shown.back().text.toStdString();
    EXPECT_EQ(fileBytes(file("show.cart")), cartOf(2, "Other show"));
}

// Measuring a long file takes a moment: the busy cursor shows it, and goes
// away again whether the file opened or not.
TEST_F(CommandsTest, BusyCursorWhileAChosenFileIsMeasured)
{
    std::vector<int> shapesSeen;  // the cursor as the slot changed
    QObject::connect(&wallWindow.wall(), &CartWall::slotChanged, [&] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        // Records -1 when no override cursor is set, so a change made without the busy cursor
        // shows up in the list as well.
        shapesSeen.push_back(cursor ? int(cursor->shape()) : -1);
    });
    assignByClick(1);
    script.files = {clip};
    chooseFromContextMenu(wallWindow, 1, "AssignItem");
    // Two entries, one for each assignment: the click on the empty slot and the command from the
    // context menu. Both changes must happen while the wait cursor is still up.
    EXPECT_EQ(shapesSeen, (std::vector<int>{Qt::WaitCursor, Qt::WaitCursor}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A text file fails to open as audio. The busy cursor must be taken back on this path too, or
    // it would stay over the whole application.
    script.files = {QString::fromStdString(fixturePath("not_audio.txt"))};
    wallWindow.pressSlot(2);
    EXPECT_FALSE(wallWindow.wall().items()[2].isAssigned());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // No cursor while the file dialog is open, nor after it was cancelled.
    script.files = {QString()};
    wallWindow.pressSlot(3);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(CommandsTest, FailedSaveKeepsTheOldFileAndTheState)
{
    const QString cart = file("keep.cart");
    writeBytes(cart, cartOf(4, "Old"));
    openAndChange(cart);
    // A folder where the cart should be: no one can write there, not even root.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("blocked.cart")));
    script.files = {file("blocked.cart")};
    EXPECT_FALSE(runGuarded([&] { wallWindow.saveCartAs(); }));
    EXPECT_EQ(wallWindow.document().currentCartFile(), cart);
    EXPECT_TRUE(saveOffered(wallWindow));
    EXPECT_EQ(fileBytes(cart), cartOf(4, "Old"));
}

TEST_F(CommandsTest, CloseAsksWithUnsavedChanges)
{
    // The window has to be visible first, because the checks tell a refused close from a completed
    // one by its visibility.
    wallWindow.show();
    assignByClick(1);
    wallWindow.pressSlot(1);
    EXPECT_FALSE(wallWindow.close());  // Cancel
    EXPECT_TRUE(wallWindow.isVisible());
    EXPECT_TRUE(wallWindow.wall().isPlaying(1));
    // The sound from slot 1 is still running after the cancelled close. Quitting with a yes must
    // hide the window and also close that stream.
    script.confirmations = {true};
    action(wallWindow, "QuitItem")->trigger();
    EXPECT_FALSE(wallWindow.isVisible());
    EXPECT_EQ(wallWindow.engine().openStreamCount(), 0);
}

TEST(CommandLineCart, LoadedMissingOrAbsent)
{
    QTemporaryDir dir, config, program;
    tafelton::test::writeEnglishOnly(program.path(), kLines);
    const QString cart = dir.filePath(QStringLiteral("show.cart"));
    writeBytes(cart, "7\r\nSeven\r\n/a/seven.mp3\r\n61000\r\n0\r\n");
    const struct {
        QString argument;
        bool loaded;
        QStringList shown;
    } cases[] = {
        {cart, true, {}},
        {dir.filePath(QStringLiteral("missing.cart")), false, {QStringLiteral("information")}},
        {QString(), false, {}},
    };
    for (const auto& c : cases) {
        ScriptedDialogs script;
        WallWindow wallWindow(AudioOutputKind::Driven, config.path());
        wallWindow.setProgramFolder(program.path());
        // The first argument names the cart and the second must have no effect. Startup succeeds
        // in all three cases, also with a missing cart or an empty argument.
        ASSERT_TRUE(wallWindow.runStartup({c.argument, QStringLiteral("ignored")}));
        EXPECT_EQ(script.kinds(), c.shown) << c.argument.toStdString();
        if (!c.shown.isEmpty()) {  // which file is missing, on a line of its own
            EXPECT_EQ(script.shown[0].text, QStringLiteral("Cart not found\n") + c.argument);
        }
        EXPECT_EQ(wallWindow.wall().items()[7].isAssigned(), c.loaded);
        EXPECT_EQ(wallWindow.document().currentCartFile(), c.loaded ? cart : QString());
        EXPECT_FALSE(saveOffered(wallWindow));
        if (c.loaded) {
            EXPECT_EQ(wallWindow.slotButton(7)->caption(), QStringLiteral("Seven\r\n1:01 (L)"));
            EXPECT_EQ(wallWindow.windowTitle(), QStringLiteral("show.cart") + kSuffix);
        }
    }
}

TEST(CommandLineCart, RelativePathIsMadeAbsolute)
{
    QTemporaryDir dir, config, program;
    tafelton::test::writeEnglishOnly(program.path());
    // A cart without any records still opens and gives the document its name, which is all that is
    // compared here.
    writeBytes(dir.filePath(QStringLiteral("rel.cart")), "");
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    ScriptedDialogs script;
    WallWindow wallWindow(AudioOutputKind::Driven, config.path());
    wallWindow.setProgramFolder(program.path());
    ASSERT_TRUE(wallWindow.runStartup({QStringLiteral("rel.cart")}));
    // The current folder belongs to the whole process, so it is put back. The path is compared
    // after that, which shows that the document holds an absolute one.
    QDir::setCurrent(before);
    EXPECT_EQ(wallWindow.document().currentCartFile(), QDir(dir.path()).absoluteFilePath(QStringLiteral("rel.cart")));
}

TEST_F(CommandsTest, ContextMenuEnabledStates)
{
    assignByClick(2);  // ready
    assignByClick(3);
    wallWindow.pressSlot(3);  // playing
    assignByClick(4);
    wallWindow.pressSlot(4);
    wallWindow.pressSlot(4);  // played
    // Set straight on the record, without the menu command: -1 means repeat without end and 0
    // means play once. The menu has to pick this up when it opens.
    wallWindow.wall().items()[4].loop = -1;
    // The slots stand for empty, ready, playing and played with loop. A playing slot can be
    // renamed and looped but neither cleared nor assigned, and resetting the colour is offered
    // just for the played one.
    const struct {
        int slot;
        bool del, assign, reset, rename, loop, loopChecked;
    } cases[] = {
        {1, false, true, false, false, false, false},
        {2, true, true, false, true, true, false},
        {3, false, false, false, true, true, false},
        {4, true, true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        // Opening the menu sets its actions for the slot under the mouse. It is hidden at once,
        // and the states are read from the actions afterwards.
        tafelton::test::rightClick(wallWindow, c.slot)->hide();
        EXPECT_EQ(wallWindow.contextMenu().contextSlot(), c.slot);
        EXPECT_EQ(action(wallWindow, "ClearItem")->isEnabled(), c.del);
        EXPECT_EQ(action(wallWindow, "AssignItem")->isEnabled(), c.assign);
        EXPECT_EQ(action(wallWindow, "ResetColourItem")->isEnabled(), c.reset);
        EXPECT_EQ(action(wallWindow, "RenameItem")->isEnabled(), c.rename);
        EXPECT_EQ(action(wallWindow, "LoopItem")->isEnabled(), c.loop);
        if (c.loop) {
            EXPECT_EQ(action(wallWindow, "LoopItem")->isChecked(), c.loopChecked);
        }
    }

    // Reset colour turns a played button ready, caption untouched.
    const QString caption = wallWindow.slotButton(4)->caption();
    chooseFromContextMenu(wallWindow, 4, "ResetColourItem");
    EXPECT_EQ(wallWindow.wall().color(4), wallWindow.wall().colors().ready);
    EXPECT_EQ(wallWindow.slotButton(4)->caption(), caption);
}

TEST_F(CommandsTest, AssignAnewKeepsTheOldFileWhenTheNewOneCannotBeOpened)
{
    assignByClick(6);
    chooseFromContextMenu(wallWindow, 6, "LoopItem");
    ASSERT_EQ(wallWindow.wall().items()[6].loop, -1);
    // A copy, not a reference, so it keeps the old path for comparison after the command has run.
    const SlotRecord before = wallWindow.wall().items()[6];

    script.files = {QString::fromStdString(fixturePath("not_audio.txt"))};
    chooseFromContextMenu(wallWindow, 6, "AssignItem");
    EXPECT_EQ(wallWindow.wall().items()[6].filePath, before.filePath);
    EXPECT_EQ(wallWindow.wall().items()[6].loop, -1);
    EXPECT_EQ(wallWindow.slotButton(6)->caption(), QStringLiteral("tone_44k\r\n0:02 (L)"));

    script.files = {clip};
    chooseFromContextMenu(wallWindow, 6, "AssignItem");
    EXPECT_EQ(wallWindow.wall().items()[6].loop, 0);  // a new assignment starts without loop
    EXPECT_EQ(wallWindow.slotButton(6)->caption(), QStringLiteral("tone_44k\r\n0:02"));
    EXPECT_EQ(wallWindow.wall().color(6), wallWindow.wall().colors().ready);
}

TEST_F(CommandsTest, LoopSwitchedWhilePlaying)
{
    assignByClick(8);
    wallWindow.pressSlot(8);
    chooseFromContextMenu(wallWindow, 8, "LoopItem");  // on: repeats without end
    EXPECT_EQ(wallWindow.slotButton(8)->caption(), QStringLiteral("tone_44k\r\n0:02 (L)"));
    // The driven output advances when the test renders. Five seconds at 44.1 kHz is more than
    // twice the length of the two-second clip, so without the loop it would have ended.
    wallWindow.engine().render(44100 * 5);
    ASSERT_TRUE(wallWindow.engine().waitForNotices());
    QCoreApplication::processEvents();
    EXPECT_TRUE(wallWindow.wall().isPlaying(8));

    chooseFromContextMenu(wallWindow, 8, "LoopItem");  // off: ends after this pass
    EXPECT_EQ(wallWindow.wall().items()[8].loop, 0);
    // The five seconds left the clip about one second into its third pass. Two more seconds are
    // enough to finish that pass, after which the slot must stop.
    wallWindow.engine().render(44100 * 2);
    ASSERT_TRUE(wallWindow.engine().waitForNotices());
    ASSERT_TRUE(tafelton::test::waitUntil([&] { return !wallWindow.wall().isPlaying(8); }));
    EXPECT_EQ(wallWindow.wall().color(8), wallWindow.wall().colors().played);
    EXPECT_EQ(wallWindow.slotButton(8)->caption(), QStringLiteral("tone_44k\r\n0:02"));
}

TEST_F(CommandsTest, RenameAndLoopOnIdleSlots)
{
    assignByClick(10);
    script.onExec = [](QDialog* d) {
        EXPECT_EQ(part<QLineEdit>(*d, "OldName")->text(), QStringLiteral("tone_44k"));
        // An empty name is accepted. The caption then starts with the line break and keeps the
        // length.
        part<QLineEdit>(*d, "NewName")->setText(QString());
        return int(QDialog::Accepted);
    };
    chooseFromContextMenu(wallWindow, 10, "RenameItem");
    EXPECT_EQ(wallWindow.slotButton(10)->caption(), QStringLiteral("\r\n0:02"));

    // A failure caption gets " (L)" appended as it stands.
    wallWindow.wall().items()[10].filePath = QStringLiteral("/nonexistent.wav");
    wallWindow.languageLines().set(24, QStringLiteral("missing"));
    // The path now leads nowhere, so pressing the slot fails and adds " (missing)" to the caption.
    // Switching the loop on appends to that text, while switching it off again brings back the
    // plain caption.
    wallWindow.pressSlot(10);
    chooseFromContextMenu(wallWindow, 10, "LoopItem");
    EXPECT_EQ(wallWindow.slotButton(10)->caption(), QStringLiteral("\r\n0:02 (missing) (L)"));
    chooseFromContextMenu(wallWindow, 10, "LoopItem");
    EXPECT_EQ(wallWindow.slotButton(10)->caption(), QStringLiteral("\r\n0:02"));
}

TEST(RenameDialog, EnterIsOkAndEscapeIsCancel)
{
    RenameDialog wallWindow;
    wallWindow.setNames(QStringLiteral("Old"));
    wallWindow.show();
    auto* newName = part<QLineEdit>(wallWindow, "NewName");
    // Without an active window no widget has the focus, as can happen on some test platforms, so
    // that case is accepted too.
    EXPECT_TRUE(newName->hasFocus() || QApplication::focusWidget() == nullptr);
    // The old name comes up selected, so typing replaces it straight away.
    EXPECT_EQ(newName->selectedText(), QStringLiteral("Old"));
    QTest::keyClick(newName, Qt::Key_Escape);
    EXPECT_FALSE(wallWindow.isVisible());
    EXPECT_EQ(wallWindow.result(), QDialog::Rejected);
    // The same dialog is shown again, so Accepted must take the place of the Rejected left by
    // Escape.
    wallWindow.show();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(newName, &enter);
    EXPECT_FALSE(wallWindow.isVisible());
    EXPECT_EQ(wallWindow.result(), QDialog::Accepted);
}

// Escape is Cancel in every dialog of the program: the dialog closes, and
// what was changed in it is dropped as Cancel drops it.
TEST_F(CommandsTest, EscapeCancelsEveryDialog)
{
    assignByClick(5);
    const int fadeBefore = wallWindow.liveSettings().fadeMs();
    // The handler below holds a reference to this variable, so setting it before each command
    // chooses the edit for the dialog about to open. Left empty, it means no edit.
    std::function<void(QDialog*)> edit;
    QStringList leftOpen;
    script.onExec = [&](QDialog* dialog) {
        dialog->show();
        if (edit)
            edit(dialog);
        // The key goes to the widget that has the dialog's focus, as a real key press would, so a
        // field that keeps Escape for itself is noticed.
        QWidget* focused = dialog->focusWidget();
        QTest::keyClick(focused ? focused : dialog, Qt::Key_Escape);
        if (dialog->isVisible()) {
            // A dialog that ignored Escape is noted by name and then accepted. Its edit takes
            // effect, so the checks on the title, favourites and fade time can fail as well.
            leftOpen << dialog->objectName();
            dialog->hide();
            return int(QDialog::Accepted);  // as if the user then pressed OK
        }
        return dialog->result();
    };
    const struct {
        const char* command;
        std::function<void(QDialog*)> edit;
    } dialogs[] = {
        {"RenameItem", [](QDialog* d) { part<QLineEdit>(*d, "NewName")->setText(QStringLiteral("Renamed")); }},
        {"AddFavouriteItem", [](QDialog* d) { part<QLineEdit>(*d, "NameEdit")->setText(QStringLiteral("Fav")); }},
        {"EditFavouritesItem", nullptr},
        {"AudioOutputItem", nullptr},
        {"LiveControlItem", [](QDialog* d) { part<QDoubleSpinBox>(*d, "FadeSeconds")->setValue(4.5); }},
        {"ButtonColoursItem", nullptr},
        {"AboutItem", nullptr},
    };
    const QString title = wallWindow.wall().items()[5].title;
    for (const auto& d : dialogs) {
        edit = d.edit;
        const size_t before = script.shown.size();
        // Renaming works on a slot, so it goes through the context menu of slot 5; the other
        // commands are triggered directly.
        if (QString::fromLatin1(d.command) == QStringLiteral("RenameItem"))
            chooseFromContextMenu(wallWindow, 5, d.command);
        else
            action(wallWindow, d.command)->trigger();
        // Guards against a command that opens nothing: Escape would then never be tried, and the
        // checks at the end would pass without testing it.
        EXPECT_EQ(script.shown.size(), before + 1) << d.command << ": no dialog came up";
    }
    EXPECT_TRUE(leftOpen.isEmpty()) << leftOpen.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(wallWindow.wall().items()[5].title, title);
    EXPECT_TRUE(wallWindow.favourites().entries().empty());
    EXPECT_EQ(wallWindow.liveSettings().fadeMs(), fadeBefore);
}
