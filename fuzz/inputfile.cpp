/*
 * Presents bytes in memory as a file that can be opened by path, and provides one scratch folder
 * per process. The path names the open descriptor, so it stays the same across calls to set and is
 * valid only while the InputFile lives. Failures abort the process.
 */
#include "inputfile.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

namespace tafelton::fuzz {

InputFile::InputFile() : m_fd(memfd_create("fuzz-input", 0))
{
    if (m_fd < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    m_path = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
}

InputFile::~InputFile()
{
    close(m_fd);
}

void InputFile::set(const std::uint8_t* data, std::size_t size)
{
    // Emptying the file first drops the tail of a longer earlier input: 10 bytes after 100 must
    // leave 10.
    if (ftruncate(m_fd, 0) != 0)
        std::abort();
    for (std::size_t done = 0; done < size;) {
        // pwrite may take only part of the data, so the loop continues from the count done.
        const ssize_t n = pwrite(m_fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0)
            std::abort();
        done += static_cast<std::size_t>(n);
    }
}

QString scratchFolder()
{
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        const QString shm = QStringLiteral("/dev/shm");
        auto made = QFileInfo(shm).isWritable()
            ? std::make_unique<QTemporaryDir>(shm + QStringLiteral("/tafelton-fuzz-XXXXXX"))
            : std::make_unique<QTemporaryDir>();
        if (!made->isValid())
            std::abort();
        return made;
    }();
    return dir->path();
}

}  // namespace tafelton::fuzz
