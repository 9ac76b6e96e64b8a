#include "audio/engine/talkoverramp.h"

#include <algorithm>

namespace tafelton {

void TalkOverRamp::set(float gain, int rampMs)
{
    m_wantedRampMs.store(std::clamp(rampMs, kShortestRampMs, kLongestRampMs), std::memory_order_relaxed);
    m_wantedGain.store(std::clamp(gain, 0.0f, 1.0f), std::memory_order_release);
}

float TalkOverRamp::Segment::at(std::int64_t frame) const
{
    const std::int64_t done = frame - start + 1;
    if (done >= length)
        return to;
    if (done <= 0)
        return from;
    return from + (to - from) * static_cast<float>(done) / static_cast<float>(length);
}

bool TalkOverRamp::changeWaiting() const
{
    return m_wantedGain.load(std::memory_order_acquire) != latest().to;
}

// The line toward the gain asked for, from frame `at` on, starting from the
// gain of the frame before it. A line that starts before older ones hides
// them from there on: the newest line that started by a frame rules it.
void TalkOverRamp::startLine(std::int64_t at, float from)
{
    const float wanted = m_wantedGain.load(std::memory_order_acquire);
    const auto rampMs = static_cast<std::int64_t>(m_wantedRampMs.load(std::memory_order_relaxed));
    const std::int64_t length = std::max<std::int64_t>(1, rampMs * m_rate / 1000);
    m_latest = (m_latest + 1) % kKept;
    m_segments[m_latest] = Segment{at, from, wanted, length};
    m_count = std::min(m_count + 1, kKept);
}

void TalkOverRamp::follow()
{
    if (changeWaiting())
        startLine(m_next, gainBefore(1));
}

void TalkOverRamp::followFromQueue(float* queued, std::size_t frames)
{
    if (!changeWaiting() || frames == 0)
        return;
    // Back to the mix before the gains it went out with (a frame that went
    // out silent stays silent), then through the new line.
    for (std::size_t k = 0; k < frames; ++k) {
        const float old = gainBefore(frames - k);
        const float undo = old > 0.0f ? 1.0f / old : 0.0f;
        queued[2 * k] *= undo;
        queued[2 * k + 1] *= undo;
    }
    const std::int64_t first = m_next - static_cast<std::int64_t>(frames);
    startLine(first, gainBefore(frames + 1));
    const Segment& line = latest();
    for (std::size_t k = 0; k < frames; ++k) {
        const float gain = line.at(first + static_cast<std::int64_t>(k));
        queued[2 * k] = std::clamp(queued[2 * k] * gain, -1.0f, 1.0f);
        queued[2 * k + 1] = std::clamp(queued[2 * k + 1] * gain, -1.0f, 1.0f);
    }
}

void TalkOverRamp::apply(float* out, std::size_t n, bool follow)
{
    if (follow)
        this->follow();
    const Segment& line = latest();
    const auto frames = static_cast<std::int64_t>(n);
    // Most steps lie wholly past the end of the line: one gain for all.
    if (m_next - line.start + 1 >= line.length) {
        if (line.to != 1.0f)
            for (std::size_t k = 0; k < 2 * n; ++k)
                out[k] *= line.to;
    } else {
        for (std::int64_t k = 0; k < frames; ++k) {
            const float gain = line.at(m_next + k);
            out[2 * k] *= gain;
            out[2 * k + 1] *= gain;
        }
    }
    m_next += frames;
}

float TalkOverRamp::gainBefore(std::size_t back) const
{
    const std::int64_t frame = m_next - static_cast<std::int64_t>(back);
    for (std::size_t i = 0; i < m_count; ++i) {
        const Segment& line = m_segments[(m_latest + kKept - i) % kKept];
        if (line.start <= frame || i + 1 == m_count)
            return line.at(frame);
    }
    return 1.0f;  // cannot be: m_count is at least 1
}

bool TalkOverRamp::fullLevelOver(std::size_t back) const
{
    const std::int64_t first = m_next - static_cast<std::int64_t>(back);
    for (std::size_t i = 0; i < m_count; ++i) {
        const Segment& line = m_segments[(m_latest + kKept - i) % kKept];
        // A line that reaches into the window must be flat at full level there.
        if (line.from != 1.0f && line.start + line.length - 1 > first)
            return false;
        if (line.to != 1.0f)
            return false;
        if (line.start <= first)
            return true;
    }
    return true;
}

}  // namespace tafelton
