#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <csignal>
#include <sys/resource.h>

#include "audiosupport.h"

namespace tafelton::test {

// Polls cond, running pending events of the current thread's Qt event loop
// (when there is one) between polls, until it holds or timeout passes.
bool waitUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// A file's bytes, or "<missing>" when it cannot be read.
QByteArray fileBytes(const QString& path);
// Writes the bytes as a file's whole content; the test fails when it cannot.
void writeBytes(const QString& path, const QByteArray& bytes);

// Writes programFolder/lang/lang.ini with the given (caption, id) pairs.
void writeCatalogue(const QString& programFolder, const std::vector<std::pair<QString, QString>>& entries);
// Writes programFolder/lang/<id>.lang with lineCount lines: line n reads
// "<id> <n>" unless given in lines; line 50 (the key map) is empty unless given.
// A line given beyond lineCount makes the file that long.
void writeLanguage(const QString& programFolder, const QString& id, const std::map<int, QString>& lines = {},
                   int lineCount = 57);
// A program folder with English only.
void writeEnglishOnly(const QString& programFolder, const std::map<int, QString>& lines = {});

// Keeps the files this process writes below a size while it lives, so that
// writing fails even where permissions do not stop root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int);
};

}  // namespace tafelton::test
