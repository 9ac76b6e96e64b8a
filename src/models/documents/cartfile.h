#pragma once

#include "models/files/regularfile.h"
#include "wall/slottable.h"

#include <QString>
#include <functional>

namespace tafelton {

// The cart file: for each slot whose Assigned is 1, in ascending order, five
// lines: slot number, title, file path, length in ms, loop code ("0" when the
// slot loops, "1" when it does not). No header, no count, no end marker.
// Texts are written as UTF-8 and read by the rule of every text file here
// (UTF-8 where valid, else Windows-1252), so carts made on Windows keep
// their titles.

// What writeCart writes, through writeFileAtomically: the file is replaced as
// a whole or not at all (but see there for a read-only folder); on any
// failure tafelton::Error is thrown, naming the file and the reason. A title
// or path holding a CR, an LF or a Ctrl-Z cannot be read back as it was, so
// it is refused the same way.
void writeCartFile(const QString& path, const SlotTable& table);

// What readCart reads. Each complete record is handed to apply, in file
// order, as an assigned slot (Assigned 1); what the caller does with it is
// its own business (readCart puts it on the wall). Records naming a slot
// outside 1..30 are read and skipped. A malformed number or a file that
// cannot be read throws tafelton::Error: records before it have been
// applied, the one in progress is not. A record cut short by the end of the
// file is applied with empty texts and zero numbers for its missing fields.
using ApplyCartRecord = std::function<void(int slot, const SlotRecord& item)>;
void readCartFile(const QString& path, const ApplyCartRecord& apply);

// The most bytes a cart file may hold: far above any real cart (a few KB) and
// above the largest the program can write (30 titles of 32,767 characters,
// about 3 MB), yet read in a few milliseconds. A larger file is refused
// unread.
constexpr qint64 kMaxCartFileBytes = qint64{8} << 20;

// The whole cart file, read before anything is done with it: refused when it
// is not a regular file or holds more than kMaxCartFileBytes. Throws
// tafelton::Error as readRegularFile does.
RegularFileBytes readCartFileBytes(const QString& path);
// The records of a cart file's bytes (from readCartFileBytes), as
// readCartFile hands them over; path names the file in errors.
void readCartRecords(const QString& path, const QByteArray& bytes, const ApplyCartRecord& apply);

}  // namespace tafelton
