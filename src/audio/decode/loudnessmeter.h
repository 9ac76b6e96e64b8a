#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "audio/decode/audiodecoder.h"
#include "audio/decode/filemeasurement.h"

namespace tafelton {

// The loudness of a file after EBU R128 (integrated loudness, true peak),
// as a FileMeasurement carries it.
struct Loudness {
    LoudnessState state = LoudnessState::NotMeasured;
    std::optional<double> integratedLufs;
    std::optional<double> truePeakDbtp;
};

// Measures the stereo signal the mixer plays (a file as its decoder puts it
// out at the mix rate), fed in pieces of any size. Not thread-safe: one
// thread at a time, never the audio callback (it allocates).
class LoudnessMeter {
public:
    explicit LoudnessMeter(int rate);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    // False when the library could not take them (out of memory): the
    // figures are then not to be trusted.
    bool add(const StereoFrame* frames, std::size_t count);
    // What was fed so far: Measured, or Silent when nothing was above the
    // absolute gate; Failed when the library refused a step.
    Loudness result() const;

private:
    struct State;  // the library's, which its header does not let us name here
    std::unique_ptr<State> m_state;
    bool m_failed = false;
};

// The loudness of one pass of the file as it plays, decoded at rate (a
// decoding that stops early measures what plays: the frames up to there);
// Failed when it cannot be opened; nullopt when cancel was set. The
// caller's thread; takes about as long as decoding the file.
std::optional<Loudness> measureFileLoudness(const std::string& path, int rate,
                                            const std::atomic<bool>* cancel = nullptr);

// The same for frames decoded already (a clip decoded whole).
Loudness measureLoudness(const StereoFrame* frames, std::size_t count, int rate);

}  // namespace tafelton
