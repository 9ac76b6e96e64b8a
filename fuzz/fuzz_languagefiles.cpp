// The language catalogue and a language file read from any bytes.

#include "inputfile.h"
#include "models/base/errors.h"
#include "models/files/textreader.h"
#include "models/i18n/languagefiles.h"

#include <cstdlib>

using namespace tafelton;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::InputFile input;
    input.set(data, size);
    try {
        const std::vector<LanguageEntry> catalogue = readLanguageCatalogue(input.path());
        systemLanguage(catalogue);
        LanguageLines lines;
        readLanguageFile(input.path(), lines);
    } catch (const Error&) {
    }
    // Text that is not UTF-8 is read byte by byte: one character each.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = decodeUtf8OrWindows1252(bytes);
    if (QString::fromUtf8(bytes).toUtf8() != bytes && text.size() != bytes.size())
        std::abort();
    return 0;
}
