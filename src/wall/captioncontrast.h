#pragma once

#include "wall/statecolors.h"

namespace tafelton {

// How well a caption reads on its slot's colour, by the relative luminance
// and contrast ratio of the Web Content Accessibility Guidelines (WCAG 2).

// 0 for black to 1 for white.
double relativeLuminance(StoredColor color);
// From 1 (the same luminance) to 21 (black on white), either order.
double contrastRatio(StoredColor a, StoredColor b);

// Text of a caption's size reads well from this ratio on.
inline constexpr double kReadableContrast = 4.5;
// Below this the text is hard to read for many: the colour chooser says so.
inline constexpr double kLegibleContrast = 3.0;

// Whether a colour is one of the standard state colours.
bool isStandardStateColor(StoredColor color);

// The colour a caption is drawn in on a slot of colour fill, with text the
// buttons' chosen text colour. On a standard state colour the text colour is
// kept where it reads well and is otherwise replaced by black or white,
// whichever reads better (at least 4.58:1 on any colour); on a colour the
// user chose, the chosen text colour is kept as it is.
StoredColor captionColor(StoredColor fill, StoredColor text);

}  // namespace tafelton
