#pragma once

namespace tafelton {

// What fired a press on a slot, so that a play can say where it came from
// (the as-run log keeps it). Carried from the input to CartWall::press.
enum class PressOrigin {
    Click,  // a click on the slot's button
    Key,    // the slot's key on the keyboard
    Midi,   // a note from a controller
    Osc,    // an OSC message
    Web,    // the web remote
};

}  // namespace tafelton
