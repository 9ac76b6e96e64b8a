/*
 * Waits on conditions while Qt events run, and reads and writes files for tests. Language fixtures
 * are built as line lists that one helper writes under the program folder's lang directory. Raw
 * bytes take another path, through std::string file helpers, with names in the locale's file
 * encoding.
 */
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace tafelton::test {

bool waitUntil(const std::function<bool()>& cond, std::chrono::milliseconds timeout)
{
    // The 5 ms cap stops a steady stream of events from holding up the next check of cond.
    return pollUntil(cond, timeout, [] {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    });
}

QByteArray fileBytes(const QString& path)
{
    return QByteArray::fromStdString(readFile(QFile::encodeName(path).toStdString()));
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    writeFile(QFile::encodeName(path).toStdString(), bytes.toStdString());
}

namespace {
void writeLines(const QString& path, const QStringList& lines)
{
    // Opening a file does not create its parent folders, so a fresh program folder needs this
    // first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    // The last line gets its CRLF too.
    for (const QString& line : lines)
        file.write(line.toUtf8() + "\r\n");
}
}  // namespace

void writeCatalogue(const QString& programFolder, const std::vector<std::pair<QString, QString>>& entries)
{
    QStringList lines;
    // Each entry takes two lines: "English", then "en".
    for (const auto& [caption, id] : entries)
        lines << caption << id;
    writeLines(programFolder + QStringLiteral("/lang/lang.ini"), lines);
}

void writeLanguage(const QString& programFolder, const QString& id, const std::map<int, QString>& lines, int lineCount)
{
    // Lines given beyond the count are written too.
    if (!lines.empty())
        lineCount = std::max(lineCount, lines.rbegin()->first);
    QStringList text;
    // Numbering starts at 1. With a count of 57 and a line given as 60, 60 lines are written, 58
    // and 59 as filler.
    for (int n = 1; n <= lineCount; ++n) {
        const auto given = lines.find(n);
        text << (given != lines.end() ? given->second : n == 50 ? QString() : QStringLiteral("%1 %2").arg(id).arg(n));
    }
    writeLines(programFolder + QStringLiteral("/lang/") + id + QStringLiteral(".lang"), text);
}

void writeEnglishOnly(const QString& programFolder, const std::map<int, QString>& lines)
{
    // Replaces an earlier catalogue, but other .lang files stay in the folder.
    writeCatalogue(programFolder, {{QStringLiteral("English"), QStringLiteral("en")}});
    writeLanguage(programFolder, QStringLiteral("en"), lines);
}

}  // namespace tafelton::test
