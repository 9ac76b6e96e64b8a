// Checks the manual shipped for every language of the catalogue: it is
// there, stands on its own (only pictures beside it), and its key table is
// the key map that language's file defines.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>

namespace {

QString sourceDir(const char* dir)
{
    return QString::fromUtf8(dir);
}

// Returns an empty string when the file can't be opened and then leaves *valid untouched, so a
// caller should set it to false beforehand.
QString readUtf8(const QString& path, bool* valid = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder converts only when its result becomes a QString, so naming the type here makes
    // hasError() below speak for the whole file.
    const QString text = decoder(file.readAll());
    if (valid)
        *valid = !decoder.hasError();
    return text;
}

QStringList lines(const QString& path)
{
    return readUtf8(path).split(QRegularExpression(QStringLiteral("\r?\n")));
}

QStringList catalogueIds()
{
    const QStringList catalogue = lines(sourceDir(TAFELTON_SOURCE_LANG_DIR) + QStringLiteral("/lang.ini"));
    QStringList ids;
    // Ids stand on every second line, at indices 1, 3, 5. A final newline after complete pairs
    // adds an empty entry at an even index, which is skipped.
    for (qsizetype i = 1; i < catalogue.size(); i += 2)
        ids << catalogue[i];
    return ids;
}

QString unescape(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#x27;"), QStringLiteral("'"));
    // Must come last: done first, "&amp;lt;" would turn into "&lt;" and then into "<" instead of
    // staying the text "&lt;".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

TEST(ShippedManuals, EveryLanguageHasItsOwnWithItsKeyMap)
{
    const QStringList ids = catalogueIds();
    // Without this, an unreadable catalogue would give a loop over nothing and a passing test.
    ASSERT_FALSE(ids.isEmpty());
    const QDir manuals(sourceDir(TAFELTON_SOURCE_DOCS_DIR) + QStringLiteral("/manual"));
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        const QString path = manuals.filePath(QStringLiteral("manual_") + id + QStringLiteral(".html"));
        bool valid = false;
        const QString html = readUtf8(path, &valid);
        // A missing or empty manual ends the whole test here, leaving later languages unchecked;
        // the EXPECT checks below carry on.
        ASSERT_FALSE(html.isEmpty()) << path.toStdString();
        EXPECT_TRUE(valid) << "not UTF-8";
        // The closing quote is part of the search, so "de" does not match a page marked "de-AT".
        EXPECT_TRUE(html.contains(QStringLiteral("<html lang=\"") + id + QLatin1Char('"')));

        // On its own: its style inside, no scripts, every picture beside it.
        EXPECT_TRUE(html.contains(QStringLiteral("<style>")));
        EXPECT_FALSE(html.contains(QStringLiteral("<link"), Qt::CaseInsensitive));
        EXPECT_FALSE(html.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
        static const QRegularExpression source(QStringLiteral("src=\"([^\"]*)\""));
        for (const QRegularExpressionMatch& m : source.globalMatch(html)) {
            const QString file = m.captured(1);
            // A slash would mean a folder or web path, a colon a scheme such as "data:".
            EXPECT_FALSE(file.contains(QLatin1Char('/')) || file.contains(QLatin1Char(':'))) << file.toStdString();
            EXPECT_TRUE(manuals.exists(file)) << file.toStdString();
        }
        // Its own pictures: the wall, the colours, and playing live.
        for (const char* picture : {"screenshot_", "screenshot_colours_", "screenshot_options_", "screenshot_live_"})
            EXPECT_TRUE(
                html.contains(QStringLiteral("src=\"") + QLatin1String(picture) + id + QStringLiteral(".png\"")))
                << picture;
        EXPECT_TRUE(html.contains(QStringLiteral("id=\"live\"")));

        // The key table names slot n's key as line 50 of the language file does.
        const QString keyMap =
            lines(sourceDir(TAFELTON_SOURCE_LANG_DIR) + QLatin1Char('/') + id + QStringLiteral(".lang")).value(49);
        std::map<int, QString> keys;
        static const QRegularExpression cell(QStringLiteral("data-slot=\"(\\d+)\"><span>\\d+</span><kbd>(.*?)</kbd>"));
        // emplace keeps the first entry and reports false for a repeated slot.
        for (const QRegularExpressionMatch& m : cell.globalMatch(html))
            EXPECT_TRUE(keys.emplace(m.captured(1).toInt(), unescape(m.captured(2))).second) << "slot twice";
        // Counted in code points, so a key outside the 16-bit range fills one slot, not two.
        const QList<uint> chars = keyMap.toUcs4();
        ASSERT_EQ(keys.size(), static_cast<std::size_t>(chars.size())) << keyMap.toStdString();
        for (qsizetype i = 0; i < chars.size(); ++i) {
            const char32_t c = chars[i];
            // A slot absent from the table reads as an empty string and fails: slots 1, 2, 4 for
            // three keys pass the size check but fail at slot 3.
            EXPECT_EQ(keys[static_cast<int>(i + 1)], QString::fromUcs4(&c, 1)) << "slot " << i + 1;
        }
    }
}

}  // namespace
