#pragma once

#include "models/i18n/languagelines.h"

#include <QString>
#include <vector>

namespace tafelton {

// One entry of the language catalogue.
struct LanguageEntry {
    QString name;        // the language's name in the Language menu
    QString languageId;  // the stem of its language file, and the stored choice
};

// The catalogue: pairs of lines, caption then id, to the end of the file.
// Throws Error when the file cannot be read.
std::vector<LanguageEntry> readLanguageCatalogue(const QString& path);

// Reads up to 100 lines of a language file into lines 1..n; lines above n
// keep what they held. Throws Error when the file cannot be read.
void readLanguageFile(const QString& path, LanguageLines& lines);

// The first two letters, lower-cased, of the system's language (LC_ALL,
// LC_MESSAGES, LANG, as the locale reports them); "C" and "POSIX" read "en".
QString systemLanguageAbbreviation();

// The catalogue id that equals the system's language exactly, else "en".
QString systemLanguage(const std::vector<LanguageEntry>& catalogue);

}  // namespace tafelton
