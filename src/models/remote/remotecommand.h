#pragma once

#include "wall/pressorigin.h"

namespace tafelton {

// What a controller outside the window asks the wall to do.
struct RemoteCommand {
    enum class Kind {
        Press,     // as a click on the slot
        Stop,      // ends the slot as a click would, even under Autostop; nothing when idle
        StopAll,   // as the Stop all command
        TalkOver,  // engages talk-over (engaged) or releases it, as its latch does
    };
    Kind kind = Kind::Press;
    int slot = 0;                           // 1..30 for Press and Stop; 0 for StopAll and TalkOver
    PressOrigin origin = PressOrigin::Osc;  // who sent it: OSC, a MIDI note, the web remote
    bool engaged = false;                   // TalkOver only

    bool operator==(const RemoteCommand&) const = default;
};

}  // namespace tafelton
