#pragma once

#include <cstddef>
#include <memory>

#include "cartwall/audioengine.h"

namespace tafelton {

// Where the mixer's frames go. An output calls the render function from its
// own real-time context (the sound device's callback or a clock thread); the
// Driven output never calls it, its owner mixes on demand instead.
class AudioOutput {
public:
    // Must fill frames interleaved stereo floats; called on the real-time
    // thread, so it must not lock, wait or allocate.
    using RenderFn = void (*)(void* context, float* interleaved, std::size_t frames);

    virtual ~AudioOutput() = default;

    // Owner thread, once: starts pulling frames.
    virtual bool start() = 0;
    // Owner thread: after it returns the render function is never called again.
    virtual void stop() = 0;
    // Any thread.
    virtual AudioOutputKind kind() const = 0;

    // Picks the output for the requested kind: Automatic tries the default
    // sound device and falls back to the real-time null output when there is
    // none, or when TAFELTON_AUDIO_OUTPUT=null says not to use one.
    static std::unique_ptr<AudioOutput> create(AudioOutputKind requested, int rate, RenderFn render,
                                               void* context);
};

}  // namespace tafelton
