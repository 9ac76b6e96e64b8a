#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tafelton {

// Opaque stream handle; 0 means none. Handles are never reused within one
// engine, so a handle doubles as the token that tells one stream of a slot
// from a later one.
using StreamHandle = std::uint64_t;

// Where the mixed signal goes.
enum class AudioOutputKind {
    Automatic,  // the default sound device; a real-time null output when there is none
    RealTimeNull,  // no device: frames are consumed at the real rate by an engine thread
    Driven,     // no device and no clock: the owner calls render() (tests, benchmarks)
};

// Streams audio files from disk, mixes every playing stream into one output
// that runs from init() to destruction.
//
// Threads: every public method except render() may be called from any thread
// but is meant for the GUI thread. The end handler runs on an engine thread
// (never the audio callback) and must only hand its value over.
class AudioEngine {
public:
    // Called once per stream that ends by itself (never after stop()), with
    // the stream's handle and the user value given to setEndCallback().
    using EndHandler = std::function<void(StreamHandle stream, int userValue)>;

    AudioEngine();
    // Owner thread; stops the output and joins every engine thread, streams
    // still open included. Not from the end handler.
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Opens the output. Returns false when the engine could not start; every
    // later open() then returns 0. Calling it again has no effect.
    // Any thread, normally the GUI thread, once before everything else.
    bool init(int mixRate = 44100, int channels = 30,
              AudioOutputKind output = AudioOutputKind::Automatic);
    bool isInitialised() const;  // any thread
    // The kind of output actually in use (Automatic resolves to one of the others,
    // reported as Automatic when a device is open). Any thread.
    AudioOutputKind outputKind() const;

    // Opens a file as a stream that can start at once. 0 when the file cannot
    // be played or the engine did not start. Any thread; returns once the
    // first block is decoded.
    StreamHandle open(const std::string& path);
    // Exact play length of one pass in ms (the frames the decoder produces).
    // Any thread; may wait for the length to be counted (well under a second
    // even for an hour of VBR MP3).
    int lengthMs(StreamHandle stream);
    // The same length once it is known, -1 while it is still being counted
    // (or for no such stream). Never waits: for callers that must not, such
    // as a display refreshed once a second. Any thread.
    int knownLengthMs(StreamHandle stream);
    // Frames handed to the output within the current pass, in ms. Any thread.
    int positionMs(StreamHandle stream);
    // -1: repeat without end; 0: end after the current pass; n > 0: n more
    // passes after the current one. Acts on a running stream at once. Any thread.
    void setLoopCount(StreamHandle stream, int count);
    // Starts the stream on channel (0-based). A stream already playing on that
    // channel is faded out. A stopped stream does not start again. Any thread.
    void play(int channel, StreamHandle stream);
    // Any thread; the handler runs later on the engine's notifier thread.
    void setEndCallback(StreamHandle stream, EndHandler handler, int userValue);
    // Fades the stream out over a few ms; no end notice follows, not even one
    // already due but not yet delivered. Any thread, the end handler included.
    void stop(StreamHandle stream);
    // Releases the stream (fading it out if it sounds); the handle is invalid
    // afterwards. Does not wait for the mixer. Any thread, the end handler included.
    void close(StreamHandle stream);

    // Driven output only (no-op otherwise): mixes the given number of frames
    // as the device would, waiting for decoders to keep up, so that the result
    // does not depend on thread timing. Writes interleaved stereo to out when
    // it is not null. Any thread except the engine's own.
    void render(std::int64_t frames, float* out = nullptr);
    // Driven output only: waits (bounded by timeoutMs) until every end notice
    // due so far has been delivered. Returns false on time-out.
    bool waitForNotices(int timeoutMs = 5000);

    // Number of streams open (for tests and benchmarks). Any thread.
    int openStreamCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace tafelton
