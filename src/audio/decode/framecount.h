#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace tafelton {

// The frames one pass of the file yields at outRate, counted by reading its
// packets without decoding them; for FLAC, whose header states the count,
// by checking that count against the last frames that decode. A long file's
// length is known long before it could be decoded. -1 when the file cannot
// be read or cancel was set.
std::int64_t countFrames(const std::string& path, int outRate, const std::atomic<bool>* cancel = nullptr);

// How many frames the resampler turns srcFrames at srcRate into at outRate
// over a whole pass.
std::int64_t mapFrames(std::int64_t srcFrames, int srcRate, int outRate);

}  // namespace tafelton
