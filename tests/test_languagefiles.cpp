/*
 * Runs the language readers on small files written to a temporary folder, and the choice of the
 * system language on prepared environment variables. Each file test passes the path returned by
 * write() straight to the reader, so exact bytes, line ends included, are what is tested. The
 * language test changes the environment of the whole process and puts the saved values back at its
 * end.
 */
#include "models/i18n/languagefiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tafelton;

namespace {
// Writes the bytes unchanged, without text mode, so CR LF and LF reach the reader as given.
// Opening truncates, which lets the cases reuse one name, and the file is closed on return, before
// the reader opens it.
QString write(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}
}  // namespace

TEST(LanguageCatalogue, PairsOfLines)
{
    QTemporaryDir dir;
    const struct {
        QByteArray bytes;
        std::vector<std::pair<const char*, const char*>> entries;
    } cases[] = {
        {"English\r\nen\r\nDeutsch\r\nde\r\n", {{"English", "en"}, {"Deutsch", "de"}}},
        {"English\nen\nDeutsch", {{"English", "en"}, {"Deutsch", ""}}},  // odd count: empty id
        {"English\r\nen\r\n\r\n", {{"English", "en"}, {"", ""}}},        // empty last line: one more entry
        {" Spaced \r\n en\r\n", {{" Spaced ", " en"}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const auto catalogue = readLanguageCatalogue(write(dir, "lang.ini", c.bytes));
        // Fatal, because the loop below indexes the expected entries by the catalogue's size.
        ASSERT_EQ(catalogue.size(), c.entries.size()) << c.bytes.toStdString();
        for (std::size_t k = 0; k < catalogue.size(); ++k) {
            EXPECT_EQ(catalogue[k].name.toStdString(), c.entries[k].first);
            EXPECT_EQ(catalogue[k].languageId.toStdString(), c.entries[k].second);
        }
    }
}

TEST(LanguageFile, LoadsAtMostItsLineCountAndKeepsTheRest)
{
    QTemporaryDir dir;
    QByteArray longFile;
    // Twenty lines more than the table holds: the last one that fits must load, and the first
    // beyond it must read as empty.
    for (int n = 1; n <= kLanguageLineCount + 20; ++n)
        longFile += "long " + QByteArray::number(n) + "\r\n";
    LanguageLines lines;
    readLanguageFile(write(dir, "long.lang", longFile), lines);
    EXPECT_EQ(lines.at(1), QStringLiteral("long 1"));
    EXPECT_EQ(lines.at(kLanguageLineCount), QStringLiteral("long %1").arg(kLanguageLineCount));
    EXPECT_EQ(lines.at(kLanguageLineCount + 1), QString());

    // The same table is read into again, so the two lines of this file lie over those of the long
    // one.
    readLanguageFile(write(dir, "short.lang", "one\r\n two \r\n"), lines);
    EXPECT_EQ(lines.at(1), QStringLiteral("one"));
    EXPECT_EQ(lines.at(2), QStringLiteral(" two "));
    EXPECT_EQ(lines.at(3), QStringLiteral("long 3"));  // the longer file's lines stay
}

TEST(LanguageFile, LinesInTheWindowsCodePageRead)
{
    QTemporaryDir dir;
    LanguageLines lines;
    readLanguageFile(write(dir, "de.lang",
                           "Gr\xc3\xb6\xc3\x9f"
                           "e\r\nGr\xf6\xdf"
                           "e \x80\r\n"),
                     lines);
    EXPECT_EQ(lines.at(1), QStringLiteral("Größe"));
    EXPECT_EQ(lines.at(2), QStringLiteral("Größe €"));
}

TEST(SystemLanguage, FirstTwoLettersMatchedExactly)
{
    const QByteArray saved[3] = {qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG")};
    const std::vector<LanguageEntry> catalogue = {{QStringLiteral("English"), QStringLiteral("en")},
                                                  {QStringLiteral("Deutsch"), QStringLiteral("de")},
                                                  {QStringLiteral("Français"), QStringLiteral("FR")}};
    // The first variable that is not empty decides, in the order LC_ALL, LC_MESSAGES, LANG. With
    // "", "de_AT" and "en_GB.UTF-8" the abbreviation is "de", which the catalogue lists. "nl" is
    // detected too, but the choice falls back to "en".
    const struct {
        const char *lcAll, *lcMessages, *lang;
        const char* abbreviation;
        const char* chosen;
    } cases[] = {
        {"", "", "de_DE.UTF-8", "de", "de"},
        {"", "de_AT", "en_GB.UTF-8", "de", "de"},
        {"nl_NL.UTF-8", "de_DE", "de_DE", "nl", "en"},  // not installed
        {"fr_FR.UTF-8", "", "", "fr", "en"},            // "FR" differs in case
        {"C", "", "", "en", "en"},
        {"", "", "POSIX", "en", "en"},
        {"C.UTF-8", "", "", "en", "en"},
    };
    for (const auto& c : cases) {
        qputenv("LC_ALL", c.lcAll);
        qputenv("LC_MESSAGES", c.lcMessages);
        qputenv("LANG", c.lang);
        EXPECT_EQ(systemLanguageAbbreviation().toStdString(), c.abbreviation) << c.lcAll << c.lcMessages << c.lang;
        EXPECT_EQ(systemLanguage(catalogue).toStdString(), c.chosen);
    }
    // With no entry to match, the answer is still "en".
    EXPECT_EQ(systemLanguage({}), QStringLiteral("en"));
    qputenv("LC_ALL", saved[0]);
    qputenv("LC_MESSAGES", saved[1]);
    qputenv("LANG", saved[2]);
}
