#pragma once

#include <memory>

#include "audio/output/audiooutput.h"

namespace tafelton {

// The default output through the sound server's own protocol (PulseAudio,
// or PipeWire's server for it), without ALSA's plug-in in between: the
// server is told how much audio to keep queued, a short queue running dry
// only plays silence instead of restarting the stream, and the thread that
// fills it runs at real-time priority where the process may have it.
// Null, with the reason in problem, when no server answers.
std::unique_ptr<AudioOutput> openPulseOutput(const OutputRequest& request, AudioOutput::RenderFn render, void* context,
                                             OutputProblem& problem);

}  // namespace tafelton
