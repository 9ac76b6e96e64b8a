#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "audio/decode/filemeasurement.h"
#include "audio/decode/filestamp.h"
#include "audio/decode/measurementstore.h"

namespace tafelton {

class AudioDecoder;

// What was measured of every file so far (FileMeasurement: the pass length,
// and the loudness once known), so that a file is counted once however
// often it is assigned or loaded: an hour of VBR MP3 takes half a second to
// count. An entry holds while the file keeps its size and modification
// time. In memory, the oldest entries making room when it is full, and in
// a store that lasts between starts when one is set. Any thread but the
// audio callback.
class LengthCache {
public:
    explicit LengthCache(std::size_t capacity = 4096);

    // The store that keeps measurements between starts, or none (nullptr).
    // Waits until no call into the store set before is under way, so that
    // it can go once this returns.
    void setStore(MeasurementStore* store);
    // Files counted (not found in memory nor in the store) since it was made.
    std::uint64_t counted() const { return m_counted.load(std::memory_order_relaxed); }

    // What is known of the file, when it was measured at this stamp: from
    // memory, else from the store (which may read the disk).
    std::optional<FileMeasurement> find(const std::string& path, const FileStamp& stamp);
    // The same from memory only: never touches the store, so that a press
    // (its loudness gain) never waits for the disk.
    std::optional<FileMeasurement> findRemembered(const std::string& path, const FileStamp& stamp);
    void store(const std::string& path, const FileStamp& stamp, const FileMeasurement& measurement);
    // The length in frames found at this stamp, else measurePass() of the
    // decoder that has just opened the file, kept when it is above 0.
    std::int64_t measure(const AudioDecoder& decoder, const std::string& path, const FileStamp& stamp, int rate,
                         const std::atomic<bool>* cancel = nullptr);

private:
    // Into memory only.
    void remember(const std::string& path, const FileStamp& stamp, const FileMeasurement& measurement);

    struct Entry {
        FileStamp stamp;
        FileMeasurement measurement;
        std::uint64_t used = 0;
    };

    const std::size_t m_capacity;
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;  // guarded by m_mutex
    std::uint64_t m_clock = 0;                         // guarded by m_mutex
    std::shared_mutex m_storeMutex;                    // held shared around each call into the store
    MeasurementStore* m_store = nullptr;               // guarded by m_storeMutex
    std::atomic<std::uint64_t> m_counted{0};
};

// Measures one pass of a file that decoder has just opened at rate: the
// length the container states exactly, else a count of its packets. -1
// when the count failed or cancel was set. The caller's thread.
std::int64_t measurePass(const AudioDecoder& decoder, const std::string& path, int rate,
                         const std::atomic<bool>* cancel = nullptr);

}  // namespace tafelton
