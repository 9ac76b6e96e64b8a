#pragma once

#include "wall/statecolors.h"

#include <QColor>

namespace tafelton {

// A stored colour (0x00BBGGRR) as the toolkit shows it, and back.
inline QColor toQColor(StoredColor color)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

inline StoredColor toStoredColor(const QColor& color)
{
    return static_cast<StoredColor>(color.red()) | static_cast<StoredColor>(color.green()) << 8
        | static_cast<StoredColor>(color.blue()) << 16;
}

}  // namespace tafelton
