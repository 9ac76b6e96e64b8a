#pragma once

#include "audio/common/audiotypes.h"

namespace tafelton {

// What a latency preset asks of the output: the audio queued ahead of the
// listener and the frames per call (0 lets the host choose).
struct LatencyFigures {
    double queuedSeconds;
    unsigned long framesPerCallback;
};

// Through the sound server a press is mixed into the queue at once (the
// part not yet taken is written again), so the queue only buys safety and
// can be long. It must be: the server asks for more only when its own main
// thread gets to run, and on a busy machine that is a hundred milliseconds
// and more late (an 80-ms queue ran dry in up to 5 of 30 plays under load;
// every such gap followed a request that came with the queue empty, and one
// came 256 ms late, past what a half-second queue holds). The server keeps
// only about half of the queue asked for on its side, so Normal asks for a
// second. What a longer queue costs is the rewrite a press makes, which
// grows with it (0.3–0.6 ms more per press from half a second to one),
// and a stop can fade queued audio only as far back as the mixer keeps a
// stream's frames (kRewindFrames, 1.36 s at 48 kHz): Safe stays under that.
constexpr LatencyFigures serverLatency(LatencyPreset preset)
{
    switch (preset) {
    case LatencyPreset::Low: return {0.250, 512};
    case LatencyPreset::Safe: return {1.250, 1024};
    case LatencyPreset::Normal: break;
    }
    return {1.000, 512};
}

// Through PortAudio a press waits behind the whole queue: here the preset
// trades latency for safety.
constexpr LatencyFigures deviceLatency(LatencyPreset preset)
{
    switch (preset) {
    case LatencyPreset::Low: return {0.010, 128};
    case LatencyPreset::Safe: return {0.040, 256};
    case LatencyPreset::Normal: break;
    }
    return {0.020, 0};
}

// A stored preset number that is none of the three reads as this.
constexpr LatencyPreset kDefaultLatency = LatencyPreset::Normal;

constexpr bool isLatencyPreset(int value)
{
    return value >= static_cast<int>(LatencyPreset::Low) && value <= static_cast<int>(LatencyPreset::Safe);
}

}  // namespace tafelton
