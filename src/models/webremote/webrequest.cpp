/*
 * Parses one HTTP/1.x request from the start of a byte buffer. No state is kept between calls, so
 * parseWebRequest begins again at the first byte each time. It finds the head's end, checks the
 * request line, then the headers one by one, and last compares the body's length with the bytes
 * present. The first fault ends the parse with a Bad result; a default WebRequest means that more
 * bytes are needed. The body is not copied: headLength and bodyLength tell where it lies.
 */
#include "models/webremote/webrequest.h"

namespace tafelton {

namespace {

// The characters HTTP allows in methods and header names. A space is not among them, so "Host : x"
// is refused as a malformed header line.
bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~': return true;
    default: return false;
    }
}

// A token in HTTP's sense, a method or header name, not the remote's secret.
bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (!isTokenChar(c))
            return false;
    return true;
}

// The lengths stay 0 in a refused request, so length() cannot be used to find a next one.
WebRequest bad(int status, const char* reason)
{
    WebRequest request;
    request.outcome = WebRequest::Outcome::Bad;
    request.status = status;
    request.reason = reason;
    return request;
}

// Strips spaces and tabs only: a stray CR or LF at the end of a value must survive to be caught by
// the control character check.
QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

// The head's end (just after the blank line) within the first limit bytes;
// -1 when it is not there.
qsizetype headEnd(QByteArrayView bytes, qsizetype limit)
{
    // The blank line itself must lie within the limit: a head of exactly limit bytes passes, one
    // byte more does not.
    const QByteArrayView window = bytes.first(std::min(bytes.size(), limit));
    const qsizetype at = window.indexOf(QByteArrayView("\r\n\r\n"));
    return at < 0 ? -1 : at + 4;
}

}  // namespace

QByteArray WebRequest::header(QByteArrayView name) const
{
    // When a header is repeated, the first one counts.
    for (const auto& [key, value] : headers)
        if (key == name)
            return value;
    return {};
}

bool WebRequest::hasHeader(QByteArrayView name) const
{
    for (const auto& entry : headers)
        if (entry.first == name)
            return true;
    return false;
}

bool WebRequest::keepAlive() const
{
    const QByteArray connection = header("connection").toLower();
    if (http10)
        return connection.contains("keep-alive");
    return !connection.contains("close");
}

WebRequest parseWebRequest(QByteArrayView bytes, const WebRequestLimits& limits)
{
    const qsizetype end = headEnd(bytes, limits.headBytes);
    if (end < 0) {
        if (bytes.size() >= limits.headBytes)
            return bad(431, "request head too large");
        // A line ended by a bare LF, or a NUL, will never become a valid head:
        // refuse it now rather than wait for the limit.
        if (bytes.contains('\0'))
            return bad(400, "NUL in request head");
        return {};
    }
    WebRequest request;
    request.headLength = end;
    // Drops the last line's CRLF and the blank line. "GET / HTTP/1.1", CRLF, "Host: a" and the
    // four closing bytes give end 27 and a head of 23, whose last line has no CRLF; hence the
    // lineEnd < 0 cases.
    QByteArrayView head = bytes.first(end - 4);
    if (head.contains('\0'))
        return bad(400, "NUL in request head");

    qsizetype lineEnd = head.indexOf(QByteArrayView("\r\n"));
    const QByteArrayView requestLine = lineEnd < 0 ? head : head.first(lineEnd);
    head = lineEnd < 0 ? QByteArrayView() : head.sliced(lineEnd + 2);
    if (requestLine.contains('\n') || requestLine.contains('\r'))
        return bad(400, "malformed request line");
    // Split at the outer spaces, so an extra one lands in the target: "GET /a b HTTP/1.1" gives
    // "/a b", refused by the character check.
    const qsizetype firstSpace = requestLine.indexOf(' ');
    const qsizetype lastSpace = requestLine.lastIndexOf(' ');
    if (firstSpace <= 0 || lastSpace <= firstSpace)
        return bad(400, "malformed request line");
    const QByteArrayView method = requestLine.first(firstSpace);
    const QByteArrayView target = requestLine.sliced(firstSpace + 1, lastSpace - firstSpace - 1);
    const QByteArrayView version = requestLine.sliced(lastSpace + 1);
    if (!isToken(method))
        return bad(400, "malformed method");
    if (version == "HTTP/1.0")
        request.http10 = true;
    else if (version != "HTTP/1.1")
        return bad(505, "only HTTP/1.0 and HTTP/1.1 are spoken");
    if (target.size() > limits.targetBytes)
        return bad(414, "request target too long");
    if (target.isEmpty() || target.front() != '/')
        return bad(400, "request target is not a path");
    // Bytes from 0x80 up are refused whether char is signed (negative, so below 0x20) or not.
    for (char c : target)
        if (c <= 0x20 || c >= 0x7f)
            return bad(400, "request target holds a character outside printable ASCII");
    request.method = method.toByteArray();
    const qsizetype question = target.indexOf('?');
    request.path = (question < 0 ? target : target.first(question)).toByteArray();
    if (question >= 0)
        request.query = target.sliced(question + 1).toByteArray();

    bool haveLength = false;
    qsizetype contentLength = 0;
    while (!head.isEmpty()) {
        lineEnd = head.indexOf(QByteArrayView("\r\n"));
        const QByteArrayView line = lineEnd < 0 ? head : head.first(lineEnd);
        head = lineEnd < 0 ? QByteArrayView() : head.sliced(lineEnd + 2);
        if (line.isEmpty() || line.front() == ' ' || line.front() == '\t')
            return bad(400, "folded or empty header line");
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(line.first(colon)))
            return bad(400, "malformed header line");
        const QByteArrayView value = trimmed(line.sliced(colon + 1));
        for (char c : value)
            if ((c >= 0 && c < 0x20 && c != '\t') || c == 0x7f)
                return bad(400, "control character in a header");
        if (int(request.headers.size()) >= limits.headerCount)
            return bad(431, "too many headers");
        QByteArray name = line.first(colon).toByteArray().toLower();
        if (name == "transfer-encoding")
            return bad(501, "bodies in chunks are not taken; send Content-Length");
        if (name == "content-length") {
            qsizetype length = 0;
            // Nine digits at most keep length below 1000000000, so the sum cannot overflow.
            if (value.isEmpty() || value.size() > 9)
                return bad(value.size() > 9 ? 413 : 400, "bad Content-Length");
            for (char c : value) {
                if (c < '0' || c > '9')
                    return bad(400, "bad Content-Length");
                length = length * 10 + (c - '0');
            }
            // Equal repeats pass; differing ones would leave it open where the next request
            // starts.
            if (haveLength && length != contentLength)
                return bad(400, "two different Content-Length headers");
            haveLength = true;
            contentLength = length;
        }
        if (name == "host" && request.hasHeader("host"))
            return bad(400, "two Host headers");
        request.headers.emplace_back(std::move(name), value.toByteArray());
    }
    // An HTTP/1.0 request may lack Host here, but WebRoutes::decide then refuses it.
    if (!request.http10 && !request.hasHeader("host"))
        return bad(400, "no Host header");
    // Tested before the wait for the body, so that an oversized one is refused as soon as its head
    // is read.
    if (contentLength > limits.bodyBytes)
        return bad(413, "body too large");
    request.bodyLength = contentLength;
    if (bytes.size() - end < contentLength)
        return WebRequest{};  // the body is still coming
    request.outcome = WebRequest::Outcome::Complete;
    return request;
}

// The first pair of that name wins: "a=1&token=ab&token=cd" gives "ab" for token. A pair without
// "=" is passed over.
QByteArray queryValue(QByteArrayView query, QByteArrayView name)
{
    while (!query.isEmpty()) {
        const qsizetype amp = query.indexOf('&');
        const QByteArrayView pair = amp < 0 ? query : query.first(amp);
        query = amp < 0 ? QByteArrayView() : query.sliced(amp + 1);
        const qsizetype equals = pair.indexOf('=');
        if (equals >= 0 && pair.first(equals) == name)
            return pair.sliced(equals + 1).toByteArray();
    }
    return {};
}

}  // namespace tafelton
