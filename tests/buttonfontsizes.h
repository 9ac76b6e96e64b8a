#pragma once

#include <QSize>

namespace tafelton::test {

// The size a slot button shows for a base font size at an outer window size:
// the floor of base × min(H / 545, W / 710). Checked against the arithmetic
// alone and against the window, so both keep one formula.
struct ButtonFontSize {
    QSize outer;
    int base;
    int shown;
};

inline constexpr ButtonFontSize kButtonFontSizes[] = {
    {{710, 545}, 12, 12},                           // f = 1
    {{708, 578}, 12, 11},                           // the first size: f = 708 / 710
    {{600, 520}, 12, 10},                           // the smallest window
    {{1065, 817}, 12, 17},                          // f just under 1.5
    {{1065, 818}, 12, 18},                          // f = 1.5
    {{1065, 818}, 18, 27}, {{1420, 1090}, 12, 24},  // f = 2
    {{1420, 545}, 12, 12},                          // wider only: the height factor is the smaller
};

}  // namespace tafelton::test
