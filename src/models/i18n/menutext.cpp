/*
 * Doubles every "&" so a menu shows it, or strips markers again.
 */
#include "models/i18n/menutext.h"

namespace tafelton {

QString literalMenuText(const QString& text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString withoutAccelerator(const QString& text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An "&" at the very end has nothing to mark and is kept.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain.append(text[i]);
    }
    return plain;
}

}  // namespace tafelton
