#pragma once

#include "cartwall/audiotypes.h"

namespace tafelton {

// What a latency preset asks of the sound device: the audio queued ahead of
// the listener (PortAudio's suggested latency) and the frames per callback
// (0 lets the host choose).
struct LatencyFigures {
    double queuedSeconds;
    unsigned long framesPerCallback;
};

constexpr LatencyFigures latencyFigures(LatencyPreset preset)
{
    switch (preset) {
    case LatencyPreset::Low:
        return {0.005, 64};
    case LatencyPreset::Safe:
        return {0.040, 256};
    case LatencyPreset::Normal:
        break;
    }
    return {0.010, 128};
}

// A stored preset number that is none of the three reads as this.
constexpr LatencyPreset kDefaultLatency = LatencyPreset::Normal;

constexpr bool isLatencyPreset(int value)
{
    return value >= static_cast<int>(LatencyPreset::Low) && value <= static_cast<int>(LatencyPreset::Safe);
}

}  // namespace tafelton
