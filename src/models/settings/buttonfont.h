#pragma once

#include "wall/statecolors.h"

#include <QString>

namespace tafelton {

// The base font of the slot buttons: name, unscaled size in points, colour.
// The buttons show it scaled to the window. The defaults are the font the
// buttons have when none was chosen.
struct ButtonFont {
    QString name = QStringLiteral("Arial");
    int size = 12;
    StoredColor color = 0xFFFFFF;
    bool operator==(const ButtonFont&) const = default;
};

// The largest base size the font dialog offers; a stored size beyond it (or
// below 1) is damage, not a choice.
inline constexpr int kMaxButtonFontSize = 512;

}  // namespace tafelton
