/*
 * Asks fontconfig for its closest font to a family, then compares names, because a match comes
 * back even when that family is not installed.
 */
#include "models/appearance/fontfamily.h"

#include <fontconfig/fontconfig.h>
#include <memory>

namespace tafelton {

namespace {

struct PatternRelease {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternRelease>;

QString familyAt(FcPattern* pattern, int index)
{
    // The pattern keeps ownership of this string, so it is copied out and never freed here.
    FcChar8* name = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, index, &name) != FcResultMatch || !name)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(name));
}

}  // namespace

QString installedFontFamily(const QString& family)
{
    if (family.isEmpty() || !FcInit())
        return family;
    Pattern wanted(FcPatternCreate());
    if (!wanted)
        return family;
    const QByteArray name = family.toUtf8();
    FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    // FcFontMatch needs both substitutions done first, the configuration's rules before the
    // defaults.
    FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, wanted.get(), &result));
    if (!match)
        return family;
    // A font may carry its family under several names (localised ones): any
    // of them means the family is there.
    for (int index = 0;; ++index) {
        // An empty name marks the end of the list. Asked for "arial", a match named "Arial"
        // returns "arial", the caller's spelling.
        const QString found = familyAt(match.get(), index);
        if (found.isEmpty())
            break;
        if (found.compare(family, Qt::CaseInsensitive) == 0)
            return family;
    }
    const QString substitute = familyAt(match.get(), 0);
    return substitute.isEmpty() ? family : substitute;
}

}  // namespace tafelton
