#pragma once

#include <memory>

#include "audio/output/audiooutput.h"

namespace tafelton {

// An output that pulls nothing: its owner mixes with AudioEngine::render(),
// frame by frame, so that tests are exact and never wait for a clock.
std::unique_ptr<AudioOutput> openDrivenOutput();

}  // namespace tafelton
