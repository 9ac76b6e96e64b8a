#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/output/audiooutput.h"

namespace tafelton {

// An output device as PortAudio or the sound server lists it; the name is
// what a choice stores, the description (when there is one) what is shown.
struct OutputDevice {
    std::string name;
    std::string hostApi;
    bool isDefault = false;
    std::string description;
};

// The devices that can play stereo, the system's default first. Any thread;
// takes about as long as PortAudio's start (tens of ms). Empty when there
// is none.
std::vector<OutputDevice> listOutputDevices();

// Opens and starts the chosen device (the default one for an empty name)
// with one stream that runs until the output is destroyed: starting and
// stopping it per clip loses the first moments of sound on PulseAudio.
// Null, with the reason in problem, when there is no such device or it
// will not open.
std::unique_ptr<AudioOutput> openPortAudioOutput(const OutputRequest& request, AudioOutput::RenderFn render,
                                                 void* context, OutputProblem& problem);

}  // namespace tafelton
