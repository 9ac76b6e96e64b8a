#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "audio/decode/filestamp.h"
#include "audio/decode/streamfeed.h"

namespace tafelton {

// How much of a prepared file is kept decoded. A press plays it at once
// while a stream opens the file and catches up behind it. The longest
// queue an output rewrites on a start (a second, the Safe preset through a
// sound server) takes up to that much of it at once; the rest leaves the
// stream half a second to open and decode, a hundred times what that takes
// on a quiet machine and several times the worst seen with every core
// busy. Thirty slots hold 16 MB at 44.1 kHz.
inline constexpr int kHeadMs = 1500;

// A clip up to this long (jingles, beds, effects) is decoded whole when it
// is prepared, so that a press plays it from memory with no decoder behind
// it that a busy machine could starve.
inline constexpr int kWholeClipMs = 60000;
// The most that whole clips take together: about six minutes of audio at
// 44.1 kHz. A clip that would go over it is prepared with a head only.
inline constexpr std::size_t kWholeClipBudgetBytes = std::size_t{128} << 20;

// A file made ready to start at once: measured, its head (or the whole
// clip) decoded.
struct PreparedFile {
    std::string path;
    FileStamp stamp;          // the file as it was measured and decoded
    FileStart start;          // and its first bytes then
    std::int64_t length = 0;  // frames per pass at the mix rate
    // The first min(length, kHeadMs) frames of a pass, exactly as a
    // decoder opened on the file puts them out (silence where it yields
    // fewer than the length says).
    std::shared_ptr<const DecodedHead> head;

    // Every frame of a pass is in the head: the clip plays without a decoder.
    bool whole() const { return head && static_cast<std::int64_t>(head->size()) >= length; }
};

}  // namespace tafelton
