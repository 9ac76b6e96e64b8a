#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "audio/decode/filemeasurement.h"
#include "audio/decode/filestamp.h"

namespace tafelton {

class AudioDecoder;

// What was measured of every file so far (FileMeasurement: the pass length,
// and the loudness once known), so that a file is counted once however
// often it is assigned or loaded: an hour of VBR MP3 takes half a second to
// count. An entry holds while the file keeps its size and modification
// time. In memory only; the oldest entries make room when it is full. Any
// thread.
class LengthCache {
public:
    explicit LengthCache(std::size_t capacity = 4096);

    // What is known of the file, when it was measured at this stamp.
    std::optional<FileMeasurement> find(const std::string& path, const FileStamp& stamp);
    void store(const std::string& path, const FileStamp& stamp, const FileMeasurement& measurement);
    // The length in frames found at this stamp, else measurePass() of the
    // decoder that has just opened the file, kept when it is above 0.
    std::int64_t measure(const AudioDecoder& decoder, const std::string& path, const FileStamp& stamp, int rate,
                         const std::atomic<bool>* cancel = nullptr);

private:
    struct Entry {
        FileStamp stamp;
        FileMeasurement measurement;
        std::uint64_t used = 0;
    };

    const std::size_t m_capacity;
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;  // guarded by m_mutex
    std::uint64_t m_clock = 0;                         // guarded by m_mutex
};

// Measures one pass of a file that decoder has just opened at rate: the
// length the container states exactly, else a count of its packets. -1
// when the count failed or cancel was set. The caller's thread.
std::int64_t measurePass(const AudioDecoder& decoder, const std::string& path, int rate,
                         const std::atomic<bool>* cancel = nullptr);

}  // namespace tafelton
