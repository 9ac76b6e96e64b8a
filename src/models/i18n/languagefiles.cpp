/*
 * Turns the catalogue and the language files into entries and numbered lines through TextReader,
 * and picks a start language by comparing the environment's locale with the catalogue's ids.
 */
#include "models/i18n/languagefiles.h"

#include "models/files/textreader.h"

#include <QLocale>

namespace tafelton {

std::vector<LanguageEntry> readLanguageCatalogue(const QString& path)
{
    TextReader reader(path);
    std::vector<LanguageEntry> catalogue;
    while (!reader.atEnd()) {
        LanguageEntry entry;
        entry.name = reader.readText();
        entry.languageId = reader.readText();
        // A last caption with no line after it still makes an entry, its languageId empty, since
        // readText gives empty text at the end.
        catalogue.push_back(entry);
    }
    return catalogue;
}

void readLanguageFile(const QString& path, LanguageLines& lines)
{
    TextReader reader(path);
    for (int n = 1; n <= kLanguageLineCount && !reader.atEnd(); ++n)
        lines.set(n, reader.readText());
}

QString systemLanguageAbbreviation()
{
    QString name;
    // A variable that is set but empty counts as unset, and the next one is asked.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            break;
    }
    if (name.isEmpty())
        name = QLocale::system().name();
    if (name == QLatin1String("C") || name.startsWith(QLatin1String("C.")) || name == QLatin1String("POSIX"))
        return QStringLiteral("en");
    // "de_AT.UTF-8" gives "de", so a catalogue id longer than two letters never matches in
    // systemLanguage.
    return name.left(2).toLower();
}

QString systemLanguage(const std::vector<LanguageEntry>& catalogue)
{
    QString system = systemLanguageAbbreviation();
    for (const LanguageEntry& entry : catalogue) {
        if (entry.languageId == system)
            return system;
    }
    return QStringLiteral("en");
}

}  // namespace tafelton
