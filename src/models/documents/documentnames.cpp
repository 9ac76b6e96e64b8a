/*
 * Builds cart names and the missing-cart message by plain text work, without touching the disk.
 */
#include "models/documents/documentnames.h"

namespace tafelton {

QString completeCartPath(const QString& path)
{
    const QString extension = QStringLiteral(".cart");
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // For "a.cart.bak" the tail is ".bak", so the result is "a.cart.bak.cart".
    const QString tail = path.mid(dot < 0 ? 0 : dot, extension.size());
    return tail == extension ? path : path + extension;
}

QString fileNamePart(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString missingCartMessage(const QString& missingCartText, const QString& path)
{
    return missingCartText + QLatin1Char('\n') + path;
}

}  // namespace tafelton
