#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tafelton {

// What tells one version of a file from the next without reading it: its
// size and its modification time to the nanosecond. A file rewritten in
// place almost always changes one of them.
struct FileStamp {
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The file's stamp as it is now; empty when there is no such file (or it
// cannot be looked at). Any thread; one stat call.
std::optional<FileStamp> stampOf(const std::string& path);

}  // namespace tafelton
