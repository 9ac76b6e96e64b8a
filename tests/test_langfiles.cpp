// Checks the language catalogue and every language file shipped in lang/:
// the forms the program relies on when it reads them (line places, filters,
// key map, menu accelerators).

#include "models/files/textreader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>
#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tafelton;

namespace {

constexpr int kMeaningfulLines = 57;
constexpr int kKeyMapLine = 50;
constexpr int kAudioFilterLine = 23;
constexpr int kCartFilterLine = 26;

QString langDir()
{
    return QStringLiteral(TAFELTON_SOURCE_LANG_DIR);
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The lines as the program reads them: LF or CR LF ends a line.
QStringList readLines(const QString& path)
{
    TextReader reader(path);
    QStringList lines;
    while (!reader.atEnd())
        lines << reader.readText();
    return lines;
}

struct CatalogueEntry {
    QString caption;
    QString id;
};

// Pairs of lines; an odd last line gives an entry with an empty id.
std::vector<CatalogueEntry> readCatalogue()
{
    const QString path = QDir(langDir()).filePath(QStringLiteral("lang.ini"));
    if (!QFile::exists(path))
        return {};
    const QStringList lines = readLines(path);
    std::vector<CatalogueEntry> entries;
    for (qsizetype i = 0; i < lines.size(); i += 2)
        entries.push_back({lines[i], i + 1 < lines.size() ? lines[i + 1] : QString()});
    return entries;
}

std::vector<std::string> catalogueIds()
{
    std::vector<std::string> ids;
    for (const CatalogueEntry& entry : readCatalogue())
        ids.push_back(entry.id.toStdString());
    return ids;
}

TEST(ShippedLanguageCatalogue, IsWellFormedAndEveryLanguageHasItsFile)
{
    const QString path = QDir(langDir()).filePath(QStringLiteral("lang.ini"));
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    const QByteArray bytes = readBytes(path);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "byte order mark";

    const QStringList lines = readLines(path);
    EXPECT_EQ(lines.size() % 2, 0) << "a caption without an id line";

    const std::vector<CatalogueEntry> entries = readCatalogue();
    EXPECT_FALSE(entries.empty());
    QSet<QString> ids;
    for (const CatalogueEntry& entry : entries) {
        SCOPED_TRACE("entry " + entry.caption.toStdString() + " / " + entry.id.toStdString());
        EXPECT_FALSE(entry.caption.isEmpty());
        EXPECT_FALSE(entry.id.isEmpty());
        EXPECT_FALSE(ids.contains(entry.id)) << "duplicate id";
        ids.insert(entry.id);
        EXPECT_TRUE(QFile::exists(QDir(langDir()).filePath(entry.id + QStringLiteral(".lang"))));
    }
    // The program falls back to English when the chosen language is missing.
    EXPECT_TRUE(ids.contains(QStringLiteral("en")));
}

// One language file, parameterised by its catalogue id.
class ShippedLanguageFile : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        path = QDir(langDir()).filePath(QString::fromStdString(GetParam()) + QStringLiteral(".lang"));
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        bytes = readBytes(path);
        lines = readLines(path);
        ASSERT_GE(lines.size(), kMeaningfulLines);
    }

    // Line n counted from 1, as the language line table counts.
    QString line(int n) const { return lines.value(n - 1); }

    QString path;
    QByteArray bytes;
    QStringList lines;
};

TEST_P(ShippedLanguageFile, IsValidUtf8WithoutByteOrderMark)
{
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    EXPECT_FALSE(decoder.hasError());
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
}

TEST_P(ShippedLanguageFile, EveryUsedLineHasText)
{
    for (int n = 1; n <= kMeaningfulLines; ++n) {
        // Lines used nowhere, and the key map, checked on its own.
        if (n == 13 || n == 17 || n == 22 || n == 56 || n == kKeyMapLine)
            continue;
        EXPECT_FALSE(line(n).trimmed().isEmpty()) << "line " << n;
    }
}

// The lines added since, as docs/language-lines.md lists them.
std::vector<int> addedLines()
{
    std::vector<int> added;
    const QStringList table = readLines(QStringLiteral(TAFELTON_SOURCE_DOCS_DIR "/language-lines.md"));
    for (const QString& row : table) {
        const QStringList cells = row.split(QLatin1Char('|'));
        bool number = false;
        const int line = cells.value(1).trimmed().toInt(&number);
        if (row.startsWith(QLatin1Char('|')) && number)
            added.push_back(line);
    }
    return added;
}

TEST_P(ShippedLanguageFile, EveryAddedLineHasText)
{
    const std::vector<int> added = addedLines();
    EXPECT_FALSE(added.empty()) << "docs/language-lines.md lists no line";
    for (int n : added) {
        EXPECT_GT(n, kMeaningfulLines);
        EXPECT_FALSE(line(n).trimmed().isEmpty()) << "line " << n;
    }
}

// Added lines that carry values, with the number of values each takes:
// "%1" up to "%n", each exactly once, for what the program puts in.
const struct {
    int line;
    int placeholders;
} kPlaceholders[] = {
    {58, 1},   // asked before Save as replaces a file: its name
    {59, 1},   // a pre-listen that could not start: the button's title
    {60, 1},   // no sound output: the sound system's reason
    {71, 1},   // a chosen device that is not there: its name
    {91, 1},   // OSC messages ignored
    {92, 2},   // the OSC port, the system's reason
    {94, 2},   // MIDI learn: note, channel
    {95, 3},   // MIDI learn: note, channel, slot
    {96, 2},   // MIDI learn: note, channel
    {97, 1},   // the sequencer port
    {134, 1},  // the favourite about to be deleted
    {139, 1},  // the sound system's reason after the missing output
    {162, 1},  // a cart too large: the limit in MB
};

TEST_P(ShippedLanguageFile, AddedLinesKeepTheirPlaceholders)
{
    for (const auto& added : kPlaceholders) {
        for (int n = 1; n <= added.placeholders; ++n)
            EXPECT_EQ(line(added.line).count(QStringLiteral("%") + QString::number(n)), 1)
                << "line " << added.line << " %" << n;
        EXPECT_EQ(line(added.line).count(QStringLiteral("%") + QString::number(added.placeholders + 1)), 0)
            << "line " << added.line;
    }
}

TEST_P(ShippedLanguageFile, KeyMapHasThirtyDistinctCharacters)
{
    const QList<uint> chars = line(kKeyMapLine).toUcs4();
    EXPECT_EQ(chars.size(), 30) << line(kKeyMapLine).toStdString();
    const QSet<uint> distinct(chars.begin(), chars.end());
    EXPECT_EQ(distinct.size(), chars.size()) << "a key that fires no slot: " << line(kKeyMapLine).toStdString();
}

// description|pattern|description|pattern..., masks within a pattern split by ";".
// Returns the patterns, each as its list of masks; reports every malformed part.
std::vector<QStringList> filterPatterns(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    EXPECT_EQ(parts.size() % 2, 0) << "odd number of parts: " << filter.toStdString();
    std::vector<QStringList> patterns;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        EXPECT_FALSE(parts[i].trimmed().isEmpty()) << "empty description in " << filter.toStdString();
        const QStringList masks = parts[i + 1].split(QLatin1Char(';'));
        for (const QString& mask : masks)
            EXPECT_FALSE(mask.trimmed().isEmpty()) << "empty mask in " << filter.toStdString();
        patterns.push_back(masks);
    }
    return patterns;
}

TEST_P(ShippedLanguageFile, FileDialogFiltersAreWellFormed)
{
    const std::vector<QStringList> audio = filterPatterns(line(kAudioFilterLine));
    ASSERT_FALSE(audio.empty());
    const QStringList& audioMasks = audio.front();
    EXPECT_TRUE(audioMasks.contains(QStringLiteral("*.mp3")));
    EXPECT_TRUE(audioMasks.contains(QStringLiteral("*.wav")));
    // File dialogs on Linux match case-sensitively: each mask needs its
    // upper-case twin or files named in capitals stay hidden.
    for (const QString& mask : audioMasks)
        EXPECT_TRUE(audioMasks.contains(mask.toUpper())) << mask.toStdString() << " without upper case";

    const std::vector<QStringList> cart = filterPatterns(line(kCartFilterLine));
    ASSERT_FALSE(cart.empty());
    EXPECT_EQ(cart.front().join(QLatin1Char(';')).toStdString(), "*.cart");
}

// The items that share one menu, by line; their accelerators must differ.
struct Menu {
    const char* name;
    std::vector<int> lines;
};

const std::vector<Menu> kMenus = {
    {"menu bar", {1, 7, 10, 14}}, {"File", {2, 3, 4, 5, 6}},
    {"Favourites", {8, 9}},       {"Options", {11, 12, 49, 51, 57, 63, 80, 81, 82, 83, 107}},
    {"Help", {15, 16}},           {"slot context menu", {42, 43, 44, 45, 46}},
};

TEST_P(ShippedLanguageFile, MenuAcceleratorsAreSingleAndDistinct)
{
    for (const Menu& menu : kMenus) {
        SCOPED_TRACE(menu.name);
        QSet<QString> used;
        for (int n : menu.lines) {
            const QString text = line(n);
            EXPECT_LE(text.count(QLatin1Char('&')), 1) << "line " << n << ": " << text.toStdString();
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            if (amp < 0)
                continue;
            ASSERT_LT(amp + 1, text.size()) << "line " << n << " ends in '&'";
            const QString key = text.mid(amp + 1, 1).toCaseFolded();
            EXPECT_FALSE(key.trimmed().isEmpty()) << "line " << n << ": '&' before a blank";
            EXPECT_FALSE(used.contains(key)) << "line " << n << " repeats accelerator " << key.toStdString();
            used.insert(key);
        }
    }
}

std::string idName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name;
    for (char c : info.param)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name.empty() ? std::string("empty_id") : name;
}

INSTANTIATE_TEST_SUITE_P(Lang, ShippedLanguageFile, ::testing::ValuesIn(catalogueIds()), idName);

}  // namespace
