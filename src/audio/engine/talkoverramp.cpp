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

// A new target starts a new line from the gain of the frame before it.
void TalkOverRamp::follow()
{
    const float wanted = m_wantedGain.load(std::memory_order_acquire);
    if (wanted == latest().to)
        return;
    const float from = latest().at(m_next - 1);
    const auto length = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(m_wantedRampMs.load(std::memory_order_relaxed)) * m_rate / 1000);
    m_latest = (m_latest + 1) % kKept;
    m_segments[m_latest] = Segment{m_next, from, wanted, length};
    m_count = std::min(m_count + 1, kKept);
}

void TalkOverRamp::apply(float* out, std::size_t n)
{
    follow();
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
