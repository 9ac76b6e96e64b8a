#pragma once

#include <cstdint>
#include <optional>

namespace tafelton {

// How far the loudness of a file is known. A file that plays may still have
// no loudness: it is measured after it is ready to play, and a file can be
// silent (nothing above the gate) or fail to decode to its end.
enum class LoudnessState : std::uint8_t {
    NotMeasured,  // not yet: still to be measured, or being measured
    Measured,     // integratedLufs and truePeakDbtp hold the figures
    Silent,       // nothing above the absolute gate: no integrated loudness
    Failed,       // the file could not be decoded to its end
};

// What is known of one version of a file (the same key everywhere: path,
// size and modification time, see FileStamp): the length of one pass, and
// its loudness after EBU R128 once measured. A plain value; any thread.
struct FileMeasurement {
    // Frames one pass yields at rate (the mix rate it was measured for).
    std::int64_t frames = 0;
    int rate = 0;
    LoudnessState loudness = LoudnessState::NotMeasured;
    // Integrated loudness in LUFS; set when Measured.
    std::optional<double> integratedLufs;
    // True peak of the loudest channel in dBTP; set when Measured, and when
    // Silent unless every sample is zero.
    std::optional<double> truePeakDbtp;

    bool operator==(const FileMeasurement&) const = default;
};

}  // namespace tafelton
