/*
 * Works out in decibels how far to raise or lower a file, then converts that to a linear factor.
 */
#include "audio/engine/loudnessgain.h"

#include <algorithm>
#include <cmath>

namespace tafelton {

float LoudnessGain::factor() const
{
    return static_cast<float>(std::pow(10.0, db / 20.0));
}

LoudnessGain loudnessGain(const FileMeasurement& measurement, double targetLufs)
{
    LoudnessGain gain;
    // A NaN let through here would also pass the cap below, since comparing it is false.
    if (measurement.loudness != LoudnessState::Measured || !measurement.integratedLufs
        || !std::isfinite(*measurement.integratedLufs) || !std::isfinite(targetLufs))
        return gain;
    gain.known = true;
    gain.db = targetLufs - *measurement.integratedLufs;
    if (measurement.truePeakDbtp && std::isfinite(*measurement.truePeakDbtp)) {
        // Target -16, loudness -20 and peak -3 ask for +4 dB but get 2, capped; without a peak the
        // full 4 stands.
        const double headroom = kTruePeakCeilingDbtp - *measurement.truePeakDbtp;
        if (gain.db > headroom) {
            gain.db = headroom;
            gain.capped = true;
        }
    }
    return gain;
}

}  // namespace tafelton
