#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/output/portaudiooutput.h"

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

// A device choice that names one of the sound server's sinks rather than a
// PortAudio device: the sink's name after this mark. PortAudio's names
// (ALSA's, JACK's) never begin so.
inline constexpr std::string_view kServerSinkMark = "server:";
std::string serverSinkDevice(std::string_view sink);
// The sink a device choice names; none for a PortAudio device or the default.
std::optional<std::string> serverSinkOf(const std::string& device);

// The sound server's sinks, each as a device choice (serverSinkDevice) with
// the server's description of it; empty when no server answers within a
// short time. Any thread but a real-time one: it connects and waits.
std::vector<OutputDevice> listServerSinks();

}  // namespace tafelton
