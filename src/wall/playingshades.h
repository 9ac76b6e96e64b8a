#pragma once

#include "wall/statecolors.h"

namespace tafelton {

// The shades a playing slot is drawn in besides its playing colour: the
// fill of the part already played, and the shade its warning flashes. Both
// are derived from the colour they are drawn over and the caption's colour
// on it (captionColor() of wall/captioncontrast.h), so the caption's colour
// never changes while a slot plays. On each shade the caption keeps the
// contrast it has on the colour, up to kReadableContrast; only where that
// leaves no step the eye can see may it give some of it up, never below
// kLegibleContrast (or its own, when the colours chosen give less). Any
// thread.

// Darker than fill as far as the caption allows; where that is no visible
// step (a dark caption with little contrast to spare, or black), lighter.
StoredColor progressShade(StoredColor fill, StoredColor caption);

// A clear step from fill, preferably the way that gives the caption more
// contrast: lighter under a dark caption, darker under a light one.
StoredColor warningShade(StoredColor fill, StoredColor caption);

}  // namespace tafelton
