/*
 * Locates, reads and writes test files, polls for a condition and makes throwaway folders.
 * Failures come back as a value to check (a marker string, false or an empty folder path), while a
 * failed write fails the running test.
 */
#include "audiosupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

namespace tafelton::test {

std::string fixturePath(const std::string& name)
{
    const char* folder = std::getenv("TAFELTON_FIXTURES");
    return std::string(folder ? folder : "fixtures") + "/" + name;
}

bool pollUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout,
               const std::function<void()>& betweenPolls)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the deadline, so even a timeout of 0 gives it one chance.
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        if (betweenPolls)
            betweenPolls();
        std::this_thread::yield();
    }
    return true;
}

std::string readFile(const std::string& path)
{
    const std::string missing = "<missing>";
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return missing;  // opens on Linux, but holds no bytes to read
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        return missing;
    std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return file.bad() ? missing : bytes;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(file.is_open()) << path;
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the check below also catches an error that shows
    // only then.
    file.close();
    ASSERT_FALSE(file.fail()) << path << ": not all " << bytes.size() << " bytes written";
}

TemporaryFolder::TemporaryFolder()
{
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        return;
    // mkdtemp overwrites the six X in place, so it needs a writable string, which then holds the
    // real name.
    std::string pattern = (base / "tafelton-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
        m_path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    // An empty path means no folder was made, so there is nothing to remove.
    if (!m_path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
}

}  // namespace tafelton::test
