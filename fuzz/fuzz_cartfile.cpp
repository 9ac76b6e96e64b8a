// The cart reader on any bytes, and a property: what it read, written and
// read again, is the same wall, and writes the same bytes.

#include "inputfile.h"
#include "models/base/errors.h"
#include "models/documents/cartfile.h"

#include <QFile>

#include <cstdlib>
#include <iostream>

using namespace tafelton;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

[[noreturn]] void broken(const char* what, int slot = 0)
{
    std::cerr << "round trip broken: " << what << " (slot " << slot << ")" << std::endl;
    std::abort();
}

// Reads a cart file as Open does into an empty wall; a malformed number
// ends the read with the records before it kept, which are then written
// like any others.
SlotTable readInto(const QString& path, bool mayFail)
{
    SlotTable table;
    try {
        readCartFile(path, [&table](int slot, const SlotRecord& item) { table[slot] = item; });
    } catch (const Error& e) {
        if (!mayFail) {
            std::cerr << e.message().toStdString() << std::endl;
            broken("read-back threw");
        }
    }
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::InputFile input;
    static const QString first = fuzz::scratchFolder() + QStringLiteral("/first.cart");
    static const QString second = fuzz::scratchFolder() + QStringLiteral("/second.cart");
    input.set(data, size);

    const SlotTable read = readInto(input.path(), true);
    // A wall the reader made is always writable and reads back unchanged.
    try {
        writeCartFile(first, read);
    } catch (const Error& e) {
        std::cerr << e.message().toStdString() << std::endl;
        broken("write threw");
    }
    const SlotTable again = readInto(first, false);
    for (int n = 1; n <= kSlotCount; ++n) {
        const SlotRecord& a = read[n];
        const SlotRecord& b = again[n];
        if (a.isAssigned() != b.isAssigned())
            broken("assignment", n);
        if (a.isAssigned()
            && (a.title != b.title || a.filePath != b.filePath || a.lengthMs != b.lengthMs || a.loops() != b.loops()))
            broken("fields", n);
    }
    writeCartFile(second, again);
    if (contents(first) != contents(second))
        broken("bytes");
    return 0;
}
