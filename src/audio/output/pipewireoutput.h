#pragma once

#include <memory>

#include "audio/output/audiooutput.h"

namespace tafelton {

// The default output as a native PipeWire stream: the graph pulls the mixer
// once per period from its own real-time thread, so a press is mixed into
// the very next period, with no queue to rewrite. Null, with the reason in
// problem, when no PipeWire daemon answers or its graph does not start
// pulling within a short time.
std::unique_ptr<AudioOutput> openPipeWireOutput(const OutputRequest& request, AudioOutput::RenderFn render,
                                                void* context, OutputProblem& problem);

// The graph's period, in frames at 48 kHz, that a latency preset asks for.
unsigned pipeWireQuantum(LatencyPreset preset);

}  // namespace tafelton
