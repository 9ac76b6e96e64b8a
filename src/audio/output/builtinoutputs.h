#pragma once

#include <memory>
#include <vector>

#include "audio/output/audiooutput.h"
#include "audio/output/portaudiooutput.h"

namespace tafelton {

// The built-in outputs: Driven and RealTimeNull as asked; Automatic opens
// the chosen device through PortAudio, or for the default device the sound
// server directly when one answers (a native stream on PipeWire, its own
// protocol on PulseAudio), else PortAudio's default as a stand-in; never
// anything silent in its place, unless TAFELTON_AUDIO_OUTPUT=null asks for
// the null output. TAFELTON_AUDIO_BACKEND=pulse or =portaudio narrows the
// choice to one way, to measure the difference. A chosen sink of the sound
// server (soundserver.h) is opened on the server alone, with no stand-in.
std::unique_ptr<AudioOutput> openBuiltInOutput(const OutputRequest& request, AudioOutput::RenderFn render,
                                               void* context, OutputProblem& problem);

// Every device a choice can name: the sound server's sinks, then
// PortAudio's devices. Any thread but a real-time one; tens of ms.
std::vector<OutputDevice> listChoosableDevices();

}  // namespace tafelton
