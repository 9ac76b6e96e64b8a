#pragma once

// What the audio library's tests share. No Qt here: these tests must build
// and link with the audio library alone.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace tafelton::test {

// A file made by the fixture script (folder from TAFELTON_FIXTURES).
std::string fixturePath(const std::string& name);

// Polls cond until it holds or timeout passes, calling betweenPolls (when
// given) after each miss; there is no event loop to run here.
bool pollUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000),
               const std::function<void()>& betweenPolls = {});

// A file's bytes, or "<missing>" when it cannot be read.
std::string readFile(const std::string& path);
// Writes the bytes as a file's whole content; the test fails when it cannot.
void writeFile(const std::string& path, const std::string& bytes);

// A new, empty folder below the system's temporary folder, removed with all
// it holds when this goes.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();

    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // False when the folder could not be made.
    bool isValid() const { return !m_path.empty(); }
    const std::filesystem::path& path() const { return m_path; }
    std::string filePath(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

}  // namespace tafelton::test
