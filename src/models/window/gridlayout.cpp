/*
 * Turns an outer window size into slot rectangles and a font size by scaling fixed base measures
 * with a height and a width factor, and maps typed characters to slot numbers. The functions keep
 * no state between calls.
 */
#include "models/window/gridlayout.h"

#include <QList>
#include <algorithm>
#include <cmath>

namespace tafelton {

namespace {
struct Factors {
    double a;  // height factor
    double b;  // width factor
};
Factors factorsFor(QSize outer)
{
    return {outer.height() / 545.0, outer.width() / 710.0};
}
int floorInt(double v)
{
    return static_cast<int>(std::floor(v));
}
}  // namespace

QSize correctedOuterSize(QSize outer)
{
    if (outer.height() < 480)
        outer.setHeight(520);
    if (outer.width() < 600)
        outer.setWidth(600);
    return outer;
}

int scaledFontSize(QSize outer, int baseFontSize)
{
    const Factors f = factorsFor(outer);
    // The smaller factor decides, so text does not outgrow a button when the window is stretched
    // in one direction only.
    const double m = f.a < f.b ? f.a : f.b;  // b when they are equal
    return floorInt(m * baseFontSize);
}

GridLayout computeGridLayout(QSize outer, int baseFontSize)
{
    const Factors f = factorsFor(outer);
    GridLayout layout;
    layout.fontSize = scaledFontSize(outer, baseFontSize);
    const int w = floorInt(225 * f.b);
    const int h = floorInt(38 * f.a);
    const int left = floorInt(8 * f.b);
    const int columnGap = floorInt(7 * f.b);
    // The 30 is added after scaling and stays the same at every window size. At 710 by 545 both
    // factors are 1, so slot 12 (column 1, row 1) starts at x = 8 + 232 = 240 and y = 38 + 46 =
    // 84.
    const int top = floorInt(8 * f.a) + 30;  // room for the tool strip
    const int rowGap = floorInt(8 * f.a);
    for (int n = 1; n <= kSlotCount; ++n) {
        const int c = (n - 1) / 10;
        const int r = (n - 1) % 10;
        layout.buttons[static_cast<std::size_t>(n - 1)] =
            QRect(left + c * (w + columnGap), top + r * (h + rowGap), w, h);
    }
    return layout;
}

int slotForKey(const QString& keyMap, char32_t key)
{
    // Whole code points are compared, so a character that needs two UTF-16 units still takes one
    // position.
    const QList<uint> chars = keyMap.toUcs4();
    const auto count = std::min<qsizetype>(chars.size(), kSlotCount);
    for (qsizetype i = 0; i < count; ++i) {
        if (chars[i] == key)
            return static_cast<int>(i + 1);
    }
    return 0;
}

}  // namespace tafelton
