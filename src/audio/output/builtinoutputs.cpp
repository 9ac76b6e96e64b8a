#include "audio/output/builtinoutputs.h"

#include <cstdlib>
#include <cstring>

#include "audio/output/drivenoutput.h"
#include "audio/output/nulloutput.h"
#include "audio/output/pipewireoutput.h"
#include "audio/output/portaudiooutput.h"
#include "audio/output/pulseoutput.h"
#include "audio/output/soundserver.h"

namespace tafelton {

namespace {

bool nullRequestedByEnvironment()
{
    const char* value = std::getenv("TAFELTON_AUDIO_OUTPUT");
    return value && std::strcmp(value, "null") == 0;
}

// TAFELTON_AUDIO_BACKEND=portaudio skips the sound server, =pulse its
// PulseAudio protocol even on PipeWire, =pipewire all but PipeWire's own
// stream: to measure the difference.
bool backendAllowed(const char* backend)
{
    const char* only = std::getenv("TAFELTON_AUDIO_BACKEND");
    return !only || !*only || std::strcmp(only, backend) == 0;
}

}  // namespace

std::unique_ptr<AudioOutput> openBuiltInOutput(const OutputRequest& request, AudioOutput::RenderFn render,
                                               void* context, OutputProblem& problem)
{
    switch (request.kind) {
    case AudioOutputKind::Driven: return openDrivenOutput();
    case AudioOutputKind::RealTimeNull: return openNullOutput(request.rate, render, context);
    case AudioOutputKind::Automatic: break;
    }
    if (nullRequestedByEnvironment())
        return openNullOutput(request.rate, render, context);
    // A sink of the sound server is reached through the server alone: no
    // other way leads to that sink, so there is no stand-in for it either
    // (a stand-in would play on some other device, such as the one on air).
    if (serverSinkOf(request.choice.device)) {
        const ServerRoute route = routeForServer(soundServerName());
        if (route == ServerRoute::None) {
            problem = {OutputProblem::Kind::DeviceNotFound, *serverSinkOf(request.choice.device)};
            return nullptr;
        }
        if (route == ServerRoute::PipeWire && backendAllowed("pipewire")) {
            auto output = openPipeWireOutput(request, render, context, problem);
            if (output)
                output->setRoute("PipeWire", false);
            return output;
        }
        auto output = openPulseOutput(request, render, context, problem);
        if (output)
            output->setRoute(route == ServerRoute::PipeWire ? "PulseAudio (on PipeWire)" : "PulseAudio", false);
        return output;
    }
    // A chosen device goes through PortAudio (ALSA, JACK), and so does the
    // default one when told to.
    if (!request.choice.device.empty() || !(backendAllowed("pulse") || backendAllowed("pipewire"))) {
        if (request.preferredOnly)
            return nullptr;
        auto output = openPortAudioOutput(request, render, context, problem);
        if (output)
            output->setRoute("PortAudio", false);
        return output;
    }
    // The default device on a desktop is the sound server: talk to it in
    // its own terms when it answers. Anything less is a stand-in, which the
    // engine replaces once the server is back.
    const ServerRoute route = routeForServer(soundServerName());
    const bool nativePipeWire = route == ServerRoute::PipeWire && backendAllowed("pipewire");
    if (nativePipeWire) {
        if (auto output = openPipeWireOutput(request, render, context, problem)) {
            output->setRoute("PipeWire", false);
            return output;
        }
    }
    if (route != ServerRoute::None && backendAllowed("pulse") && !(nativePipeWire && request.preferredOnly)) {
        if (auto output = openPulseOutput(request, render, context, problem)) {
            output->setRoute(route == ServerRoute::PipeWire ? "PulseAudio (on PipeWire)" : "PulseAudio",
                             nativePipeWire);
            return output;
        }
    }
    if (request.preferredOnly)
        return nullptr;
    auto output = openPortAudioOutput(request, render, context, problem);
    if (output)
        output->setRoute("PortAudio", true);
    return output;
}

std::vector<OutputDevice> listChoosableDevices()
{
    std::vector<OutputDevice> devices = listServerSinks();
    std::vector<OutputDevice> cards = listOutputDevices();
    devices.insert(devices.end(), cards.begin(), cards.end());
    return devices;
}

}  // namespace tafelton
