#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tafelton {

// The talk-over gain over the whole mix: every voice, playing or fading,
// sounds through it. A change heads for its new gain in a straight line over
// the ramp time, from wherever the gain stands, so that a talk-over pressed
// and let go in the middle of its ramp turns back without a jump.
//
// The mixer also mixes new streams and stop fades into audio it already
// handed out (Mixer::startEarly, Mixer::rewriteQueued); those frames went
// through the gain as it was then, so the ramp keeps its last few changes
// and can tell the gain of any frame in the queue again.
//
// set() from any thread; everything else on the mixer thread only. No
// locks, no allocation.
class TalkOverRamp {
public:
    static constexpr int kShortestRampMs = 10;
    static constexpr int kLongestRampMs = 2000;

    explicit TalkOverRamp(int rate) : m_rate(rate) {}

    // Any thread: from the next step on, the mix heads for gain (0..1, 1 is
    // full level) over rampMs (kept from kShortestRampMs to kLongestRampMs).
    void set(float gain, int rampMs);

    // Mixer thread: multiplies the next n interleaved stereo frames of the
    // mix by the gain, and moves on past them. follow false: a change asked
    // for meanwhile waits (the mixer's changes are held for a rewrite).
    void apply(float* out, std::size_t n, bool follow = true);

    // Mixer thread: a change was asked for that no frame follows yet.
    bool changeWaiting() const;
    // Mixer thread, in a rewrite of the `frames` frames queued up to the
    // next one (Mixer::rewriteQueued): the change waiting starts at the
    // queue's first frame rather than after its end, and each queued frame
    // is given the new line's gain in place of the one it went out with, so
    // that talk-over lands as soon as a press.
    void followFromQueue(float* queued, std::size_t frames);

    // Mixer thread: the gain the frame `back` frames before the next one
    // had (back 1 is the last frame apply() went over); for frames older
    // than the changes kept, the gain before the oldest of them.
    float gainBefore(std::size_t back) const;
    // Mixer thread: true when each of the last `back` frames had full level,
    // so that audio mixed into them needs no gain.
    bool fullLevelOver(std::size_t back) const;

private:
    // A straight line from `from` at frame `start` to `to` at the frame
    // `length` later, held there after.
    struct Segment {
        std::int64_t start = 0;
        float from = 1.0f;
        float to = 1.0f;
        std::int64_t length = 1;
        float at(std::int64_t frame) const;
    };
    static constexpr std::size_t kKept = 16;

    void follow();
    void startLine(std::int64_t at, float from);
    const Segment& latest() const { return m_segments[m_latest]; }

    const int m_rate;
    std::atomic<float> m_wantedGain{1.0f};
    std::atomic<int> m_wantedRampMs{200};

    // Mixer thread only.
    std::array<Segment, kKept> m_segments{};
    std::size_t m_latest = 0;
    std::size_t m_count = 1;
    std::int64_t m_next = 0;  // the frame apply() goes over next
};

}  // namespace tafelton
