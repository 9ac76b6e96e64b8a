/*
 * Checks reading and writing of the favourites file, in which each favourite takes two lines, its
 * name and then its cart path. The tests cover how raw bytes become pairs, that a written list
 * reads back unchanged, and that failures throw an Error naming the file. Each test works in its
 * own temporary folder, which is removed when the QTemporaryDir goes out of scope.
 */
#include "models/base/errors.h"
#include "models/favourites/favouritesfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tafelton;
using tafelton::test::fileBytes;
using tafelton::test::writeBytes;

namespace {

using List = std::vector<Favourite>;

// Turning lists into text lets a mismatch print readably. The brackets keep an entry with two
// empty fields, "[|]", apart from an empty list, which gives "".
std::string describe(const List& list)
{
    std::string text;
    for (const Favourite& e : list)
        text += "[" + e.name.toStdString() + "|" + e.filePath.toStdString() + "]";
    return text;
}

}  // namespace

TEST(FavouritesFile, ReadsPairsOfLinesByTheSharedTextRules)
{
    const struct {
        const char* what;
        // A line end closes a line rather than opening another, so "A\r\n/a.cart\r\n" is one pair,
        // but a further "\r\n" adds an entry with an empty name and path. The Ctrl-Z literal is
        // split in two because the B would otherwise be taken as another digit of the hex escape.
        QByteArray bytes;
        List expected;
    } cases[] = {
        {"two pairs",
         "Morning show\r\n/carts/morning.cart\r\nNews\r\n/show/news.cart\r\n",
         {{"Morning show", "/carts/morning.cart"}, {"News", "/show/news.cart"}}},
        {"odd line count", "A\r\n/a.cart\r\nB\r\n/b.cart\r\nC\r\n", {{"A", "/a.cart"}, {"B", "/b.cart"}, {"C", ""}}},
        {"blank line after the last pair", "A\r\n/a.cart\r\n\r\n", {{"A", "/a.cart"}, {"", ""}}},
        {"no line end after the last line", "A\r\n/a.cart", {{"A", "/a.cart"}}},
        {"empty file", "", {}},
        {"LF alone, blanks kept", " A \n/a b.cart\n", {{" A ", "/a b.cart"}}},
        {"Ctrl-Z ends the file",
         "A\r\n/a.cart\r\n\x1a"
         "B\r\n/b.cart\r\n",
         {{"A", "/a.cart"}}},
        {"Windows-1252 where not UTF-8", "Caf\xe9 \x80\r\n/c.cart\r\n", {{QStringLiteral("Café €"), "/c.cart"}}},
        {"UTF-8", "Caf\xc3\xa9\r\n/c.cart\r\n", {{QStringLiteral("Café"), "/c.cart"}}},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fav.sav"));
    for (const auto& c : cases) {
        writeBytes(path, c.bytes);
        EXPECT_EQ(describe(readFavouritesFile(path)), describe(c.expected)) << c.what;
    }
}

TEST(FavouritesFile, WritesTwoLinesPerFavouriteAndReadsThemBackByteForByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fav.sav"));
    // The empty entry must survive as two blank lines, and two favourites may share one cart path.
    const List list = {{"Morning show", "/carts/morning.cart"},
                       {"", ""},
                       {QStringLiteral("Rock & Roll – Café"), QStringLiteral("/home/ü/late night.cart")},
                       {"News", "/carts/morning.cart"}};
    writeFavouritesFile(path, list);
    const QByteArray written = fileBytes(path);
    EXPECT_EQ(written,
              "Morning show\r\n/carts/morning.cart\r\n\r\n\r\n"
              "Rock & Roll \xe2\x80\x93 Caf\xc3\xa9\r\n/home/\xc3\xbc/late night.cart\r\n"
              "News\r\n/carts/morning.cart\r\n");
    EXPECT_EQ(describe(readFavouritesFile(path)), describe(list));
    writeFavouritesFile(path, readFavouritesFile(path));
    EXPECT_EQ(fileBytes(path), written);

    // An empty list leaves a file of zero bytes, which still reads back without an error.
    writeFavouritesFile(path, {});
    EXPECT_EQ(fileBytes(path), QByteArray());
    EXPECT_TRUE(readFavouritesFile(path).empty());
}

TEST(FavouritesFile, AFailedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fav.sav"));
    const QByteArray old = "Old\r\n/old.cart\r\n";
    writeBytes(path, old);
    const struct {
        const char* what;
        QString path;
        // A line break inside a field would shift the pairing of all later lines, and a Ctrl-Z
        // would end the file early on reading, so such lists must be refused.
        List list;
        // Favourites are counted from 1 in the message, so a bad entry after one valid entry is
        // "favourite 2".
        const char* named;  // what the message must name besides the file
    } cases[] = {
        {"line break in a name", path, {{"ok", "/ok.cart"}, {"two\nlines", "/x.cart"}}, "favourite 2"},
        {"CR in a path", path, {{"x", "/x\r.cart"}}, "cart file"},
        {"Ctrl-Z in a name", path, {{QStringLiteral("a\x1a"), "/x.cart"}}, "name"},
        {"folder missing", dir.filePath(QStringLiteral("gone/fav.sav")), {{"x", "/x.cart"}}, "gone"},
    };
    for (const auto& c : cases) {
        try {
            writeFavouritesFile(c.path, c.list);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(c.path)) << c.what << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.named))) << e.message().toStdString();
        }
        // Looks at the existing file even when the case targets the missing folder, so each case
        // is shown to leave the old bytes for the next one.
        EXPECT_EQ(fileBytes(path), old) << c.what;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("fav.sav")});  // no leftovers
}

TEST(FavouritesFile, UnreadableFileIsAnErrorNamingIt)
{
    QTemporaryDir dir;
    for (const QString& name : {QStringLiteral("missing.sav"), QStringLiteral("folder.sav")}) {
        const QString path = dir.filePath(name);
        if (name.startsWith(QLatin1String("folder"))) {
            // A folder with the file's name exists but can't be read as a file, a different
            // failure from absence. The test stops if it can't be created, since the name would
            // then just be missing too.
            ASSERT_TRUE(QDir(dir.path()).mkdir(name));
        }
        try {
            readFavouritesFile(path);
            ADD_FAILURE() << name.toStdString();
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        }
    }
}
