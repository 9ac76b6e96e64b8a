#pragma once

#include "wall/statecolors.h"

namespace tafelton {

// The shades a playing slot is drawn in besides its playing colour: the
// fill of the part already played, and the shade its warning flashes. Both
// are derived from the colour they are drawn over and the caption's colour
// on it (captionColor() of wall/captioncontrast.h), and neither costs the
// caption its contrast: on each the caption reads at least as well as on
// kReadableContrast or, where the colours chosen give less, as well as on
// the colour itself. So the caption's colour never changes while a slot
// plays. Any thread.

// Darker than fill, as much as the caption allows; where it allows no
// visible step (a dark caption with little contrast to spare), lighter.
StoredColor progressShade(StoredColor fill, StoredColor caption);

// A clear step away from fill, in the direction that gives the caption more
// contrast: lighter under a dark caption, darker under a light one.
StoredColor warningShade(StoredColor fill, StoredColor caption);

}  // namespace tafelton
