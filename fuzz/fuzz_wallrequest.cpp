// A request to the running wall as it comes off its local socket, on any
// bytes: what is taken names an absolute path (or none) and is exactly what
// a start of this version sends; no shorter part of it is ever taken.

#include "models/documents/wallhandover.h"

#include <QDir>
#include <cstdlib>
#include <iostream>

using namespace tafelton;

namespace {

[[noreturn]] void broken(const char* what)
{
    std::cerr << "wall request reading broken: " << what << std::endl;
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const ParsedWallRequest parsed = parseWallRequest(bytes);
    if (parsed.state != ParsedWallRequest::State::Complete)
        return 0;
    const QString& path = parsed.request.cartFile;
    if (!path.isEmpty() && !QDir::isAbsolutePath(path))
        broken("a relative path taken");
    if (path.contains(QChar(u'\0')))
        broken("a path with a NUL taken");
    if (encodeWallRequest(parsed.request) != bytes)
        broken("taken bytes that a start does not send");
    for (qsizetype n = 0; n < bytes.size(); ++n)
        if (parseWallRequest(bytes.left(n)).state == ParsedWallRequest::State::Complete)
            broken("a part of a request taken");
    return 0;
}
