#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "audio/common/audiotypes.h"
#include "audio/common/playrecord.h"

namespace tafelton {

// Where the mixer's frames go. An output calls the render function from its
// own real-time context (the sound device's callback or a clock thread); the
// Driven output never calls it, its owner mixes on demand instead.
class AudioOutput {
public:
    // Must fill frames interleaved stereo floats; called on the real-time
    // thread, so it must not lock, wait or allocate. underflow: the device
    // said it ran dry since the last call.
    using RenderFn = void (*)(void* context, float* interleaved, std::size_t frames, bool underflow);

    virtual ~AudioOutput() = default;

    // Owner thread: after it returns the render function is never called
    // again. The destructor stops too.
    virtual void stop() = 0;
    // Any thread.
    virtual AudioOutputKind kind() const = 0;
    // Any thread: the output broke down by itself (the device's thread gave
    // up with an error); detail says why when the sound system told.
    virtual bool failed(std::string* detail = nullptr) const
    {
        (void)detail;
        return false;
    }
    // Mixes starts and stops queued since the last call into audio already
    // handed out (Mixer::rewriteQueued); false when nothing changed.
    using StartEarlyFn = bool (*)(void* context, float* queued, std::size_t frames);

    // Any thread but the output's own, after a start or a stop was queued:
    // an output that can rewrite audio it queued but did not play yet lets
    // startEarly mix the new stream, or the stopped one's fade, in there at
    // once, so that a press need not wait behind the queue; the others
    // leave it to their next call. Before the call it stores the queue's
    // place in OutputRequest::figures (rewriteFrom, rewriteReadIndex).
    virtual void startSoon(StartEarlyFn startEarly, void* context)
    {
        (void)startEarly;
        (void)context;
    }

    // Frames the output asks for per call, and frames it keeps queued ahead
    // of the listener (0 when it has no device). For the watchdog and the
    // late-call count.
    virtual std::size_t periodFrames() const { return 0; }
    virtual std::size_t bufferFrames() const { return 0; }
    // Frames the mixer runs ahead of the listener and must account for: a
    // stream's end is told, and its position read, that much later. An
    // output that keeps a long queue (and rewrites it for a press) says
    // so; the others keep so little queued that it goes unnoticed.
    virtual std::size_t heardAfterFrames() const { return 0; }

    // Set by the factory before it hands the output out: the way the sound
    // takes, as the window names it ("PipeWire", "PortAudio"), and whether
    // the output only stands in for a better one that could not be opened,
    // so that the better one is tried again. Any thread afterwards.
    void setRoute(std::string name, bool fallback)
    {
        m_routeName = std::move(name);
        m_fallback = fallback;
    }
    const std::string& routeName() const { return m_routeName; }
    bool isFallback() const { return m_fallback; }

private:
    std::string m_routeName;
    bool m_fallback = false;
};

// An output on a sound device: it keeps the figures it was opened with, and
// its own thread raises a flag when the device gives up.
class DeviceOutput : public AudioOutput {
public:
    AudioOutputKind kind() const override { return AudioOutputKind::Automatic; }
    bool failed(std::string* detail) const override
    {
        if (!m_failed.load(std::memory_order_acquire))
            return false;
        if (detail)
            detail->clear();
        return true;
    }
    std::size_t periodFrames() const override { return m_periodFrames; }
    std::size_t bufferFrames() const override { return m_bufferFrames; }

protected:
    // Any thread, the device's own included.
    void markFailed() { m_failed.store(true, std::memory_order_release); }

    std::size_t m_periodFrames = 0;
    std::size_t m_bufferFrames = 0;

private:
    std::atomic<bool> m_failed{false};
};

// What the engine asks an output factory for.
struct OutputRequest {
    AudioOutputKind kind = AudioOutputKind::Automatic;
    int rate = 44100;
    OutputChoice choice;
    // Where the output tells what it goes through (the server's notices,
    // rewrites); null when nobody keeps count.
    OutputFigures* figures = nullptr;
    // Only the best way to the chosen output, never a stand-in for it: null
    // when that way is closed. Asked while a stand-in plays.
    bool preferredOnly = false;
};

// Opens and starts an output, or says why it could not (filling problem).
// Called on the engine's owner thread first, then on its watchdog thread,
// never on two threads at once. Tests hand in their own.
using OutputFactory = std::function<std::unique_ptr<AudioOutput>(
    const OutputRequest& request, AudioOutput::RenderFn render, void* context, OutputProblem& problem)>;

}  // namespace tafelton
