#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "audio/common/audiotypes.h"
#include "audio/decode/filemeasurement.h"
#include "audio/decode/preparedfile.h"
#include "audio/output/audiooutput.h"
#include "audio/output/outputsupervisor.h"

namespace tafelton {

// Streams audio files from disk, mixes every playing stream into one output
// that runs from init() to destruction, and keeps that output alive: an
// output that stops taking audio is given up (every stream on it is lost)
// and opened again about every second until it comes back.
//
// Threads: every public method except render() may be called from any thread
// but is meant for the GUI thread. The end handler runs on an engine thread
// (never the audio callback) and must only hand its value over; so must the
// output listener.
class MeasurementStore;

class AudioEngine {
public:
    // Called once per stream that ends by itself (never after stop()), with
    // the stream's handle and the user value given to setEndCallback().
    using EndHandler = std::function<void(StreamHandle stream, int userValue)>;
    // Called when outputAvailable(), outputProblem() or outputRoute() changed.
    using OutputListener = std::function<void()>;

    struct Options {
        AudioOutputKind output = AudioOutputKind::Automatic;
        OutputChoice choice;
        OutputFactory factory;  // empty: the built-in outputs
        WatchdogTimings watchdog;
        // The most that clips decoded whole when prepared take together
        // (0: every clip is prepared with its head only).
        std::size_t wholeClipBudgetBytes = kWholeClipBudgetBytes;
    };

    // How start() plays a clip.
    struct StartOptions {
        int loops = 0;      // passes after the first; negative: endless
        EndHandler onEnd;   // when it ends by itself (see EndHandler)
        int userValue = 0;  // handed to onEnd
        // The loudness gain (a factor; 1: as recorded), from the first
        // frame on, the frames a start mixes into the output's queue too.
        float gain = 1.0f;
    };
    // Called when the loudness of the file prepared for a channel has been
    // measured (or found silent, or not measurable): measurement() tells it.
    using LoudnessListener = std::function<void(int channel)>;

    AudioEngine();
    // Owner thread; stops the output and joins every engine thread, streams
    // still open included. Not from the end handler.
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Sets the engine up and opens the output. Returns false when the engine
    // did not start: bad arguments, or no output could be opened (the
    // reason is in outputProblem(); never a silent stand-in instead). While
    // there is no output every open() returns 0, and the engine keeps
    // trying to open one. Calling it again has no effect.
    // Any thread, normally the GUI thread, once before everything else.
    bool init(int mixRate = 44100, int channels = 30, AudioOutputKind output = AudioOutputKind::Automatic);
    bool init(int mixRate, int channels, const Options& options);
    // init() ran with good arguments (the output may still be missing). Any thread.
    bool isInitialised() const;

    // Any thread: the output runs, and why not when it does not.
    bool outputAvailable() const;
    OutputProblem outputProblem() const;
    // The kind of output in use (a sound device reads as Automatic). Any thread.
    AudioOutputKind outputKind() const;
    // The device and latency asked for last. Any thread.
    OutputChoice outputChoice() const;
    // The way the sound takes ("PipeWire", "PortAudio"; empty without an
    // output), and whether it stands in for a better way that is being
    // tried again. Any thread.
    std::string outputRoute() const;
    bool outputOnFallback() const;
    // Moves the output to another device or latency; playing streams go on
    // there. The outcome is announced to the listeners. Any thread.
    void chooseOutput(const OutputChoice& choice);
    // Every party that shows or acts on the output's state listens here
    // itself. Listeners run on the engine's watchdog thread, in the order
    // they were added. Any thread; the id removes it again, and removing
    // waits for a call in progress to end.
    int addOutputListener(OutputListener listener);
    void removeOutputListener(int id);

    // Opens a file as a stream that can start at once. 0 when the file cannot
    // be played or there is no output. Any thread; returns once the first
    // block is decoded.
    StreamHandle open(const std::string& path);
    // Prepares a file for a channel in the background, so that a press on
    // it starts at once (openPrepared()): measured, once per file, and its
    // first part decoded and kept (all of it for a short clip, within the
    // budget of Options::wholeClipBudgetBytes). Replaces what the channel held. Any
    // thread; never waits. No effect before init().
    void prepare(int channel, const std::string& path);
    // Drops the channel's preparation and the memory it holds. Any thread.
    void unprepare(int channel);
    // Opens the file the channel was prepared with, as open() does but
    // without opening anything on the caller's thread: the stream starts
    // on the decoded head and its decoder takes over right behind it.
    // Without a ready preparation for path, or when the file's size or
    // modification time changed since it was prepared, it is open(path)
    // (and the preparation is made again in the background). Any thread;
    // never waits for the preparation.
    StreamHandle openPrepared(int channel, const std::string& path);
    // A press: opens the clip (its prepared head when that is still the
    // file's, else the file itself) and starts it on the channel with its
    // loops and end handler, as one step. 0 when it cannot: no output, a
    // file that does not open, a channel out of range, or a start the mixer
    // could not take; nothing stays open then.
    StreamHandle start(int channel, const std::string& path, StartOptions options);
    // The play length of one pass of a file in ms, measured as lengthMs()
    // would, or from the length cache when the file has kept its size and
    // modification time since it was last measured. -1 when the file cannot
    // be played. Any thread; may count the file (well under a second).
    int measureMs(const std::string& path);
    // What is known of the file as it is now (its length and, once measured
    // after its preparation, its loudness); nullopt when it was not
    // measured at its present size and modification time. Any thread;
    // never waits (one stat call).
    std::optional<FileMeasurement> measurement(const std::string& path) const;
    // The one party told when a loudness measurement of a prepared file is
    // done; it runs on a preparing thread and must only hand the channel
    // over. An empty listener removes it, waiting for a call in progress to
    // end. Any thread, the listener's own excepted.
    void setLoudnessListener(LoudnessListener listener);
    // A new loudness gain for a playing stream, reached over a short ramp
    // (Mixer::kLoudnessRampMs); before play() it is the gain from the first
    // frame on. Any thread.
    void setGain(StreamHandle stream, float gain);
    // Where measurements are kept between starts, or nowhere (nullptr).
    // Waits for a call into the store set before to end, so that it can go
    // once this returns. Any thread but the audio callback.
    void setMeasurementStore(MeasurementStore* store);
    // Files whose length was counted since the engine was made (not found
    // measured in memory or in the store). Any thread.
    std::uint64_t lengthsCounted() const;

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
    // channel is faded out. False, with nothing started, for a stream that
    // was stopped or played before, when the output is gone, or when the
    // start cannot be queued. Any thread.
    bool play(int channel, StreamHandle stream);
    // Any thread; the handler runs later on the engine's notifier thread.
    void setEndCallback(StreamHandle stream, EndHandler handler, int userValue);
    // Fades the stream out over a few ms, or over fadeMs when that is longer
    // (up to kLongestFadeMs); no end notice follows, not even one already due
    // but not yet delivered. A stream closed during a long fade sounds to its
    // end. Any thread, the end handler included.
    void stop(StreamHandle stream, int fadeMs = 0);
    static constexpr int kLongestFadeMs = 60000;
    // Every fade still under way after a stop, of closed streams too, falls
    // silent within a few ms from where it stands (a second "stop all").
    // Any thread.
    void cutFades();
    // Talk-over: lowers everything the engine plays, and whatever starts
    // meanwhile, by lowerByDb (0 or less: back to full level), in a straight
    // ramp over rampMs from where the level stands. It takes effect at the
    // mixer's next step; a press meanwhile starts at the lowered level, its
    // early start into the queued audio included. Before init() it is kept
    // for the mixer init() makes. Any thread.
    void setTalkOver(double lowerByDb, int rampMs);

    // Releases the stream (fading it out if it sounds); the handle is invalid
    // afterwards. Does not wait for the mixer. Any thread, the end handler included.
    void close(StreamHandle stream);
    // The stream was playing when the output was lost: it is silent for
    // good and no end notice will come. Any thread.
    bool isLost(StreamHandle stream) const;

    // Driven output only (no-op otherwise): mixes the given number of frames
    // as the device would, waiting for decoders to keep up, so that the result
    // does not depend on thread timing. Writes interleaved stereo to out when
    // it is not null. Any thread except the engine's own.
    void render(std::int64_t frames, float* out = nullptr);
    // Driven output only: waits (bounded by timeoutMs) until every end notice
    // due so far has been delivered. Returns false on time-out.
    bool waitForNotices(int timeoutMs = 5000);

    // Figures of this run (for tests and benchmarks). Any thread.
    EngineCounters counters() const;
    void resetCounters();
    // Number of streams open (for tests and benchmarks). Any thread.
    int openStreamCount() const;
    // For tests and benchmarks: channels whose preparation is ready, and the
    // memory their decoded heads (whole clips included) take. Any thread.
    int preparedCount() const;
    std::size_t preparedBytes() const;
    // For tests and benchmarks: while held, no preparation starts. Any thread.
    void holdPreparing(bool held);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace tafelton
