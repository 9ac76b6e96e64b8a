// The web remote's request reader, then its routes, on any bytes: what is
// taken lies within the bytes and the limits, a request is taken whole or
// not at all, and no decision is made on a request that was not complete.

#include "models/webremote/webrequest.h"
#include "models/webremote/webroutes.h"

#include <cstdlib>
#include <iostream>

using namespace tafelton;

namespace {

[[noreturn]] void broken(const char* what)
{
    std::cerr << "web request reading broken: " << what << std::endl;
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const WebRequestLimits limits{};
    const WebRequest request = parseWebRequest(bytes, limits);
    if (request.outcome == WebRequest::Outcome::Bad && (request.status < 400 || request.reason.isEmpty()))
        broken("a refusal without its status or reason");
    if (request.outcome != WebRequest::Outcome::Complete)
        return 0;
    if (request.headLength > limits.headBytes || request.bodyLength > limits.bodyBytes)
        broken("more taken than the limits allow");
    if (request.length() > bytes.size())
        broken("a request longer than the bytes");
    if (int(request.headers.size()) > limits.headerCount)
        broken("more headers than allowed");
    if (!request.path.startsWith('/'))
        broken("a target that is no path");
    if (parseWebRequest(bytes.left(request.length() - 1), limits).outcome == WebRequest::Outcome::Complete)
        broken("a part of a request taken");

    static WebRoutes routes = [] {
        WebRoutes r;
        r.setToken(QByteArray(32, 'a'));
        r.setHosts({"127.0.0.1", "localhost"});
        return r;
    }();
    const WebDecision decision =
        routes.decide(request, QByteArrayView(bytes).sliced(request.headLength, request.bodyLength), WebClient{true});
    if (decision.kind == WebDecision::Kind::Command && request.header("x-tafelton-token") != QByteArray(32, 'a'))
        broken("a command taken without the token");
    return 0;
}
