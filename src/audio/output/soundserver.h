#pragma once

#include <string>
#include <string_view>

namespace tafelton {

// Which way the default output takes to the desktop's sound server.
enum class ServerRoute {
    None,      // no server answered: PortAudio (ALSA, JACK) is all there is
    Pulse,     // a PulseAudio server: its own protocol, which can rewrite what it queued
    PipeWire,  // PipeWire behind its PulseAudio layer: a native PipeWire stream
};

// The route for a server by the name it gives (PulseAudio's server info);
// empty when none answered. PipeWire's layer names itself "PulseAudio (on
// PipeWire x.y.z)". Any thread.
ServerRoute routeForServer(std::string_view serverName);

// Asks the sound server that the PulseAudio protocol reaches for its name;
// empty when none answers within a short time. Any thread but a real-time
// one: it connects and waits.
std::string soundServerName();

}  // namespace tafelton
