#pragma once

#include <QString>

namespace tafelton {

// The family the buttons are drawn in for a chosen family: the family itself
// when it is installed, else the one fontconfig puts in its place, a
// metric-compatible one where its rules know one (Liberation Sans for
// Arial), so that captions keep their measures. The family as given when
// fontconfig has no answer.
QString installedFontFamily(const QString& family);

}  // namespace tafelton
