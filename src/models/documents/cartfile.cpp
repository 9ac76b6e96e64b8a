/*
 * Turns a slot table into the text of a cart file and such text back into slot records. Writing
 * checks the whole table, builds all the bytes in memory and then hands them over for one atomic
 * replacement. Reading takes the file in whole, then parses it record by record and passes each
 * one to the caller's function.
 */
#include "models/documents/cartfile.h"

#include "models/base/errors.h"
#include "models/files/atomicfile.h"
#include "models/files/textreader.h"

namespace tafelton {

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

void checkWritable(const QString& path, const SlotTable& table)
{
    for (int n = 1; n <= kSlotCount; ++n) {
        const SlotRecord& item = table[n];
        // The same test as in cartBytes, so exactly the slots that get written are checked.
        if (item.assigned != 1)
            continue;
        const char* field = !survivesTextReader(item.title) ? "title"
            : !survivesTextReader(item.filePath)            ? "file path"
                                                            : nullptr;
        if (field)
            throw Error(QStringLiteral("Cannot write %1: the %2 of slot %3 holds a line break or a Ctrl-Z")
                            .arg(path, QLatin1String(field))
                            .arg(n));
    }
}

QByteArray cartBytes(const SlotTable& table)
{
    QByteArray bytes;
    for (int n = 1; n <= kSlotCount; ++n) {
        const SlotRecord& item = table[n];
        if (item.assigned != 1)
            continue;
        bytes += QByteArray::number(n) + kLineEnd;
        bytes += item.title.toUtf8() + kLineEnd;
        bytes += item.filePath.toUtf8() + kLineEnd;
        bytes += QByteArray::number(item.lengthMs) + kLineEnd;
        bytes += QByteArray(item.loops() ? "0" : "1") + kLineEnd;
    }
    return bytes;
}

}  // namespace

void writeCartFile(const QString& path, const SlotTable& table)
{
    // Must come first: a refused table throws before the file at path is touched.
    checkWritable(path, table);
    writeFileAtomically(path, cartBytes(table));
}

RegularFileBytes readCartFileBytes(const QString& path)
{
    return readRegularFile(path, kMaxCartFileBytes);
}

void readCartFile(const QString& path, const ApplyCartRecord& apply)
{
    // A refusal becomes an Error here, before apply has been called.
    const RegularFileBytes cart = readCartFileBytes(path);
    switch (cart.refusal) {
    case FileRefusal::None: break;
    case FileRefusal::Missing: throw Error(QStringLiteral("Cannot open %1: No such file or directory").arg(path));
    case FileRefusal::NotAFile: throw Error(QStringLiteral("Cannot open %1: not a regular file").arg(path));
    case FileRefusal::TooLarge: throw Error(QStringLiteral("Cannot open %1: larger than any cart").arg(path));
    }
    readCartRecords(path, cart.bytes, apply);
}

void readCartRecords(const QString& path, const QByteArray& bytes, const ApplyCartRecord& apply)
{
    TextReader reader(path, bytes);
    while (!reader.atEnd()) {
        SlotRecord item;
        const std::int32_t slot = reader.readInteger(QStringLiteral("slot number"));
        item.title = reader.readText();
        item.filePath = reader.readText();
        item.lengthMs = reader.readInteger(QStringLiteral("length"));
        // All five fields are read before the slot is judged, so a skipped record leaves the
        // reader at the next slot number.
        const std::int32_t loopCode = reader.readInteger(QStringLiteral("loop code"));
        // Also what a blank line or trailing blanks after the last record read as.
        if (!SlotTable::isValidSlot(slot))
            continue;
        // Any code but 0 means no loop.
        item.loop = loopCode == 0 ? -1 : 0;
        item.assigned = 1;
        apply(slot, item);
    }
}

}  // namespace tafelton
