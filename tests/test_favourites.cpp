#include "gui/base/application.h"
#include "gui/dialogs/addfavouritedialog.h"
#include "gui/dialogs/favouriteseditor.h"
#include "gui/mainwindow/wallwindow.h"
#include "gui/widgets/slotbutton.h"
#include "models/base/version.h"
#include "scripteddialogs.h"
#include "testsupport.h"
#include "windowdriver.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tafelton;
using tafelton::test::action;
using tafelton::test::fileBytes;
using tafelton::test::fixturePath;
using tafelton::test::part;
using tafelton::test::saveOffered;
using tafelton::test::ScriptedDialogs;
using tafelton::test::writeBytes;

namespace {

// Follows the cart's file name in the caption: morning.cart is shown as that name plus this text.
const QString kSuffix = kTitleSuffix;
// Language lines by number, short enough to compare whole. %1 in 134 is replaced by the
// favourite's name, giving "Delete B?" for B; 161 is followed by a line break and the path.
const std::map<int, QString> kLines = {{18, QStringLiteral("Folder failed")},  {19, QStringLiteral("No favourites")},
                                       {20, QStringLiteral("Cart not found")}, {21, QStringLiteral("Discard changes?")},
                                       {25, QStringLiteral("Untitled")},       {26, QStringLiteral("Carts|*.cart")},
                                       {28, QStringLiteral("Open cart")},      {134, QStringLiteral("Delete %1?")},
                                       {161, QStringLiteral("Not a file")}};

QComboBox* combo(const WallWindow& wallWindow)
{
    return part<QComboBox>(wallWindow, "FavouritesList");
}

QStringList comboTexts(const WallWindow& wallWindow)
{
    QStringList texts;
    for (int i = 0; i < combo(wallWindow)->count(); ++i)
        texts << combo(wallWindow)->itemText(i);
    return texts;
}

// The Favourites menu's items after Add, Manage and the separator.
QList<QAction*> favouriteItems(const WallWindow& wallWindow)
{
    const QList<QAction*> all = part<QMenu>(wallWindow, "FavouritesMenu")->actions();
    EXPECT_GE(all.size(), 3);
    EXPECT_TRUE(all.value(2) && all[2]->isSeparator());
    return all.mid(3);
}

QStringList menuTexts(const WallWindow& wallWindow)
{
    QStringList texts;
    for (QAction* item : favouriteItems(wallWindow))
        texts << item->text();
    return texts;
}

class FavouritesTest : public ::testing::Test {
protected:
    ScriptedDialogs script;
    QTemporaryDir config, program, data, dir;
    WallWindow wallWindow{AudioOutputKind::Driven, config.path()};
    const QString clip = QString::fromStdString(fixturePath("tone_44k.wav"));

    void SetUp() override
    {
        tafelton::test::writeEnglishOnly(program.path(), kLines);
        wallWindow.setProgramFolder(program.path());
        wallWindow.favourites().setFavouritesFolder(data.path());
        wallWindow.createDialogs();
    }
    QString favFile() const { return data.filePath(QStringLiteral("fav.sav")); }
    QString file(const QString& name) const { return dir.filePath(name); }
    // Starts with these favourites in the file.
    void start(const QByteArray& favourites)
    {
        writeBytes(favFile(), favourites);
        ASSERT_TRUE(wallWindow.runStartup());
        ASSERT_TRUE(script.shown.empty());
    }
    // A cart in dir with one slot.
    QString cart(const QString& name, int slot)
    {
        const QString path = file(name);
        writeBytes(path,
                   QByteArray::number(slot) + "\r\n" + name.toUtf8() + "\r\n" + clip.toUtf8() + "\r\n2000\r\n1\r\n");
        return path;
    }
    QByteArray entry(const char* name, const QString& path)
    {
        return QByteArray(name) + "\r\n" + path.toUtf8() + "\r\n";
    }
    void play(std::initializer_list<int> numbers)
    {
        for (int n : numbers) {
            ASSERT_TRUE(wallWindow.wall().assignFile(n, clip));
            wallWindow.pressSlot(n);
            ASSERT_TRUE(wallWindow.wall().isPlaying(n));
        }
    }
    void keyOnList(int key, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(combo(wallWindow), &press);
    }
};

}  // namespace

TEST(FavouritesStart, FolderFileAndReadError)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("blocker"));  // a file where a folder should be
    writeBytes(blocker, "");
    const QString good = dir.filePath(QStringLiteral("good"));
    QDir().mkpath(good);
    writeBytes(good + QStringLiteral("/fav.sav"), "Rock & Roll\r\n/a.cart\r\nNews\r\n/b.cart\r\n");
    const QString unreadable = dir.filePath(QStringLiteral("unreadable"));
    QDir().mkpath(unreadable + QStringLiteral("/fav.sav"));  // a folder in place of the file
    const struct {
        const char* what;
        QString folder;
        QStringList shown;  // messages, in order
        QStringList favourites;
    } cases[] = {
        {"folder cannot be created",
         blocker + QStringLiteral("/Tafelton"),
         {QStringLiteral("Folder failed"), QStringLiteral("No favourites")},
         {}},
        {"folder is made, no file",
         dir.filePath(QStringLiteral("new/Dravonel Software/Tafelton")),
         {QStringLiteral("No favourites")},
         {}},
        {"two favourites", good, {}, {QStringLiteral("Rock & Roll"), QStringLiteral("News")}},
        {"read error", unreadable, {QStringLiteral("error")}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir config, program;
        tafelton::test::writeEnglishOnly(program.path(), kLines);
        const QString commandLineCart = dir.filePath(QStringLiteral("show.cart"));
        writeBytes(commandLineCart, "7\r\nSeven\r\n/a/seven.mp3\r\n61000\r\n0\r\n");
        ScriptedDialogs script;
        WallWindow wallWindow(AudioOutputKind::Driven, config.path());
        wallWindow.setProgramFolder(program.path());
        wallWindow.favourites().setFavouritesFolder(c.folder);
        ASSERT_TRUE(runGuarded([&] { ASSERT_TRUE(wallWindow.runStartup({commandLineCart})); }));

        QStringList shown;
        for (const auto& s : script.shown)
            shown << (s.kind == QStringLiteral("error") ? s.kind : s.text);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(comboTexts(wallWindow), c.favourites);
        EXPECT_EQ(combo(wallWindow)->currentIndex(), -1);
        EXPECT_EQ(favouriteItems(wallWindow).size(), c.favourites.size());
        if (!c.favourites.isEmpty()) {  // user text: no accelerator
            EXPECT_EQ(favouriteItems(wallWindow)[0]->text(), QStringLiteral("Rock && Roll"));
        }
        // A read error is reported and ends only the favourites: the
        // command-line cart still loads.
        if (shown == QStringList{QStringLiteral("error")}) {
            EXPECT_TRUE(script.shown[0].text.contains(QStringLiteral("fav.sav"))) << script.shown[0].text.toStdString();
        }
        EXPECT_TRUE(wallWindow.wall().items()[7].isAssigned());
        EXPECT_EQ(wallWindow.slotButton(7)->caption(), QStringLiteral("Seven\r\n1:01 (L)"));
    }
}

// "No favourites" asks nothing of the user: it comes at the first start
// only, as an empty favourites file then holds the empty list.
TEST(FavouritesStart, NoFileIsToldOnceAndLeavesAnEmptyFile)
{
    QTemporaryDir data;
    const QString folder = data.filePath(QStringLiteral("Dravonel Software/Tafelton"));
    const QString favFile = folder + QStringLiteral("/fav.sav");
    for (const QStringList& expected : {QStringList{QStringLiteral("No favourites")}, QStringList{}}) {
        QTemporaryDir config, program;
        tafelton::test::writeEnglishOnly(program.path(), kLines);
        ScriptedDialogs script;
        WallWindow wallWindow(AudioOutputKind::Driven, config.path());
        wallWindow.setProgramFolder(program.path());
        wallWindow.favourites().setFavouritesFolder(folder);
        ASSERT_TRUE(wallWindow.runStartup());
        QStringList shown;
        for (const auto& s : script.shown)
            shown << s.text;
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(fileBytes(favFile), QByteArray());
        EXPECT_TRUE(wallWindow.favourites().entries().empty());
    }
    // Only the empty list went there: nothing of the user's beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("fav.sav")});
}

TEST_F(FavouritesTest, ChoosingStopsTheWallAndOpensTheCart)
{
    const QString present = cart(QStringLiteral("morning.cart"), 5);
    const QString broken = file(QStringLiteral("broken.cart"));
    writeBytes(broken, "3\r\nFirst\r\n/a.wav\r\n1000\r\n1\r\nx\r\n");
    QDir().mkdir(file(QStringLiteral("folder.cart")));
    const QString pipe = file(QStringLiteral("pipe.cart"));
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    start(entry("Morning", present) + entry("Missing", file(QStringLiteral("missing.cart")))
          + entry("Folder", file(QStringLiteral("folder.cart"))) + entry("Broken", broken) + entry("No path", {})
          + entry("Pipe", pipe));

    const struct {
        int favourite;
        const char* outcome;  // "loaded", "not found", "not a file", "error"
        QString path;         // named in the message of "not a file"
    } cases[] = {{1, "not found", {}},    {2, "not a file", file(QStringLiteral("folder.cart"))},
                 {5, "not a file", pipe}, {0, "loaded", {}},
                 {4, "not found", {}},    {3, "error", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.favourite);
        const QString outcome = QString::fromLatin1(c.outcome);
        const QString captionBefore = wallWindow.windowTitle();
        const QString fileBefore = wallWindow.document().currentCartFile();
        wallWindow.wall().stopAll();
        play({2, 4, 6});
        script.shown.clear();

        runGuarded([&] { favouriteItems(wallWindow)[c.favourite]->trigger(); });
        EXPECT_EQ(combo(wallWindow)->currentIndex(), c.favourite);
        if (outcome == QStringLiteral("not found") || outcome == QStringLiteral("not a file")) {
            ASSERT_EQ(script.kinds(), QStringList{QStringLiteral("information")});
            EXPECT_EQ(script.shown[0].text,
                      outcome == QStringLiteral("not found") ? QStringLiteral("Cart not found")
                                                             : QStringLiteral("Not a file\n") + c.path);
            EXPECT_EQ(wallWindow.engine().openStreamCount(), 3);  // nothing stopped
            EXPECT_EQ(wallWindow.windowTitle(), captionBefore);
            continue;
        }
        for (int n : {2, 4, 6})
            EXPECT_FALSE(wallWindow.wall().isPlaying(n));
        EXPECT_EQ(wallWindow.engine().openStreamCount(), 0);
        if (outcome == QStringLiteral("error")) {
            ASSERT_EQ(script.kinds(), QStringList{QStringLiteral("error")});
            EXPECT_TRUE(script.shown[0].text.contains(broken));
            EXPECT_TRUE(wallWindow.wall().items()[3].isAssigned());  // read before the fault
            EXPECT_FALSE(wallWindow.wall().items()[2].isAssigned());
            // Named after neither cart: Save must ask where to write.
            EXPECT_FALSE(fileBefore.isEmpty());
            EXPECT_NE(wallWindow.windowTitle(), captionBefore);
            EXPECT_TRUE(wallWindow.document().currentCartFile().isEmpty());
            EXPECT_TRUE(saveOffered(wallWindow));
        } else {
            EXPECT_TRUE(script.shown.empty());
            EXPECT_TRUE(wallWindow.wall().items()[5].isAssigned());
            EXPECT_FALSE(wallWindow.wall().items()[3].isAssigned());
            EXPECT_EQ(wallWindow.windowTitle(), QStringLiteral("morning.cart") + kSuffix);
            EXPECT_EQ(wallWindow.document().currentCartFile(), present);
            EXPECT_FALSE(saveOffered(wallWindow));
        }
    }
}

TEST_F(FavouritesTest, UnsavedChangesAreAskedAboutAndCancelPutsTheSelectionBack)
{
    const QString morning = cart(QStringLiteral("morning.cart"), 5);
    start(entry("Morning", morning) + entry("News", cart(QStringLiteral("news.cart"), 9)));
    script.files = {clip};
    wallWindow.pressSlot(1);  // assigned: an unsaved change
    ASSERT_TRUE(saveOffered(wallWindow));
    script.shown.clear();

    // A choice from the menu; Cancel puts the list's selection back.
    favouriteItems(wallWindow)[0]->trigger();
    EXPECT_EQ(script.kinds(), QStringList{QStringLiteral("confirm")});
    EXPECT_EQ(script.shown[0].text, QStringLiteral("Discard changes?"));
    EXPECT_EQ(combo(wallWindow)->currentIndex(), -1);
    EXPECT_TRUE(wallWindow.wall().items()[1].isAssigned());
    EXPECT_TRUE(saveOffered(wallWindow));

    script.confirmations = {true};
    favouriteItems(wallWindow)[0]->trigger();
    EXPECT_EQ(combo(wallWindow)->currentIndex(), 0);
    EXPECT_FALSE(wallWindow.wall().items()[1].isAssigned());
    EXPECT_EQ(wallWindow.document().currentCartFile(), morning);

    // The loaded favourite again, from the menu, with a change: asked again.
    script.files = {clip};
    wallWindow.pressSlot(2);
    favouriteItems(wallWindow)[1]->trigger();  // to News: Cancel
    EXPECT_EQ(combo(wallWindow)->currentIndex(), 0);
    script.shown.clear();
    script.confirmations = {true};
    favouriteItems(wallWindow)[0]->trigger();
    EXPECT_EQ(script.kinds(), QStringList{QStringLiteral("confirm")});
    EXPECT_FALSE(wallWindow.wall().items()[2].isAssigned());
    EXPECT_TRUE(wallWindow.wall().items()[5].isAssigned());
    EXPECT_FALSE(saveOffered(wallWindow));
}

TEST_F(FavouritesTest, TypedCharactersFireSlotsAndNeverMoveTheList)
{
    start(entry("mittag", cart(QStringLiteral("mittag.cart"), 5)) + entry("other", file(QStringLiteral("o.cart"))));
    wallWindow.languageLines().set(50, QStringLiteral("xm o"));
    for (int n : {1, 2, 3, 4})
        ASSERT_TRUE(wallWindow.wall().assignFile(n, clip));
    wallWindow.show();
    combo(wallWindow)->setFocus();

    // The popup's own type-ahead is off too.
    const QModelIndex highlighted = combo(wallWindow)->view()->currentIndex();
    QKeyEvent m(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier, QStringLiteral("m"));
    QApplication::sendEvent(combo(wallWindow)->view(), &m);
    EXPECT_EQ(combo(wallWindow)->view()->currentIndex(), highlighted);

    // "m" first: a type-ahead would take it as the start of "mittag".
    for (const auto& [text, slot] : {std::pair{"m", 2}, {"x", 1}, {" ", 3}, {"o", 4}}) {
        keyOnList(0, QString::fromLatin1(text));
        EXPECT_TRUE(wallWindow.wall().isPlaying(slot)) << text;
    }

    EXPECT_EQ(combo(wallWindow)->currentIndex(), -1);
    EXPECT_TRUE(wallWindow.document().currentCartFile().isEmpty());
    EXPECT_EQ(wallWindow.engine().openStreamCount(), 4);
}

// The list holds the focus on air: no key may switch carts while it is
// closed. It is chosen from once opened, and the wall's keys work meanwhile.
TEST_F(FavouritesTest, NoKeyMovesTheClosedList)
{
    start(entry("one", cart(QStringLiteral("one.cart"), 5)) + entry("two", cart(QStringLiteral("two.cart"), 6))
          + entry("three", cart(QStringLiteral("three.cart"), 7)));
    wallWindow.languageLines().set(50, QStringLiteral("ab"));
    play({1});
    ASSERT_TRUE(wallWindow.wall().assignFile(2, clip));
    wallWindow.show();
    wallWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wallWindow));
    combo(wallWindow)->setFocus();
    ASSERT_TRUE(combo(wallWindow)->hasFocus());

    for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home, Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp,
                              Qt::Key_Right, Qt::Key_Left}) {
        QTest::keyClick(combo(wallWindow), key);
        EXPECT_EQ(combo(wallWindow)->currentIndex(), -1) << key;
        EXPECT_FALSE(combo(wallWindow)->view()->isVisible()) << key;
    }
    EXPECT_TRUE(wallWindow.wall().isPlaying(1));
    EXPECT_TRUE(wallWindow.document().currentCartFile().isEmpty());

    // The wall's keys, with the list focused: a slot fires, Escape stops all.
    QTest::keyClick(combo(wallWindow), Qt::Key_B);
    EXPECT_TRUE(wallWindow.wall().isPlaying(2));
    QTest::keyClick(combo(wallWindow), Qt::Key_Escape);
    EXPECT_FALSE(wallWindow.wall().isPlaying(1));
    EXPECT_FALSE(wallWindow.wall().isPlaying(2));

    // Alt+Down opens the list; moving in it only highlights, Return chooses.
    QTest::keyClick(combo(wallWindow), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(combo(wallWindow)->view()->isVisible());
    EXPECT_TRUE(script.shown.empty());
    QTest::keyClick(combo(wallWindow)->view(), Qt::Key_End);
    EXPECT_TRUE(wallWindow.document().currentCartFile().isEmpty());
    QTest::keyClick(combo(wallWindow)->view(), Qt::Key_Return);
    EXPECT_FALSE(combo(wallWindow)->view()->isVisible());
    EXPECT_EQ(combo(wallWindow)->currentIndex(), 2);
    EXPECT_TRUE(wallWindow.document().currentCartFile().endsWith(QStringLiteral("three.cart")));
}

TEST_F(FavouritesTest, AWheelOverTheClosedListChoosesNothing)
{
    start(entry("one", cart(QStringLiteral("one.cart"), 5)) + entry("two", cart(QStringLiteral("two.cart"), 6)));
    ASSERT_TRUE(wallWindow.wall().assignFile(1, clip));
    wallWindow.pressSlot(1);
    wallWindow.show();
    const QPointF centre = QRectF(combo(wallWindow)->rect()).center();
    for (const int delta : {-120, 120, -120}) {
        QWheelEvent wheel(centre, combo(wallWindow)->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo(wallWindow), &wheel);
    }
    EXPECT_EQ(combo(wallWindow)->currentIndex(), -1);
    EXPECT_TRUE(wallWindow.wall().isPlaying(1));
    EXPECT_TRUE(wallWindow.document().currentCartFile().isEmpty());
}

TEST_F(FavouritesTest, DeletingTheShownFavourite)
{
    const QString loaded = cart(QStringLiteral("a.cart"), 5);
    start(entry("A", loaded) + entry("B", file(QStringLiteral("b.cart"))) + entry("C", file(QStringLiteral("c.cart"))));
    action(wallWindow, "DeleteFavouriteButton")->trigger();  // none shown: nothing happens
    EXPECT_EQ(comboTexts(wallWindow).size(), 3);

    favouriteItems(wallWindow)[0]->trigger();  // loads A
    favouriteItems(wallWindow)[1]->trigger();  // B: not found, but shown
    // The red cross sits beside the list: it asks first, naming the
    // favourite, and No keeps it.
    script.shown.clear();
    script.confirmations = {false};
    action(wallWindow, "DeleteFavouriteButton")->trigger();
    ASSERT_EQ(script.kinds(), QStringList{QStringLiteral("confirm")});
    EXPECT_EQ(script.shown[0].text, QStringLiteral("Delete B?"));
    EXPECT_EQ(comboTexts(wallWindow).size(), 3);
    EXPECT_EQ(combo(wallWindow)->currentIndex(), 1);
    EXPECT_EQ(fileBytes(favFile()),
              entry("A", loaded) + entry("B", file(QStringLiteral("b.cart")))
                  + entry("C", file(QStringLiteral("c.cart"))));

    script.confirmations = {true};
    action(wallWindow, "DeleteFavouriteButton")->trigger();
    EXPECT_EQ(comboTexts(wallWindow), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(menuTexts(wallWindow), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(combo(wallWindow)->currentIndex(), -1);
    EXPECT_EQ(fileBytes(favFile()), entry("A", loaded) + entry("C", file(QStringLiteral("c.cart"))));

    // The loaded cart's own favourite: the wall and the caption stay.
    favouriteItems(wallWindow)[0]->trigger();
    script.confirmations = {true};
    action(wallWindow, "DeleteFavouriteButton")->trigger();
    EXPECT_EQ(wallWindow.document().currentCartFile(), loaded);
    EXPECT_TRUE(wallWindow.wall().items()[5].isAssigned());
    EXPECT_EQ(wallWindow.windowTitle(), QStringLiteral("a.cart") + kSuffix);

    // A menu item acts on its own favourite after the list shrank.
    script.shown.clear();
    favouriteItems(wallWindow)[0]->trigger();
    EXPECT_EQ(script.shown.back().text, QStringLiteral("Cart not found"));  // C
    script.confirmations = {true};
    action(wallWindow, "DeleteFavouriteButton")->trigger();
    EXPECT_TRUE(comboTexts(wallWindow).isEmpty());
    EXPECT_TRUE(favouriteItems(wallWindow).isEmpty());
    EXPECT_EQ(fileBytes(favFile()), QByteArray());

    // Closing lets the list go and writes nothing.
    writeBytes(favFile(), "kept\r\n");
    wallWindow.close();
    EXPECT_EQ(fileBytes(favFile()), QByteArray("kept\r\n"));
}

TEST_F(FavouritesTest, AddDialogProposesTheCartOnTheWall)
{
    start({});
    const QString morning = cart(QStringLiteral("morning.cart"), 5);
    const QString other = cart(QStringLiteral("archive.tar.cart"), 6);
    auto* addDialog = part<AddFavouriteDialog>(wallWindow, "AddFavouriteDialog");

    // No cart: nothing proposed, OK only once a file is picked. Browsing
    // replaces a typed name.
    script.files = {other};
    script.onExec = [&](QDialog* d) {
        EXPECT_EQ(part<QLineEdit>(*d, "NameEdit")->text(), QString());
        EXPECT_EQ(part<QLineEdit>(*d, "FileEdit")->text(), QString());
        EXPECT_FALSE(part<QPushButton>(*d, "OKButton")->isEnabled());
        part<QLineEdit>(*d, "NameEdit")->setText(QStringLiteral("typed"));
        part<QPushButton>(*d, "BrowseButton")->click();
        EXPECT_EQ(part<QLineEdit>(*d, "FileEdit")->text(), other);
        EXPECT_EQ(part<QLineEdit>(*d, "NameEdit")->text(), QStringLiteral("archive.tar"));
        part<QPushButton>(*d, "OKButton")->click();
        return d->result();
    };
    action(wallWindow, "AddFavouriteItem")->trigger();
    EXPECT_EQ(script.shown[1].request.title, QStringLiteral("Open cart"));
    EXPECT_EQ(script.shown[1].request.filter, QStringLiteral("Carts|*.cart"));
    EXPECT_EQ(comboTexts(wallWindow), QStringList{QStringLiteral("archive.tar")});
    EXPECT_EQ(combo(wallWindow)->currentIndex(), 0);
    EXPECT_TRUE(wallWindow.document().currentCartFile().isEmpty());  // shown, not chosen
    EXPECT_FALSE(wallWindow.wall().items()[6].isAssigned());

    // The loaded cart, OK at once.
    favouriteItems(wallWindow)[0]->trigger();
    script.files = {morning};
    wallWindow.chooseAndOpenCart();
    script.onExec = [](QDialog* d) {
        EXPECT_EQ(part<QLineEdit>(*d, "NameEdit")->text(), QStringLiteral("morning"));
        EXPECT_TRUE(part<QPushButton>(*d, "OKButton")->isEnabled());
        part<QPushButton>(*d, "OKButton")->click();
        return d->result();
    };
    action(wallWindow, "AddFavouriteButton")->trigger();
    EXPECT_EQ(combo(wallWindow)->currentIndex(), 1);
    EXPECT_EQ(fileBytes(favFile()), entry("archive.tar", other) + entry("morning", morning));

    // Cancel after browsing: nothing added, the last OK's fields stay.
    script.shown.clear();
    script.files = {QString()};
    script.onExec = [](QDialog* d) {
        part<QPushButton>(*d, "BrowseButton")->click();  // the chooser starts at the loaded cart
        part<QPushButton>(*d, "CancelButton")->click();
        return d->result();
    };
    action(wallWindow, "AddFavouriteItem")->trigger();
    EXPECT_EQ(script.shown[1].request.initialPath, morning);
    EXPECT_EQ(comboTexts(wallWindow).size(), 2);
    EXPECT_EQ(addDialog->favouriteName(), QStringLiteral("morning"));
    EXPECT_EQ(addDialog->favouriteFile(), morning);
}

TEST_F(FavouritesTest, AFailedWriteKeepsTheChangeShownAndTheOldFileWhole)
{
    start(entry("Old", file(QStringLiteral("old.cart"))));
    const QByteArray before = fileBytes(favFile());

    // A path the file cannot hold.
    script.onExec = [&](QDialog* d) {
        script.files = {file(QStringLiteral("two\nlines.cart"))};
        part<QPushButton>(*d, "BrowseButton")->click();
        part<QPushButton>(*d, "OKButton")->click();
        return d->result();
    };
    EXPECT_FALSE(runGuarded([&] { wallWindow.addFavourite(); }));
    EXPECT_EQ(script.kinds().last(), QStringLiteral("error"));
    EXPECT_TRUE(script.shown.back().text.contains(favFile()));
    EXPECT_EQ(fileBytes(favFile()), before);
    EXPECT_EQ(comboTexts(wallWindow).size(), 2);  // in the list and both views
    EXPECT_EQ(favouriteItems(wallWindow).size(), 2);
    EXPECT_EQ(combo(wallWindow)->currentIndex(), -1);  // but not shown as selected

    // The data folder gone: deleting reports it, the entry is gone in memory.
    wallWindow.favourites().setFavouritesFolder(data.filePath(QStringLiteral("gone")));
    favouriteItems(wallWindow)[0]->trigger();
    script.confirmations = {true};
    EXPECT_FALSE(runGuarded([&] { wallWindow.deleteFavourite(); }));
    EXPECT_EQ(script.kinds().last(), QStringLiteral("error"));
    EXPECT_EQ(comboTexts(wallWindow).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(data.filePath(QStringLiteral("gone"))));
}

TEST_F(FavouritesTest, EditorOkReplacesListViewsAndFileAtOnce)
{
    const QString a = file(QStringLiteral("a.cart")), b = file(QStringLiteral("b.cart")),
                  c = file(QStringLiteral("c.cart"));
    start(entry("A", a) + entry("B", b) + entry("C", c));
    favouriteItems(wallWindow)[2]->trigger();  // shown; OK will clear it
    const QString late = file(QStringLiteral("late night.cart"));
    const QString moved = file(QStringLiteral("moved.cart"));
    script.files = {moved, late};
    script.onExec = [&](QDialog* d) {
        auto* grid = part<QTableWidget>(*d, "FavouritesGrid");
        auto* name = part<QLineEdit>(*d, "NameEdit");
        EXPECT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(grid->currentRow(), 0);
        EXPECT_EQ(grid->item(0, 0)->text(), a);  // file first, then name
        EXPECT_EQ(name->text(), QStringLiteral("A"));
        EXPECT_FALSE(part<QPushButton>(*d, "MoveUpButton")->isEnabled());

        // Row 2 by a click, renamed by typing, pointed elsewhere, moved up.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1, 1)).center());
        EXPECT_EQ(name->text(), QStringLiteral("B"));
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Bed"));
        EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("Bed"));
        part<QPushButton>(*d, "RepointButton")->click();
        EXPECT_EQ(script.shown.back().request.initialPath, b);  // starts at the entry's file
        part<QPushButton>(*d, "MoveUpButton")->click();
        EXPECT_EQ(grid->currentRow(), 0);  // the selection follows the entry
        // Delete A, now row 2; then add a file.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(1, 0)).center());
        part<QPushButton>(*d, "DeleteButton")->click();
        EXPECT_EQ(name->text(), QStringLiteral("C"));
        part<QPushButton>(*d, "AddButton")->click();
        EXPECT_EQ(script.shown.back().request.initialPath, moved);  // where the chooser was left
        EXPECT_EQ(name->text(), QStringLiteral("late night"));
        EXPECT_FALSE(part<QPushButton>(*d, "MoveDownButton")->isEnabled());
        part<QPushButton>(*d, "OKButton")->click();
        return d->result();
    };
    action(wallWindow, "EditFavouritesItem")->trigger();
    const QStringList names = {QStringLiteral("Bed"), QStringLiteral("C"), QStringLiteral("late night")};
    EXPECT_EQ(comboTexts(wallWindow), names);
    EXPECT_EQ(menuTexts(wallWindow), names);
    EXPECT_EQ(combo(wallWindow)->currentIndex(), -1);
    EXPECT_EQ(fileBytes(favFile()), entry("Bed", moved) + entry("C", c) + entry("late night", late));
}

TEST_F(FavouritesTest, EditorCancelDropsEverythingAndPastedNamesCount)
{
    start(entry("A", file(QStringLiteral("a.cart"))));
    const QByteArray before = fileBytes(favFile());
    script.onExec = [](QDialog* d) {
        QTest::keyClicks(part<QLineEdit>(*d, "NameEdit"), QStringLiteral("xyz"));
        part<QPushButton>(*d, "DeleteButton")->click();
        part<QPushButton>(*d, "CancelButton")->click();
        return d->result();
    };
    action(wallWindow, "EditFavouritesItem")->trigger();
    EXPECT_EQ(comboTexts(wallWindow), QStringList{QStringLiteral("A")});
    EXPECT_EQ(fileBytes(favFile()), before);

    // Next opening: the old name. A name pasted in, then OK at once, counts.
    script.onExec = [](QDialog* d) {
        auto* name = part<QLineEdit>(*d, "NameEdit");
        EXPECT_EQ(name->text(), QStringLiteral("A"));
        name->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("Pasted"));
        name->paste();
        part<QPushButton>(*d, "OKButton")->click();
        return d->result();
    };
    action(wallWindow, "EditFavouritesItem")->trigger();
    EXPECT_EQ(comboTexts(wallWindow), QStringList{QStringLiteral("Pasted")});

    // Deleting the only entry: only add is left; OK writes an empty file.
    script.onExec = [](QDialog* d) {
        part<QPushButton>(*d, "DeleteButton")->click();
        auto* name = part<QLineEdit>(*d, "NameEdit");
        EXPECT_FALSE(name->isEnabled());
        EXPECT_EQ(name->text(), QStringLiteral("Pasted"));
        for (const char* button : {"RepointButton", "MoveUpButton", "MoveDownButton", "DeleteButton"})
            EXPECT_FALSE(part<QPushButton>(*d, button)->isEnabled()) << button;
        EXPECT_TRUE(part<QPushButton>(*d, "AddButton")->isEnabled());
        part<QPushButton>(*d, "OKButton")->click();
        return d->result();
    };
    action(wallWindow, "EditFavouritesItem")->trigger();
    EXPECT_TRUE(comboTexts(wallWindow).isEmpty());
    EXPECT_EQ(fileBytes(favFile()), QByteArray());
}

TEST(FavouritesDialogs, EveryShippedLanguageFillsAndFitsThem)
{
    ScriptedDialogs script;
    QTemporaryDir config, program, data;
    const QDir source(QStringLiteral(TAFELTON_SOURCE_LANG_DIR));
    QDir().mkpath(program.filePath(QStringLiteral("lang")));
    for (const QString& name : source.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(source.filePath(name), program.filePath(QStringLiteral("lang/") + name)));
    WallWindow wallWindow(AudioOutputKind::Driven, config.path());
    wallWindow.setProgramFolder(program.path());
    wallWindow.favourites().setFavouritesFolder(data.path());
    wallWindow.createDialogs();
    ASSERT_TRUE(wallWindow.runStartup());
    const auto* addDialog = part<AddFavouriteDialog>(wallWindow, "AddFavouriteDialog");
    const auto* editor = part<FavouritesEditor>(wallWindow, "FavouritesEditor");

    ASSERT_EQ(wallWindow.languages().catalogue().size(), 5u);
    for (int k = 0; k < 5; ++k) {
        wallWindow.languages().chooseLanguage(k);
        const std::string id = wallWindow.languages().currentLanguage().toStdString();
        for (const QDialog* dialog : {static_cast<const QDialog*>(addDialog), static_cast<const QDialog*>(editor)})
            EXPECT_FALSE(dialog->windowTitle().isEmpty()) << id;
        for (const auto& [dialog, name] : {std::pair<const QDialog*, const char*>{addDialog, "OKButton"},
                                           {addDialog, "CancelButton"},
                                           {addDialog, "BrowseButton"},
                                           {editor, "RepointButton"},
                                           {editor, "OKButton"},
                                           {editor, "CancelButton"}}) {
            const auto* button = part<QPushButton>(*dialog, name);
            EXPECT_FALSE(button->text().isEmpty()) << id << " " << name;
            // The text with the style's margins (its minimum button width aside).
            const QStyle* style = button->style();
            const int needed = button->fontMetrics().horizontalAdvance(button->text())
                + 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button)
                + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
            EXPECT_LE(needed, button->width()) << id << " " << name << ": " << button->text().toStdString();
        }
        const auto* label = part<QLabel>(*addDialog, "NameLabel");
        EXPECT_LE(label->sizeHint().width(), label->width()) << id;
        EXPECT_FALSE(editor->fileColumnHeader().isEmpty()) << id;
        EXPECT_FALSE(editor->fileColumnHeader().contains(QLatin1Char('&'))) << id;
        EXPECT_EQ(editor->nameColumnHeader(), label->text()) << id;
        EXPECT_EQ(addDialog->openDialogTitle(), editor->openDialogTitle()) << id;
        EXPECT_TRUE(addDialog->openDialogFilter().contains(QStringLiteral("*.cart"))) << id;
    }
}
