#pragma once

#include <memory>

#include "audio/output/audiooutput.h"

namespace tafelton {

// An output without a device that takes audio at the real rate, so that
// positions advance and clips end exactly as they would on a sound card:
// for tests and demos (TAFELTON_AUDIO_OUTPUT=null), never in place of a
// device that failed.
std::unique_ptr<AudioOutput> openNullOutput(int rate, AudioOutput::RenderFn render, void* context);

}  // namespace tafelton
