#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "audio/output/audiooutput.h"

namespace tafelton {

// Lets one output hand the mixer over to another without a gap and without
// the two ever mixing at once: each output calls the mixer through a gate
// of its own, and only the open gate's calls reach it. The new output runs
// (on silence) before the old one is closed; opening its gate closes the
// old one's. A call that finds the mixer still busy with the other output
// plays a period of silence instead of waiting.
class OutputGate {
public:
    // One per supervisor: which gate is open, and whether a call is inside
    // the mixer.
    struct Shared {
        std::atomic<const OutputGate*> open{nullptr};
        std::atomic<bool> busy{false};
    };

    OutputGate(Shared& shared, AudioOutput::RenderFn render, void* context)
        : m_shared(shared), m_render(render), m_context(context)
    {}

    // Owner thread: from now on only this gate's output reaches the mixer.
    void openExclusively() { m_shared.open.store(this, std::memory_order_release); }

    // The output's real-time thread: an AudioOutput::RenderFn, with the gate
    // as its context.
    static void render(void* self, float* interleaved, std::size_t frames, bool underflow)
    {
        auto* gate = static_cast<OutputGate*>(self);
        if (gate->enter()) {
            gate->m_render(gate->m_context, interleaved, frames, underflow);
            gate->leave();
        } else {
            std::fill(interleaved, interleaved + 2 * frames, 0.0f);
        }
    }

    // Any thread: an AudioOutput::StartEarlyFn for this gate's output, so
    // that a start mixed into its queue never meets the other output's call.
    struct EarlyStart {
        OutputGate* gate;
        AudioOutput::StartEarlyFn startEarly;
        void* context;
    };
    static bool startEarly(void* self, float* queued, std::size_t frames)
    {
        auto* early = static_cast<EarlyStart*>(self);
        if (!early->gate->enter())
            return false;
        const bool started = early->startEarly(early->context, queued, frames);
        early->gate->leave();
        return started;
    }

private:
    bool enter()
    {
        if (m_shared.open.load(std::memory_order_acquire) != this)
            return false;
        return !m_shared.busy.exchange(true, std::memory_order_acquire);
    }
    void leave() { m_shared.busy.store(false, std::memory_order_release); }

    Shared& m_shared;
    const AudioOutput::RenderFn m_render;
    void* const m_context;
};

}  // namespace tafelton
