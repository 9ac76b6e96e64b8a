/*
 * Feeds stereo frames to libebur128 and turns what it gathered into a Loudness. Both free
 * functions build a LoudnessMeter, add() frames to it and take result(): one decodes piece by
 * piece, the other passes a finished buffer in one call. A refusal in the constructor or in add()
 * sets m_failed for good, after which add() takes nothing more and result() reports Failed.
 */
#include "audio/decode/loudnessmeter.h"

#include <algorithm>
#include <cmath>

#include <ebur128.h>

namespace tafelton {

namespace {
// Fed to the library in pieces of this many frames at most: its filter
// state stays in cache, and a cancel is seen within a few milliseconds.
constexpr std::size_t kPieceFrames = 8192;
}  // namespace

struct LoudnessMeter::State {
    ebur128_state* meter = nullptr;
    // A rate below 1 is raised to 1 before the cast to unsigned, which would turn -1 into a huge
    // number. The two mode flags are what result() needs for its two queries.
    explicit State(int rate)
        : meter(ebur128_init(2, static_cast<unsigned long>(std::max(rate, 1)), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK))
    {}
    ~State()
    {
        if (meter)
            ebur128_destroy(&meter);
    }
    // A copy would hold the same meter and destroy it twice.
    State(const State&) = delete;
    State& operator=(const State&) = delete;
};

LoudnessMeter::LoudnessMeter(int rate) : m_state(std::make_unique<State>(rate))
{
    m_failed = m_state->meter == nullptr;
}

// Defined here because unique_ptr can only delete State where the type is complete.
LoudnessMeter::~LoudnessMeter() = default;

bool LoudnessMeter::add(const StereoFrame* frames, std::size_t count)
{
    if (m_failed)
        return false;
    static_assert(sizeof(StereoFrame) == 2 * sizeof(float), "frames are handed over as interleaved floats");
    for (std::size_t done = 0; done < count;) {
        // 20000 frames go in as 8192, 8192 and 3616.
        const std::size_t n = std::min(kPieceFrames, count - done);
        // NOLINTNEXTLINE: a StereoFrame is two floats, left then right.
        const auto* samples = reinterpret_cast<const float*>(frames + done);
        if (ebur128_add_frames_float(m_state->meter, samples, n) != EBUR128_SUCCESS) {
            m_failed = true;
            return false;
        }
        done += n;
    }
    return true;
}

Loudness LoudnessMeter::result() const
{
    Loudness loudness;
    if (m_failed) {
        loudness.state = LoudnessState::Failed;
        return loudness;
    }
    double peak = 0.0;
    for (unsigned int channel = 0; channel < 2; ++channel) {
        double channelPeak = 0.0;
        if (ebur128_true_peak(m_state->meter, channel, &channelPeak) != EBUR128_SUCCESS) {
            loudness.state = LoudnessState::Failed;
            return loudness;
        }
        peak = std::max(peak, channelPeak);
    }
    // The logarithm of 0 is -infinity, so an all-zero signal leaves the peak empty. A peak of 0.5
    // gives about -6.02 dBTP.
    if (peak > 0.0)
        loudness.truePeakDbtp = 20.0 * std::log10(peak);
    double integrated = 0.0;
    if (ebur128_loudness_global(m_state->meter, &integrated) != EBUR128_SUCCESS) {
        loudness.state = LoudnessState::Failed;
        // The peak was already filled in above; a Failed result carries no figures.
        loudness.truePeakDbtp.reset();
        return loudness;
    }
    // Every block below the absolute gate (-70 LUFS) reads as -infinity.
    if (!std::isfinite(integrated)) {
        loudness.state = LoudnessState::Silent;
        return loudness;
    }
    loudness.state = LoudnessState::Measured;
    loudness.integratedLufs = integrated;
    return loudness;
}

std::optional<Loudness> measureFileLoudness(const std::string& path, int rate, const std::atomic<bool>* cancel)
{
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    AudioDecoder decoder;
    LoudnessMeter meter(rate);
    if (!decoder.open(path, rate))
        return Loudness{LoudnessState::Failed, std::nullopt, std::nullopt};
    for (;;) {
        if (cancelled())
            return std::nullopt;
        const StereoFrame* out = nullptr;
        const std::size_t n = decoder.decode(&out);
        if (n == 0 || !meter.add(out, n))
            break;
    }
    return meter.result();
}

Loudness measureLoudness(const StereoFrame* frames, std::size_t count, int rate)
{
    LoudnessMeter meter(rate);
    // The return value can be ignored: a refusal is remembered and comes out of result() as
    // Failed.
    meter.add(frames, count);
    return meter.result();
}

}  // namespace tafelton
