#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace tafelton {

// One favourite: a name for a cart file. Either may be empty, and neither
// need be unique.
struct Favourite {
    QString name;
    QString filePath;

    bool operator==(const Favourite&) const = default;
};

// The favourites file: for each favourite, in list order, two lines, the name
// and then the cart file's path, each ended by CR LF. No header and no count;
// an empty list is an empty file.

// Reads pairs of lines to the end of the file, by the shared text rules (a
// Ctrl-Z ends the file; each line as UTF-8, or Windows-1252 where it is not
// valid UTF-8). An odd last line gives an entry with an empty path; a blank
// line after the last pair gives one entry with both fields empty. Throws
// tafelton::Error naming the file when it cannot be opened or read.
std::vector<Favourite> readFavouritesFile(const QString& path);

// The bytes writeFavouritesFile puts into the file.
QByteArray favouritesBytes(const std::vector<Favourite>& list);

// Replaces the file as a whole or not at all: on any failure tafelton::Error
// is thrown, naming the file, and an existing file keeps its old content. A
// name or path holding a CR, an LF or a Ctrl-Z would shift every entry after
// it when read back, so such a list is refused the same way.
void writeFavouritesFile(const QString& path, const std::vector<Favourite>& list);

}  // namespace tafelton
