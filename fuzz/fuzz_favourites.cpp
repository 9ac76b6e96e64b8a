// The favourites file read from any bytes, and a property: the list it
// gives, written and read again, is the same list and writes the same bytes.

#include "inputfile.h"
#include "models/base/errors.h"
#include "models/favourites/favouritesfile.h"

#include <cstdlib>
#include <iostream>

using namespace tafelton;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::InputFile input;
    static fuzz::InputFile written;
    input.set(data, size);
    std::vector<Favourite> list;
    try {
        list = readFavouritesFile(input.path());
    } catch (const Error&) {
        return 0;
    }
    const QByteArray bytes = favouritesBytes(list);
    written.set(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
    const std::vector<Favourite> again = readFavouritesFile(written.path());
    if (again != list || favouritesBytes(again) != bytes) {
        std::cerr << "round trip broken: " << list.size() << " entries read, " << again.size() << " read back"
                  << std::endl;
        std::abort();
    }
    return 0;
}
