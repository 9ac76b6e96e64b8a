#pragma once

#include <QByteArray>
#include <QString>

namespace tafelton {

// Why a file named from outside was not read.
enum class FileRefusal {
    None,
    Missing,   // nothing of that name
    NotAFile,  // a folder, a pipe, a device, a socket
    TooLarge,  // more bytes than the reader takes
};

struct RegularFileBytes {
    FileRefusal refusal = FileRefusal::None;
    QByteArray bytes;  // the whole file when refusal is None
};

// Reads a regular file whole, and nothing else: a FIFO, a device or a folder
// is refused without waiting on it or reading from it, and a file of more
// than maxBytes without reading it (also one that grows past maxBytes while
// it is read). The check is made on the opened file, so a path swapped for a
// pipe after a look at it is refused too.
//
// Throws tafelton::Error naming the file and the system's reason when it
// exists but cannot be opened or read ("Permission denied"). Any thread.
RegularFileBytes readRegularFile(const QString& path, qint64 maxBytes);

// What readRegularFile would refuse the file for, from a look at it alone
// (nothing is opened): to ask a question only about a file that can be read.
// A file that exists but cannot be looked at is left to the read to report.
FileRefusal regularFileRefusal(const QString& path, qint64 maxBytes);

}  // namespace tafelton
