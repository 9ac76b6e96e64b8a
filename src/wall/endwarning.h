#pragma once

namespace tafelton {

// What a playing slot shows of its pass at one moment: how far it has
// played, and whether it warns that its end is near. A pure function of the
// position, so that the timing can be checked without a display or a clock.

// The warning alternates the playing colour with the warning shade in
// phases of this length: two flashes a second.
inline constexpr int kWarningPhaseMs = 250;
// The warning time the user may choose, in seconds; 0 switches it off.
inline constexpr int kMaxEndWarningSeconds = 60;
inline constexpr int kDefaultEndWarningSeconds = 10;

struct EndDisplay {
    // Of the current pass: 0 at its start, 1 at its end.
    double progress = 0;
    // Within the warning time before an end that will come.
    bool warning = false;
    // The warning shade is shown at this moment (else the playing colour).
    bool warningShade = false;
    bool operator==(const EndDisplay&) const = default;
};

// positionMs: played of the pass as the engine reports it (of a looping
// stream it may count every pass while the length is still being counted);
// lengthMs: one pass, 0 or less when not known; repeats: another pass
// follows this one (a loop that nothing will end), so the end is not near
// however little is left; warningMs: the warning time, 0 for none.
//
// The phases are counted back from the end, so the warning shade comes on
// the moment the warning begins and every clip flashes in step with its
// remaining time; at the end the warning stops. Any thread.
EndDisplay endDisplay(int positionMs, int lengthMs, bool repeats, int warningMs);

}  // namespace tafelton
