#pragma once

#include "wall/pressorigin.h"

namespace tafelton {

// What a controller outside the window asks the wall to do.
struct RemoteCommand {
    enum class Kind {
        Press,     // as a click on the slot
        Stop,      // ends the slot as a click would, even under Autostop; nothing when idle
        StopAll,   // as the Stop all command
        TalkOver,  // latches talk-over on (engage) or releases it
    };
    Kind kind = Kind::Press;
    int slot = 0;                           // 1..30 for Press and Stop; 0 for StopAll
    PressOrigin origin = PressOrigin::Osc;  // who sent it: OSC, a MIDI note, the web remote
    bool engage = false;                    // for TalkOver: on or off

    bool operator==(const RemoteCommand&) const = default;
};

}  // namespace tafelton
