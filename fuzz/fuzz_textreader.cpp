// The reader every text file goes through, on any bytes, reading integer
// and text fields in an order the input chooses.

#include "inputfile.h"
#include "models/base/errors.h"
#include "models/files/textreader.h"

#include <cstdlib>

using namespace tafelton;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::InputFile input;
    if (size < 1)
        return 0;
    // The first byte picks the pattern of fields; the rest is the file.
    const std::uint8_t pattern = data[0];
    input.set(data + 1, size - 1);
    try {
        TextReader reader(input.path());
        for (int field = 1; !reader.atEnd(); ++field) {
            if (pattern & (1u << (field % 8))) {
                reader.readInteger(QStringLiteral("field"));
            } else {
                const QString text = reader.readText();
                // Line ends and the end-of-file mark never reach a field.
                if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.contains(QChar(26)))
                    std::abort();
            }
        }
    } catch (const Error&) {
    }
    return 0;
}
