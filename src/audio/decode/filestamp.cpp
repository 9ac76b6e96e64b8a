/*
 * Two ways to identify a file's current version: a stamp from its path alone, or a stamp and
 * leading bytes taken through one descriptor, so that both describe the same file even if the path
 * is replaced meanwhile. Both build the stamp in stampFrom(), which keeps their results
 * comparable.
 */
#include "audio/decode/filestamp.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tafelton {

namespace {

FileStamp stampFrom(const struct stat& st)
{
    return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::int64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                     static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

}  // namespace

std::optional<FileStamp> stampOf(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return stampFrom(st);
}

bool FileStart::operator==(const FileStart& other) const
{
    // Bytes past size may be left from an earlier read, so only the filled part is compared.
    return size == other.size && std::equal(bytes.begin(), bytes.begin() + size, other.bytes.begin());
}

std::optional<FileStamp> sampleFile(const std::string& path, FileStart& start)
{
    start.size = 0;
    if (path.empty())
        return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<FileStamp> stamp;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        ssize_t n;
        do {
            n = ::pread(fd, start.bytes.data(), start.bytes.size(), 0);
        } while (n < 0 && errno == EINTR);
        if (n >= 0) {
            // A 100-byte file gives size 100; an empty one gives 0 and still gets its stamp.
            start.size = static_cast<std::size_t>(n);
            stamp = stampFrom(st);
        }
    }
    ::close(fd);
    return stamp;
}

}  // namespace tafelton
