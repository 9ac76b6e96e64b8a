#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tafelton {

// What tells one version of a file from the next without reading it: which
// file it is (device and inode: a file put in its place by a rename is
// another), its size, and its modification and status-change times to the
// nanosecond. A user can set the modification time back, but not the
// status-change time, which any rewrite moves on.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The file's stamp as it is now; empty when there is no such file (or it
// cannot be looked at). Any thread; one stat call.
std::optional<FileStamp> stampOf(const std::string& path);

// How much of a file's start is kept to compare: its header and the first
// of its audio, where a file rewritten in place within one tick of the
// clock (so with the same times) differs from the old.
inline constexpr std::size_t kFileStartBytes = 4096;

// The first bytes of a file, as they were when it was stamped.
struct FileStart {
    std::array<unsigned char, kFileStartBytes> bytes{};
    std::size_t size = 0;
    bool operator==(const FileStart& other) const;
};

// The stamp and the first bytes of a regular file, both from one open that
// never waits (a FIFO or a device is no file here: empty). Any thread; no
// allocation.
std::optional<FileStamp> sampleFile(const std::string& path, FileStart& start);

}  // namespace tafelton
