#pragma once

#include <QString>

namespace tafelton {

// The name Save as writes to: ".cart" is appended unless the five characters
// from the path's last "." already read ".cart" (case-sensitive).
QString completeCartPath(const QString& path);

// The file-name part of a path: the text after its last "/", or the whole
// path when it has none.
QString fileNamePart(const QString& path);

// The message for a cart file that is not there: the missing-cart text
// (line 20), then the path on a line of its own, so the user knows which.
QString missingCartMessage(const QString& missingCartText, const QString& path);

}  // namespace tafelton
