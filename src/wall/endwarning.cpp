#include "wall/endwarning.h"

#include <algorithm>

namespace tafelton {

EndDisplay endDisplay(int positionMs, int lengthMs, bool repeats, int warningMs)
{
    EndDisplay shown;
    if (lengthMs <= 0)
        return shown;
    int position = std::max(0, positionMs);
    // A loop counts on into its next pass; the last pass stops at its end,
    // even when the length that stands in for a count is a little short.
    if (repeats && position > lengthMs)
        position = (position - 1) % lengthMs + 1;
    position = std::min(position, lengthMs);
    shown.progress = static_cast<double>(position) / lengthMs;
    const int remaining = lengthMs - position;
    if (repeats || warningMs <= 0 || remaining <= 0 || remaining > warningMs)
        return shown;
    shown.warning = true;
    // Phase 0 is the last quarter second; a warning time of whole seconds
    // begins on an odd phase, so odd phases show the shade.
    shown.warningShade = ((remaining - 1) / kWarningPhaseMs) % 2 == 1;
    return shown;
}

}  // namespace tafelton
