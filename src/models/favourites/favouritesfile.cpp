/*
 * Converts between the list of favourites and its two-lines-per-entry text form. Writing first
 * checks each field, then builds all the bytes in memory and hands them over in one piece, so a
 * refused list never reaches the file.
 */
#include "models/favourites/favouritesfile.h"

#include "models/base/errors.h"
#include "models/files/atomicfile.h"
#include "models/files/textreader.h"

namespace tafelton {

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// Stops at the first bad entry and tests its name before its path. The number in the message
// counts from 1, so index 0 is reported as favourite 1.
void checkWritable(const QString& path, const std::vector<Favourite>& list)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        const char* field = !survivesTextReader(list[i].name) ? "name"
            : !survivesTextReader(list[i].filePath)           ? "cart file"
                                                              : nullptr;
        if (field)
            throw Error(QStringLiteral("Cannot write %1: the %2 of favourite %3 holds a line break or a Ctrl-Z")
                            .arg(path, QLatin1String(field))
                            .arg(i + 1));
    }
}

}  // namespace

std::vector<Favourite> readFavouritesFile(const QString& path)
{
    TextReader reader(path);
    std::vector<Favourite> list;
    while (!reader.atEnd()) {
        Favourite entry;
        // The order of these two reads is the format: nothing in the file marks which line is a
        // name.
        entry.name = reader.readText();
        entry.filePath = reader.readText();
        list.push_back(entry);
    }
    return list;
}

// A name "A" with path "/x" gives seven bytes: A, CR LF, /x, CR LF.
QByteArray favouritesBytes(const std::vector<Favourite>& list)
{
    QByteArray bytes;
    for (const Favourite& entry : list)
        bytes += entry.name.toUtf8() + kLineEnd + entry.filePath.toUtf8() + kLineEnd;
    return bytes;
}

void writeFavouritesFile(const QString& path, const std::vector<Favourite>& list)
{
    checkWritable(path, list);
    writeFileAtomically(path, favouritesBytes(list));
}

}  // namespace tafelton
