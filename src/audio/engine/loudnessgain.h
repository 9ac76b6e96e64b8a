#pragma once

#include "audio/decode/filemeasurement.h"

namespace tafelton {

// Even loudness never lets a file's true peak rise above this.
inline constexpr double kTruePeakCeilingDbtp = -1.0;

// The gain that brings a file to a loudness target.
struct LoudnessGain {
    double db = 0.0;      // 0 for a file that plays as it is
    bool capped = false;  // less than the target asks: the true peak holds it
    bool known = false;   // false: the file's loudness is not known (unity gain)

    float factor() const;  // as the mixer multiplies by it
};

// The gain for a measured file: target minus its integrated loudness,
// lowered where its true peak would rise above kTruePeakCeilingDbtp (a cap,
// no limiter: the whole file moves by the same gain). Unity, not known, for
// a file whose loudness is not Measured. Any thread.
LoudnessGain loudnessGain(const FileMeasurement& measurement, double targetLufs);

}  // namespace tafelton
