// The audio decoder on any bytes: open, a few blocks, the length checks the
// engine relies on, close.

#include "audio/decode/audiodecoder.h"
#include "audio/decode/framecount.h"
#include "inputfile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace tafelton;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::InputFile input;
    input.set(data, size);
    const std::string path = input.nativePath();
    constexpr int kRate = 44100;

    AudioDecoder decoder;
    if (decoder.open(path, kRate)) {
        const StereoFrame* frames = nullptr;
        for (int block = 0; block < 16; ++block) {
            const std::size_t n = decoder.decode(&frames);
            if (n == 0)
                break;
            // Every frame handed out is read, so that a short buffer shows,
            // and none may carry a value the mixer cannot add up.
            for (std::size_t i = 0; i < n; ++i) {
                if (!std::isfinite(frames[i].left) || !std::isfinite(frames[i].right)) {
                    std::fprintf(stderr, "frame %zu of block %d is not a finite number\n", i, block);
                    std::abort();
                }
            }
        }
    }
    countFrames(path, kRate);
    return 0;
}
