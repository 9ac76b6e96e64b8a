#pragma once

#include <cstdint>
#include <string>

namespace tafelton {

// Opaque stream handle; 0 means none. Handles are never reused within one
// engine, so a handle doubles as the token that tells one stream of a slot
// from a later one.
using StreamHandle = std::uint64_t;

// Where the mixed signal goes.
enum class AudioOutputKind {
    Automatic,     // a sound device (the chosen one, else the default); never a silent stand-in
    RealTimeNull,  // no device: frames are consumed at the real rate by an engine thread (on request only)
    Driven,        // no device and no clock: the owner calls render() (tests, benchmarks)
};

// How much audio the device keeps queued: less is a quicker press, more
// rides out a busy machine.
enum class LatencyPreset : std::int32_t {
    Low = 0,
    Normal = 1,
    Safe = 2,
};

// What the output is asked for; the device is a name from the device list,
// empty for the system's default output.
struct OutputChoice {
    std::string device;
    LatencyPreset latency = LatencyPreset::Normal;
    bool operator==(const OutputChoice&) const = default;
};

// Why there is no output. The kind is for the window to word; the detail is
// the sound system's own text (PortAudio, ALSA), passed on as it came.
struct OutputProblem {
    enum class Kind {
        None,            // the output runs
        NoDevice,        // the system offers no output device at all
        DeviceNotFound,  // the chosen device is not there (detail: its name)
        OpenFailed,      // the device refused to open or start
        Lost,            // the device stopped taking audio while it ran
        NotStarted,      // init() has not run or was given bad arguments
    };
    Kind kind = Kind::NotStarted;
    std::string detail;
    bool operator==(const OutputProblem&) const = default;
};

// Figures of one run of the output, for benchmarks and tests (never shown to
// the user). Read with AudioEngine::counters().
struct EngineCounters {
    std::uint64_t callbacks = 0;        // times the output asked for audio
    std::uint64_t underflows = 0;       // callbacks whose device said it had run dry
    std::uint64_t lateCallbacks = 0;    // callbacks that came after the queued audio must have run out
    std::uint64_t starvations = 0;      // mix steps in which a playing stream's ring ran dry
    std::uint64_t worstCallbackNs = 0;  // longest time spent inside one callback
    std::uint64_t outputLosses = 0;     // times the watchdog gave the output up
    std::uint64_t rejectedPlays = 0;    // plays refused because they could not be queued
    std::uint64_t preparedOpens = 0;    // streams opened on a prepared head rather than the file
};

}  // namespace tafelton
