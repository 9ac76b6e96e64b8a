/*
 * An output without a thread or device that only reports its kind.
 */
#include "audio/output/drivenoutput.h"

namespace tafelton {

namespace {

class DrivenOutput final : public AudioOutput {
public:
    // Holds no render function, so no call can follow.
    void stop() override {}
    AudioOutputKind kind() const override { return AudioOutputKind::Driven; }
};

}  // namespace

std::unique_ptr<AudioOutput> openDrivenOutput()
{
    return std::make_unique<DrivenOutput>();
}

}  // namespace tafelton
