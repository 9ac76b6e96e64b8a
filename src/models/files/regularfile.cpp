/*
 * Reads a file in one go, or says why it will not, using system calls directly so that the open
 * can be non-blocking. readRegularFile() opens first and then judges the descriptor by type and
 * size, while regularFileRefusal() applies the same tests to the path alone. Refusals are returned
 * as values; other system errors are thrown by fail(), except that regularFileRefusal() answers
 * None for them.
 */
#include "models/files/regularfile.h"

#include "models/base/errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tafelton {

namespace {

[[noreturn]] void fail(const char* what, const QString& path, int error)
{
    throw Error(
        QStringLiteral("%1 %2: %3").arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(error))));
}

// Closes the descriptor on every way out of readRegularFile(), the early returns and the throws
// included. Copying is deleted because two owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

RegularFileBytes readRegularFile(const QString& path, qint64 maxBytes)
{
    const QByteArray native = path.toLocal8Bit();
    // Non-blocking: opening a FIFO for reading would otherwise wait for a
    // writer for ever.
    const Descriptor fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        // Kept before stat() runs, which may overwrite errno.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return {FileRefusal::Missing, {}};
        struct stat st {};
        // A socket, or a device without its driver, cannot be opened at all.
        if (::stat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode))
            return {FileRefusal::NotAFile, {}};
        fail("Cannot open", path, error);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        fail("Cannot open", path, errno);
    if (!S_ISREG(st.st_mode))
        return {FileRefusal::NotAFile, {}};
    // Checked before the buffer is allocated, so its size is bounded by maxBytes + 1.
    if (st.st_size > maxBytes)
        return {FileRefusal::TooLarge, {}};

    // One byte more than allowed is asked for, to notice a file that grew.
    QByteArray bytes(static_cast<qsizetype>(st.st_size) + 1, Qt::Uninitialized);
    qsizetype done = 0;
    for (;;) {
        // A full buffer means the file may have more than fstat() reported. With maxBytes 100 and
        // a size of 60 the buffer starts at 61, then grows to min(122, 101) = 101; filling that
        // too proves more than 100 bytes, hence TooLarge.
        if (done == bytes.size()) {
            if (done > maxBytes)
                return {FileRefusal::TooLarge, {}};
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, maxBytes + 1));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("Cannot read", path, errno);
        }
        if (n == 0)
            break;
        done += n;
    }
    // Drops the uninitialised tail, which also covers a file that shrank after fstat().
    bytes.truncate(done);
    return {FileRefusal::None, bytes};
}

FileRefusal regularFileRefusal(const QString& path, qint64 maxBytes)
{
    struct stat st {};
    if (::stat(path.toLocal8Bit().constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileRefusal::Missing : FileRefusal::None;
    if (!S_ISREG(st.st_mode))
        return FileRefusal::NotAFile;
    return st.st_size > maxBytes ? FileRefusal::TooLarge : FileRefusal::None;
}

}  // namespace tafelton
