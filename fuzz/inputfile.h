#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tafelton::fuzz {

// The fuzzer's input as a file that the readers open by name, as they open a
// user's file, without a trip to the disk: a memory file reached through
// /proc/self/fd. One per target, rewritten for every input.
class InputFile {
public:
    InputFile();
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    void set(const std::uint8_t* data, std::size_t size);
    const QString& path() const { return m_path; }
    std::string nativePath() const { return m_path.toStdString(); }

private:
    int m_fd = -1;
    QString m_path;
};

// A folder on a memory file system where one exists (else the usual temporary
// folder), for targets that must write or need real folder structure. Made
// once per process, removed at exit.
QString scratchFolder();

}  // namespace tafelton::fuzz
