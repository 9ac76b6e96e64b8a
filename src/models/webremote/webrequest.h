#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <utility>
#include <vector>

namespace tafelton {

// How much of a request the web remote reads before it refuses it. Commands
// carry a few bytes of body at most and browsers send a few hundred bytes of
// headers: anything far beyond that is no remote of ours.
struct WebRequestLimits {
    qsizetype headBytes = 8192;  // request line and headers, blank line included
    qsizetype bodyBytes = 1024;
    int headerCount = 64;
    qsizetype targetBytes = 1024;
};

// One HTTP/1.x request head read from the start of a connection's bytes,
// and where its body lies. Nothing in it is trusted beyond what the parser
// checked: the header names are lower-cased, the body's length was within
// the limit, the target is origin-form ASCII.
struct WebRequest {
    enum class Outcome {
        NeedMore,  // not all there yet (and still within the limits)
        Complete,  // head and body are all there
        Bad,       // refuse with status and reason, then close
    };
    Outcome outcome = Outcome::NeedMore;
    int status = 0;     // for Bad: 400, 413, 414, 431, 501 or 505
    QByteArray reason;  // for Bad: why, in a few English words

    QByteArray method;
    QByteArray path;   // the target before any "?"
    QByteArray query;  // after the "?", without it
    bool http10 = false;
    std::vector<std::pair<QByteArray, QByteArray>> headers;  // names lower-case
    qsizetype headLength = 0;                                // bytes of the head, blank line included
    qsizetype bodyLength = 0;                                // bytes of the body that follow it

    // The value of the header (name in lower case); empty when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    // The whole request's length: where the next one starts.
    qsizetype length() const { return headLength + bodyLength; }
    // Whether the connection stays open after the answer.
    bool keepAlive() const;
};

// Reads the request at the start of bytes. Any thread; never reads past
// bytes' end nor past the limits, whatever the bytes hold.
WebRequest parseWebRequest(QByteArrayView bytes, const WebRequestLimits& limits = {});

// The value of a query parameter (no decoding: our values are plain
// hexadecimal); empty when absent.
QByteArray queryValue(QByteArrayView query, QByteArrayView name);

}  // namespace tafelton
