/*
 * Looks a file up in memory, then in the store if one is set, and counts it only when neither
 * holds it at the wanted rate. measure() drives that path: find(), then measurePass(), then
 * store(), which writes to memory and on to the store. The two mutexes are never held together, so
 * a slow disk access under m_storeMutex does not hold up findRemembered().
 */
#include "audio/decode/lengthcache.h"

#include <algorithm>

#include "audio/decode/audiodecoder.h"
#include "audio/decode/framecount.h"

namespace tafelton {

LengthCache::LengthCache(std::size_t capacity) : m_capacity(std::max<std::size_t>(capacity, 1)) {}

void LengthCache::setStore(MeasurementStore* store)
{
    std::unique_lock lock(m_storeMutex);
    m_store = store;
}

std::optional<FileMeasurement> LengthCache::findRemembered(const std::string& path, const FileStamp& stamp)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(path);
    // All five stamp fields must match. A stale entry stays until remember() replaces or evicts
    // it.
    if (it == m_entries.end() || it->second.stamp != stamp)
        return std::nullopt;
    // A hit counts as use, so eviction takes the entry longest unused, not the first added.
    it->second.used = ++m_clock;
    return it->second.measurement;
}

std::optional<FileMeasurement> LengthCache::find(const std::string& path, const FileStamp& stamp)
{
    if (auto remembered = findRemembered(path, stamp))
        return remembered;
    std::optional<FileMeasurement> kept;
    {
        std::shared_lock lock(m_storeMutex);
        if (m_store)
            kept = m_store->load(path, stamp);
    }
    if (kept)
        remember(path, stamp, *kept);
    return kept;
}

void LengthCache::store(const std::string& path, const FileStamp& stamp, const FileMeasurement& measurement)
{
    remember(path, stamp, measurement);
    std::shared_lock lock(m_storeMutex);
    if (m_store)
        m_store->save(path, stamp, measurement);
}

void LengthCache::remember(const std::string& path, const FileStamp& stamp, const FileMeasurement& measurement)
{
    std::lock_guard lock(m_mutex);
    // A path already held is replaced in place and pushes nothing out. At capacity 2, with used
    // values 5 and 3, a third path evicts the 3.
    if (m_entries.size() >= m_capacity && !m_entries.count(path)) {
        const auto oldest = std::min_element(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
            return a.second.used < b.second.used;
        });
        m_entries.erase(oldest);
    }
    m_entries[path] = Entry{stamp, measurement, ++m_clock};
}

std::int64_t LengthCache::measure(const AudioDecoder& decoder, const std::string& path, const FileStamp& stamp,
                                  int rate, const std::atomic<bool>* cancel)
{
    const auto known = find(path, stamp);
    if (known && known->rate == rate)
        return known->frames;
    m_counted.fetch_add(1, std::memory_order_relaxed);
    const std::int64_t frames = measurePass(decoder, path, rate, cancel);
    // Neither -1 nor 0 is kept, so a failed or cancelled count is tried again at the next call.
    if (frames > 0) {
        // Counted again at another rate: the loudness measured before is
        // still the file's, and stays with it.
        FileMeasurement measured = known.value_or(FileMeasurement{});
        measured.frames = frames;
        measured.rate = rate;
        store(path, stamp, measured);
    }
    return frames;
}

std::int64_t measurePass(const AudioDecoder& decoder, const std::string& path, int rate,
                         const std::atomic<bool>* cancel)
{
    if (decoder.exactLength() >= 0)
        return decoder.exactLength();
    return countFrames(path, rate, cancel);
}

}  // namespace tafelton
