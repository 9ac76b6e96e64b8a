#pragma once

#include "cartwall/statecolors.h"

#include <QString>

namespace tafelton {

// The base font of the slot buttons: name, unscaled size in points, colour.
// The buttons show it scaled to the window.
struct ButtonFont {
    QString name = QStringLiteral("Arial");
    int size = 12;
    StoredColor color = 0xFFFFFF;
};

}  // namespace tafelton
