#pragma once

#include <optional>
#include <string>

#include "audio/decode/filemeasurement.h"
#include "audio/decode/filestamp.h"

namespace tafelton {

// Keeps what was measured of files between starts, so that a second start
// with the same carts counts nothing. The audio library only declares it;
// the program's database implements it. Calls may read or write the disk:
// decoder threads and the GUI thread, never the audio callback. Any such
// thread, at the same time.
class MeasurementStore {
public:
    virtual ~MeasurementStore() = default;
    // What was kept for this version of the file (the same path, size and
    // modification time), if anything.
    virtual std::optional<FileMeasurement> load(const std::string& path, const FileStamp& stamp) = 0;
    virtual void save(const std::string& path, const FileStamp& stamp, const FileMeasurement& measurement) = 0;
};

}  // namespace tafelton
