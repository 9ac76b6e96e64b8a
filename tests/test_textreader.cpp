/*
 * Feeds short byte strings through TextReader and checks the integer and text fields that come
 * back. The fixture writes each input to a temporary file, a reader is opened on it, and the calls
 * have to follow the order of the fields, since each call moves the reader on. The other tests
 * cover malformed numbers, the choice of decoding field by field, and paths that cannot be opened.
 * Failures arrive as Error exceptions and are checked by what their message contains.
 */
#include "models/base/errors.h"
#include "models/files/textreader.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tafelton;

namespace {

class TextReaderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // Every call overwrites the same input.txt, so a reader has to be done with one input before
    // the next is written. The bytes are in the file when the path is returned, because the local
    // QFile closes, and so flushes, on leaving the function.
    QString fileWith(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("input.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
};

// ops: 'i' reads an integer field, 't' a text field; each result lands in
// the list, integers in decimal.
QStringList readFields(TextReader& reader, const std::string& ops)
{
    QStringList out;
    // Reads in the order of ops, one field per letter: "ti" on "abc\n-7" gives "abc" and then
    // "-7".
    for (char op : ops)
        out << (op == 'i' ? QString::number(reader.readInteger(QStringLiteral("field"))) : reader.readText());
    return out;
}

struct ReadCase {
    const char* name;
    QByteArray bytes;
    std::string ops;
    QStringList expected;
    // What atEnd() must say once the last op is done, not after each one.
    bool atEndAfter;
};

}  // namespace

TEST_F(TextReaderTest, ReadsFieldsByTheSharedLineRules)
{
    // A hex escape takes in all hex digits that follow, so "\x1A" has to end its literal before
    // "cd". Two rows pin the 32-character cap: 30 zeros and "12" just fit and give 12, while after
    // 32 zeros the "9x" goes with the line, so 0 comes out and the next read gives 5.
    const ReadCase cases[] = {
        {"crlf", "12\r\nabc\r\n", "it", {"12", "abc"}, true},
        {"lf only", "12\nabc\n", "it", {"12", "abc"}, true},
        {"last line without line end", "12\nabc", "it", {"12", "abc"}, true},
        {"integer without line end", "abc\n-7", "ti", {"abc", "-7"}, true},
        {"blanks kept in text", "  a b\t \r\n", "t", {"  a b\t "}, true},
        {"empty text line", "\r\nx\r\n", "tt", {"", "x"}, true},
        {"lone cr dropped from text", "a\rb\r\r\nc", "tt", {"ab", "c"}, true},
        {"lone cr does not end a line", "a\rb\nc", "tt", {"ab", "c"}, true},
        {"ctrl-z ends the file",
         "5\r\nab\x1A"
         "cd\r\n7\r\n",
         "itti",
         {"5", "ab", "", "0"},
         true},
        {"ctrl-z first",
         "\x1A"
         "5\r\n",
         "i",
         {"0"},
         true},
        {"empty lines before an integer", "\r\n\n \t\r\n\v42\r\nx", "it", {"42", "x"}, true},
        {"rest of an integer's line ignored", "12 abc\r\nnext\r\n", "it", {"12", "next"}, true},
        {"cr ends a number", "12\r34\r\n5", "ii", {"12", "5"}, true},
        {"integer at end of file", "", "i", {"0"}, true},
        {"integer over trailing blanks", "1\r\n\r\n  \r\n", "ii", {"1", "0"}, true},
        {"text at end of file", "1\r\n", "itt", {"1", "", ""}, true},
        {"signs", "+7\n-0\n-15\n", "iii", {"7", "0", "-15"}, true},
        {"hex prefixes",
         "$1F\nx1f\nX1F\n0x1F\n0X1f\n-$10\n+0xa\n",
         "iiiiiii",
         {"31", "31", "31", "31", "31", "-16", "10"},
         true},
        {"32-bit limits",
         "2147483647\n-2147483648\n$7FFFFFFF\n-$80000000\n",
         "iiii",
         {"2147483647", "-2147483648", "2147483647", "-2147483648"},
         true},
        {"leading zeros up to the cap", QByteArray(30, '0') + "12\n", "i", {"12"}, true},
        // Only the first 32 characters are the number; the rest of the run
        // goes with the rest of the line.
        {"run cut at 32 characters", QByteArray(32, '0') + "9x\n5", "ii", {"0", "5"}, true},
        {"not at end before trailing line", "1\r\n\r\n", "i", {"1"}, false},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextReader reader(fileWith(c.bytes));
        EXPECT_EQ(readFields(reader, c.ops), c.expected);
        EXPECT_EQ(reader.atEnd(), c.atEndAfter);
    }
}

TEST_F(TextReaderTest, MalformedNumberNamesFileFieldAndText)
{
    // The range is checked with the sign applied: "$80000000" is refused here, although
    // "-$80000000" passes in the test above. "12abc", "1.5" and "1e3" begin with digits, but the
    // whole run up to the blank has to be a number.
    const char* const bad[] = {"12abc",
                               "abc",
                               "-",
                               "+",
                               "$",
                               "0x",
                               "x",
                               "$G1",
                               "1.5",
                               "--5",
                               "1-",
                               "+-1",
                               "0x-1",
                               "\xC3\xA4",
                               "2147483648",
                               "-2147483649",
                               "$80000000",
                               "$FFFFFFFF",
                               "99999999999999999999",
                               "1e3"};
    for (const char* token : bad) {
        SCOPED_TRACE(token);
        const QString path = fileWith(QByteArray("1\r\n\r\n  ") + token + " tail\r\n");
        TextReader reader(path);
        reader.readInteger(QStringLiteral("slot number"));
        try {
            reader.readInteger(QStringLiteral("length"));
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("length"))) << e.message().toStdString();
            // The quotes directly around the token show that " tail" is not taken into the
            // reported text.
            EXPECT_TRUE(e.message().contains(QLatin1Char('"') + QString::fromUtf8(token) + QLatin1Char('"')))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("line 3"))) << e.message().toStdString();
        }
    }
}

// Each field on its own: valid UTF-8 as such, anything else as the Windows
// code page that older files were written in.
TEST_F(TextReaderTest, TextIsUtf8WhereValidElseWindows1252)
{
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"plain", QStringLiteral("plain")},
        {"Jingle f\xC3\xBCr \xC3\x9C \xE2\x82\xAC", QStringLiteral("Jingle für Ü €")},
        {"Gr\xF6\xDF"
         "e \xE4 \xFF",
         QStringLiteral("Größe ä ÿ")},
        {"\x80 \x93x\x94 \x85", QStringLiteral("€ “x” …")},
        // The five codes the code page leaves free stay apart, not lost.
        {"\x81\x8D\x8F\x90\x9D", QStringLiteral("\u0081\u008D\u008F\u0090\u009D")},
        // One invalid byte decides for the whole field.
        {"\xC3\xBC \xFC", QStringLiteral("Ã¼ ü")},
        // A sequence cut short at the end of the field is not UTF-8.
        {"ab\xC3", QStringLiteral("abÃ")},
    };
    // All rows go into one file, so fields of both encodings stand side by side and the choice for
    // one must not carry over to the next.
    QByteArray file;
    for (const auto& c : cases)
        file += c.bytes + "\r\n";
    TextReader reader(fileWith(file));
    for (const auto& c : cases)
        EXPECT_EQ(reader.readText(), c.text) << c.bytes.toHex().toStdString();
    for (const auto& c : cases)
        EXPECT_EQ(decodeUtf8OrWindows1252(c.bytes), c.text) << c.bytes.toHex().toStdString();

    // A file kind with a rule of its own can bring it.
    TextReader latin1(fileWith("\x80\r\n"), [](const QByteArray& b) { return QString::fromLatin1(b); });
    // Byte 0x80 is the euro sign in Windows-1252 but U+0080 in Latin-1, so the result shows which
    // decoder ran.
    EXPECT_EQ(latin1.readText(), QStringLiteral("\u0080"));
}

TEST_F(TextReaderTest, UnreadableFileNamesThePath)
{
    // The second path exists but is a folder; for both, the constructor itself has to throw.
    for (const QString& path : {dir.filePath(QStringLiteral("missing.cart")), dir.path()}) {
        SCOPED_TRACE(path.toStdString());
        try {
            TextReader reader(path);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        }
    }
}
