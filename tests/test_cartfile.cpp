/*
 * Checks the cart reader and writer against literal bytes: records go out through writeCartFile,
 * come back through readCartFile's callback, and are compared slot by slot. The fixture collects
 * what the callback delivers in a table and a list of slot numbers, so a test sees both the values
 * and which slots were touched. Both build up over successive reads, so a test that loads several
 * files has to clear them in between. Failure cases expect an Error whose message names the path,
 * and mostly also check that the file already on disk kept its bytes.
 */
#include "models/base/errors.h"
#include "models/documents/cartfile.h"
#include "models/soundoutput/startoutput.h"
#include "testsupport.h"
#include "wall/cartwall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <vector>

using namespace tafelton;

namespace {

// One record is five lines: slot, title, path, length in milliseconds and loop code, where 0 means
// loop and 1 means play once. The first record takes 41 bytes and the second 37. The Ctrl-Z case
// below cuts at byte 41, so a change to the first record has to move that offset too.
const QByteArray kWorkedExample = "1\r\nOpener\r\nC:\\Audio\\opener.mp3\r\n4000\r\n1\r\n"
                                  "12\r\nBed\r\nC:\\Audio\\bed.wav\r\n61000\r\n0\r\n";

// The expected content of one slot in plain terms; assign() turns it into a SlotRecord and
// expectRead() compares against it.
struct Slot {
    int n;
    QString title;
    QString path;
    std::int32_t lengthMs;
    bool loops;
};

// The same two records as kWorkedExample, decoded. The two must be changed together.
const std::vector<Slot> kWorkedSlots = {
    {1, "Opener", "C:\\Audio\\opener.mp3", 4000, false},
    {12, "Bed", "C:\\Audio\\bed.wav", 61000, true},
};

// Fills the slot named by s.n and leaves the others alone. In the record a loop is -1 and a single
// play 0, unlike the file, where 0 loops.
void assign(SlotTable& table, const Slot& s)
{
    SlotRecord& item = table[s.n];
    item.title = s.title;
    item.filePath = s.path;
    item.lengthMs = s.lengthMs;
    item.loop = s.loops ? -1 : 0;
    item.assigned = 1;
}

SlotTable tableOf(const std::vector<Slot>& records)
{
    SlotTable table;
    for (const Slot& s : records)
        assign(table, s);
    return table;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one; otherwise the test
    // for the zero-byte cart would also pass on an unreadable file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// GoogleTest builds a new fixture for each test, so each one starts with its own temporary folder,
// an empty table and an empty list.
class CartFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SlotTable table;           // what the reader handed over, slot by slot
    std::vector<int> applied;  // the slots it handed over, in order

    // Adds to what earlier reads left behind. If the reader throws, the records delivered up to
    // then stay in table and applied, which the malformed-number test relies on.
    void read(const QString& path)
    {
        readCartFile(path, [this](int n, const SlotRecord& item) {
            table[n] = item;
            applied.push_back(n);
        });
    }
    void forget()
    {
        table = SlotTable{};
        applied.clear();
    }

    QString cartPath() const { return dir.filePath(QStringLiteral("show.cart")); }

    // Replaces show.cart with exactly these bytes. The QFile closes when the function returns, so
    // the bytes are written out before the caller opens the path. EXPECT is used because ASSERT
    // cannot stand in a function that returns a value.
    QString fileWith(const QByteArray& bytes)
    {
        QFile file(cartPath());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return cartPath();
    }

    // The listed slots as the reader handed them over, no other slot.
    void expectRead(const std::vector<Slot>& assigned)
    {
        for (int n = 1; n <= kSlotCount; ++n) {
            SCOPED_TRACE(n);
            const SlotRecord& item = table[n];
            const auto s = std::find_if(assigned.begin(), assigned.end(), [n](const Slot& x) { return x.n == n; });
            if (s == assigned.end()) {
                // The table alone cannot tell an untouched slot from one delivered with assigned
                // at 0, so the list of calls is checked as well.
                EXPECT_EQ(std::count(applied.begin(), applied.end(), n), 0);
                EXPECT_EQ(item.assigned, 0);
                continue;
            }
            EXPECT_EQ(item.assigned, 1);
            EXPECT_EQ(item.title, s->title);
            EXPECT_EQ(item.filePath, s->path);
            EXPECT_EQ(item.lengthMs, s->lengthMs);
            EXPECT_EQ(item.loop, s->loops ? -1 : 0);
        }
    }

    // Files in the folder other than the cart: what a failed save must not leave.
    QStringList strayFiles() const
    {
        // Folders are listed too, so a leftover temporary folder counts as much as a leftover
        // file.
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("show.cart"));
        return names;
    }
};

}  // namespace

TEST_F(CartFileTest, WorkedExampleIsWrittenByteForByte)
{
    writeCartFile(cartPath(), tableOf(kWorkedSlots));
    const QByteArray bytes = contents(cartPath());
    EXPECT_EQ(bytes.size(), 78);
    EXPECT_EQ(bytes, kWorkedExample);
}

TEST_F(CartFileTest, WorkedExampleLoadsIntoTwoSlots)
{
    read(fileWith(kWorkedExample));
    expectRead(kWorkedSlots);
    // The callback runs in file order, once per record.
    EXPECT_EQ(applied, (std::vector<int>{1, 12}));
}

// What readCart does with the records: on the wall with their idle captions
// and the ready colour; slots the file does not name stay as they were.
TEST_F(CartFileTest, RecordsGoOntoTheWallOverWhatItHolds)
{
    AudioEngine engine;
    CartWall wall{startEngineForWall(engine, engineOptions(AudioOutputKind::Driven))};
    assign(wall.items(), {2, "Kept", "/kept.wav", 3000, true});
    // This caption differs from what slot 2's title and length would give, so a load that redrew
    // every slot would show up here.
    wall.setCaption(2, QStringLiteral("as shown"));
    wall.setColor(2, wall.colors().played);

    readCartFile(fileWith(kWorkedExample), [&](int n, const SlotRecord& item) { wall.loadSlot(n, item); });

    EXPECT_EQ(wall.caption(1), QStringLiteral("Opener\r\n0:04"));
    EXPECT_EQ(wall.caption(12), QStringLiteral("Bed\r\n1:01 (L)"));
    for (int n : {1, 12}) {
        EXPECT_EQ(wall.items()[n].assigned, 1);
        EXPECT_EQ(wall.color(n), wall.colors().ready);
    }
    EXPECT_EQ(wall.items()[2].title, QStringLiteral("Kept"));
    EXPECT_EQ(wall.caption(2), QStringLiteral("as shown"));
    EXPECT_EQ(wall.color(2), wall.colors().played);
    // Loading only fills in the slots; no audio stream is opened for them.
    EXPECT_EQ(engine.openStreamCount(), 0);
}

TEST_F(CartFileTest, EmptyCartReplacesTheFileWithZeroBytes)
{
    fileWith(kWorkedExample);
    writeCartFile(cartPath(), SlotTable{});
    EXPECT_TRUE(QFile::exists(cartPath()));
    EXPECT_EQ(contents(cartPath()), QByteArray());
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(' ').toStdString();
}

TEST_F(CartFileTest, WriterKeepsToItsFormForOddValues)
{
    SlotTable table;
    assign(table, {3, "x", "/x", -5, false});
    // Written as loop code 0, just as -1 would be. The negative length goes out unchanged as -5.
    table[3].loop = 1;  // any non-zero flag loops
    assign(table, {4, "not 1", "/y", 1, false});
    table[4].assigned = 2;  // only Assigned == 1 is written
    writeCartFile(cartPath(), table);
    EXPECT_EQ(contents(cartPath()), QByteArray("3\r\nx\r\n/x\r\n-5\r\n0\r\n"));
}

TEST_F(CartFileTest, ReaderAcceptsTheLooserForms)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<Slot> expected;
    };
    QByteArray lfOnly = kWorkedExample;
    lfOnly.replace("\r\n", "\n");
    const Case cases[] = {
        {"empty file", "", {}},
        {"lf line ends", lfOnly, kWorkedSlots},
        {"last line without line end", kWorkedExample.chopped(2), kWorkedSlots},
        {"trailing empty line and blanks", kWorkedExample + "\r\n  \r\n\t", kWorkedSlots},
        {"ctrl-z mid-file", kWorkedExample.left(41) + "\x1A" + kWorkedExample.mid(41), {kWorkedSlots[0]}},
        {"empty lines before integers", "\r\n\r\n3\r\nT\r\n/p\r\n\r\n100\r\n\n  1\r\n", {{3, "T", "/p", 100, false}}},
        {"empty title", "3\r\n\r\n/a.wav\r\n100\r\n0\r\n", {{3, "", "/a.wav", 100, true}}},
        {"text after numbers ignored", "2 first\r\nT\r\n/p\r\n12 ms\r\n1 once\r\n", {{2, "T", "/p", 12, false}}},
        {"slots outside 1..30 skipped",
         "0\r\nA\r\n/a\r\n1\r\n1\r\n31\r\nB\r\n/b\r\n2\r\n1\r\n-1\r\nC\r\n/c\r\n3\r\n1\r\n30\r\nD\r\n/d\r\n4\r\n1\r\n",
         {{30, "D", "/d", 4, false}}},
        {"duplicate slot, later wins",
         "4\r\nA\r\n/a\r\n1\r\n0\r\n4\r\nB\r\n/b\r\n2\r\n1\r\n",
         {{4, "B", "/b", 2, false}}},
        {"cut short after length", "5\r\nT\r\n/p\r\n1000\r\n", {{5, "T", "/p", 1000, true}}},
        {"cut short after title", "5\r\nT", {{5, "T", "", 0, true}}},
        {"cut short after slot", "5\r\n", {{5, "", "", 0, true}}},
        {"loop codes",
         "1\nA\n/a\n1\n0\n2\nB\n/b\n2\n1\n3\nC\n/c\n3\n2\n4\nD\n/d\n4\n-1\n",
         {{1, "A", "/a", 1, true}, {2, "B", "/b", 2, false}, {3, "C", "/c", 3, false}, {4, "D", "/d", 4, false}}},
        {"hex numbers", "$1E\nT\n/p\n0x10\n$0\n", {{30, "T", "/p", 16, true}}},
        {"utf-8 and blanks",
         "6\r\n  \xC3\x84 Jingle \r\n /home/\xC3\xBC/a.mp3 \r\n5\r\n1\r\n",
         {{6, QStringLiteral("  Ä Jingle "), QStringLiteral(" /home/ü/a.mp3 "), 5, false}}},
    };
    // Each case starts from a cleared table; without that, slots from the case before would fail
    // the check for untouched slots.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forget();
        read(fileWith(c.bytes));
        expectRead(c.expected);
    }
}

TEST_F(CartFileTest, MalformedNumberStopsTheLoadWhereItIs)
{
    // Slot 2's broken record stands between two good ones, so the test can tell stopping at the
    // error from skipping the bad record: slot 3 must not arrive.
    const QByteArray first = "1\r\nA\r\n/a\r\n100\r\n1\r\n";
    const QByteArray last = "3\r\nC\r\n/c\r\n300\r\n1\r\n";
    struct Case {
        QByteArray broken;  // the record of slot 2
        const char* field;
    };
    // A number may be followed by a blank and text, as "2 first" above, but not directly by
    // letters, as "2x" here. 4294967296 is 2^32, one more than 32 bits can hold, and must be
    // refused rather than wrap to 0.
    const Case cases[] = {
        {"2x\r\nB\r\n/b\r\n200\r\n1\r\n", "slot number"},
        {"2\r\nB\r\n/b\r\n12abc\r\n1\r\n", "length"},
        {"2\r\nB\r\n/b\r\n200\r\nyes\r\n", "loop code"},
        {"2\r\nB\r\n/b\r\n4294967296\r\n1\r\n", "length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.broken.toStdString());
        forget();
        const QString path = fileWith(first + c.broken + last);
        try {
            read(path);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.field))) << e.message().toStdString();
        }
        // The record before stays applied; the one in progress is not.
        EXPECT_EQ(applied, std::vector<int>{1});
        EXPECT_EQ(table[1].title, QStringLiteral("A"));
    }
}

TEST_F(CartFileTest, MissingFileIsAnErrorAndChangesNothing)
{
    const QString path = dir.filePath(QStringLiteral("gone.cart"));
    try {
        read(path);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
    expectRead({});
}

TEST_F(CartFileTest, RoundTripKeepsEveryFieldAndEveryByte)
{
    // Covers both ends of the 32-bit length, an empty title, outer blanks and a tab that must not
    // be trimmed, and characters outside ASCII. The lowest value is spelled as a subtraction
    // because 2147483648 does not fit an int before the minus sign applies.
    const std::vector<Slot> records = {
        {1, "", "/audio/untitled.wav", 0, false},
        {2, "  Blanks at both ends  ", "  /audio/with blanks.mp3  ", 1, true},
        {7, QStringLiteral("Jingle für Ü – 🎵"), QStringLiteral("/home/jürgen/Töne/日本.ogg"), 2147483647, false},
        {15, "\tTab", "C:\\Audio\\bed.wav", -2147483647 - 1, true},
        {30, "Last", "relative/path.flac", 59999, false},
    };
    writeCartFile(cartPath(), tableOf(records));
    const QByteArray written = contents(cartPath());

    read(cartPath());
    expectRead(records);

    // The second file is written from what was read, not from records, so equal bytes show that
    // nothing was lost on the way through the reader.
    const QString again = dir.filePath(QStringLiteral("again.cart"));
    writeCartFile(again, table);
    EXPECT_EQ(contents(again), written);
}

// Carts written for the Windows code page hold 8-bit titles and paths: each
// text field that is not valid UTF-8 is read as Windows-1252, and every field
// is written back as UTF-8, so that nothing turns into replacement characters.
TEST_F(CartFileTest, WindowsCodePageFieldsSurviveALoadAndASave)
{
    // The second record mixes encodings: its title is valid UTF-8 and its path is not, so a
    // decision made once per file or per record would garble one of them. Bytes 0x93 and 0x94 are
    // curly quotes in Windows-1252 but control characters in Latin-1.
    read(fileWith("1\r\nCaf\xE9 \x93Live\x94\r\nC:\\Audio\\Caf\xE9.mp3\r\n4000\r\n1\r\n"
                  "2\r\nJingle f\xC3\xBCr \xE2\x82\xAC\r\n/audio/f\xFCr.mp3\r\n2000\r\n0\r\n"));
    expectRead({{1, QStringLiteral("Café “Live”"), QStringLiteral("C:\\Audio\\Café.mp3"), 4000, false},
                {2, QStringLiteral("Jingle für €"), QStringLiteral("/audio/für.mp3"), 2000, true}});

    const QString again = dir.filePath(QStringLiteral("again.cart"));
    writeCartFile(again, table);
    EXPECT_EQ(contents(again),
              QByteArray("1\r\nCaf\xC3\xA9 \xE2\x80\x9CLive\xE2\x80\x9D\r\nC:\\Audio\\Caf\xC3\xA9.mp3\r\n"
                         "4000\r\n1\r\n"
                         "2\r\nJingle f\xC3\xBCr \xE2\x82\xAC\r\n/audio/f\xC3\xBCr.mp3\r\n2000\r\n0\r\n"));
}

TEST_F(CartFileTest, TextThatCannotBeReadBackIsRefusedAndTheOldFileKept)
{
    // A line feed or carriage return would split one field into two lines, and character 26 is the
    // 0x1A at which the reader stops.
    const Slot bad[] = {
        {4, "two\nlines", "/a.wav", 1, false},
        {4, "title", "/a\r.wav", 1, false},
        {4, QStringLiteral("stop") + QChar(26) + QStringLiteral("here"), "/a.wav", 1, false},
    };
    for (const Slot& s : bad) {
        SCOPED_TRACE(s.title.toStdString() + " " + s.path.toStdString());
        fileWith(kWorkedExample);
        try {
            // A valid slot 1 comes before the bad one, so a writer that put records straight into
            // the target would already have damaged the old file.
            writeCartFile(cartPath(), tableOf({kWorkedSlots[0], s}));
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(cartPath())) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("slot 4"))) << e.message().toStdString();
        }
        EXPECT_EQ(contents(cartPath()), kWorkedExample);
    }
}

TEST_F(CartFileTest, FailedWriteThrowsAndKeepsTheOldFile)
{
    fileWith(kWorkedExample);
    // Thirty records of 36 or 37 bytes make 1101 bytes, far over the limit of 100 set below. The
    // old cart, at 78 bytes, is written before the limit exists.
    std::vector<Slot> full;
    for (int n = 1; n <= kSlotCount; ++n)
        full.push_back({n, "Title", "/audio/file.wav", 1000, false});
    try {
        const tafelton::test::FileSizeLimit limit(100);
        writeCartFile(cartPath(), tableOf(full));
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(cartPath())) << e.message().toStdString();
    }
    EXPECT_EQ(contents(cartPath()), kWorkedExample);
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(' ').toStdString();
}

TEST_F(CartFileTest, UncreatableTargetThrowsNamingIt)
{
    const QString notAFolder = fileWith(kWorkedExample);
    const QString targets[] = {
        notAFolder + QStringLiteral("/inside.cart"),  // parent is a regular file
        dir.path(),                                   // a folder
        QString(),
    };
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        try {
            writeCartFile(target, tableOf(kWorkedSlots));
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(target)) << e.message().toStdString();
        }
    }
    // The regular file used as a parent keeps its content, and the folder given as a target is
    // still a folder, not replaced by a cart.
    EXPECT_EQ(contents(notAFolder), kWorkedExample);
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}
