#pragma once

#include "wall/slottable.h"

#include <QRect>
#include <QSize>
#include <array>

namespace tafelton {

// The smallest outer size the window keeps: a height below 480 becomes 520
// (not 480), then a width below 600 becomes 600.
QSize correctedOuterSize(QSize outer);

// Where the slot buttons go for an outer window size, and the font size they
// show for a base font size in points. Every value is floored, so the grid
// fills the window without ever spilling past it.
struct GridLayout {
    std::array<QRect, kSlotCount> buttons;  // entry n-1 for slot n, in client coordinates
    int fontSize = 0;
};
GridLayout computeGridLayout(QSize outer, int baseFontSize);

// The shown font size for a base size at an outer window size.
int scaledFontSize(QSize outer, int baseFontSize);

// The slot that a typed character fires: the position of its first
// occurrence in the key map, 0 when it is not there (or beyond slot 30).
int slotForKey(const QString& keyMap, char32_t key);

}  // namespace tafelton
