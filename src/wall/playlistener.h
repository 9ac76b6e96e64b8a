#pragma once

#include "wall/pressorigin.h"

namespace tafelton {

struct SlotRecord;

// How a play on the wall came to its end.
enum class PlayEnding {
    RanOut,          // the file played to its end
    StoppedByPress,  // a press (or a remote stop) ended it at once
    Faded,           // a press ended it with the fade of "fade out on stop"
    StopAll,         // the user's Stop all faded it out
    OutputLost,      // the sound output went away under it
    ProgramQuit,     // the program was closed while it played
    CartClosed,      // a new cart or another cart was opened while it played
    ProgramEnded,    // the program ended without closing it (a kill, a crash); set at the next start
};

// Hears every play the wall starts on its main output and how each ends.
// Called on the GUI thread from inside the wall's own commands, so it must
// hand over and return at once: a press waits for it. Pre-listen plays on
// an engine of its own and never reaches here.
class PlayListener {
public:
    virtual ~PlayListener() = default;
    // The slot's stream has just started with the record it holds.
    virtual void playStarted(int slot, const SlotRecord& item, PressOrigin origin) = 0;
    // The slot's stream has just ended; fadeMs is how long it still sounds
    // while it fades out (0 when it stopped at once).
    virtual void playEnded(int slot, PlayEnding ending, int fadeMs) = 0;
};

}  // namespace tafelton
