/*
 * Reads the language catalogue and the language files, and matches the system's language to a
 * catalogue entry, with English when there is none. Both readers hand the same decoder to
 * TextReader, so either file may be UTF-8 or Windows-1252.
 */
#include "i18n/languagefiles.h"

#include "documents/textreader.h"

#include <QLocale>
#include <QStringDecoder>

namespace tafelton {

std::vector<TSprachenElement> readLanguageCatalogue(const QString& path)
{
    TextReader reader(path, decodeUtf8OrWindows1252);
    std::vector<TSprachenElement> catalogue;
    while (!reader.atEnd()) {
        TSprachenElement entry;
        // Two lines make one entry, the caption first and then the id, so the order of these reads
        // is the file format.
        entry.MenuCaption = reader.readText();
        entry.LanguageId = reader.readText();
        catalogue.push_back(entry);
    }
    return catalogue;
}

void readLanguageFile(const QString& path, LanguageLines& lines)
{
    TextReader reader(path, decodeUtf8OrWindows1252);
    // Lines count from 1. A short file leaves the remaining entries as they were, and surplus
    // lines are not read.
    for (int n = 1; n <= kLanguageLineCount && !reader.atEnd(); ++n)
        lines.set(n, reader.readText());
}

QString decodeUtf8OrWindows1252(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of a wait for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // 0x80..0x9F hold typographic characters in Windows-1252; the rest of
    // the upper half is Latin-1. The five unassigned codes map to themselves.
    static const char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    text.clear();
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        // Byte 0x80 takes kHigh[0], U+20AC; byte 0xE4 becomes U+00E4 directly.
        text.append(c >= 0x80 && c <= 0x9F ? QChar(kHigh[c - 0x80]) : QChar(c));
    }
    return text;
}

QString systemLanguageAbbreviation()
{
    QString name;
    // The first non-empty variable wins, in the POSIX order of precedence.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            break;
    }
    if (name.isEmpty())
        name = QLocale::system().name();
    if (name == QLatin1String("C") || name.startsWith(QLatin1String("C.")) || name == QLatin1String("POSIX"))
        return QStringLiteral("en");
    // "de_AT.UTF-8" gives "de".
    return name.left(2).toLower();
}

QString GetSysLanguage(const std::vector<TSprachenElement>& catalogue)
{
    const QString system = systemLanguageAbbreviation();
    for (const TSprachenElement& entry : catalogue) {
        if (entry.LanguageId == system)
            return system;
    }
    return QStringLiteral("en");
}

}  // namespace tafelton
