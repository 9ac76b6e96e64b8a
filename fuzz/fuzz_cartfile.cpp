// The cart reader on any bytes, and a property: what it read, written and
// read again, is the same wall, and writes the same bytes.

#include "app/errors.h"
#include "cartwall/cartwall.h"
#include "documents/cartfile.h"
#include "inputfile.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::InputFile input;
    // One wall for the whole run: its engine has threads that need not be
    // started for every input.
    static CartWall wall(AudioOutputKind::Driven);
    static const QString first = fuzz::scratchFolder() + QStringLiteral("/first.cart");
    static const QString second = fuzz::scratchFolder() + QStringLiteral("/second.cart");
    input.set(data, size);

    wall.ResetCart();
    try {
        readCartFile(input.path(), wall);
    } catch (const Error&) {
        // The records before the fault stay applied and are written below.
    }
    const SlotTable read = wall.items();

    // A wall the reader made is always writable and reads back unchanged.
    try {
        writeCartFile(first, read);
        wall.ResetCart();
        readCartFile(first, wall);
    } catch (const Error& e) {
        std::cerr << e.message().toStdString() << std::endl;
        broken("write or read-back threw");
    }
    for (int n = 1; n <= kSlotCount; ++n) {
        const TSlotItem& a = read[n];
        const TSlotItem& b = wall.items()[n];
        if (a.isAssigned() != b.isAssigned())
            broken("assignment", n);
        if (a.isAssigned()
            && (a.Title != b.Title || a.FilePath != b.FilePath || a.LengthMs != b.LengthMs || a.loops() != b.loops()))
            broken("fields", n);
    }
    writeCartFile(second, wall.items());
    if (contents(first) != contents(second))
        broken("bytes");
    return 0;
}
