// The web remote's request reader and its Host check, on bytes as they
// come off a connection.

#include "models/webremote/webrequest.h"
#include "models/webremote/webroutes.h"

#include <gtest/gtest.h>

using namespace tafelton;

namespace {

using Outcome = WebRequest::Outcome;

// Feeds byte arrays straight to the parser and the routes, with no socket or window.
// parseWebRequest reads one request from the start of a buffer and reports it as complete, as
// needing more bytes, or as bad with a status to answer. WebRoutes::decide then takes that
// request, its body and what is known of the client, and returns either an answer or a command to
// carry out. The body is not part of the request: the caller cuts it out of the buffer by
// headLength.
TEST(WebRequest, AWholeRequestIsReadAndEveryShorterPartWaits)
{
    // One whole request and the beginning of another, as they may arrive together. The token has
    // spaces on both sides, which must not become part of its value.
    const QByteArray bytes = "POST /api/talkover?x=1 HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nX-Tafelton-Token:  abc \r\n"
                             "Content-Length: 11\r\n\r\n{\"on\":true}GET / HTTP/1.1\r\n";
    const WebRequest request = parseWebRequest(bytes);
    ASSERT_EQ(request.outcome, Outcome::Complete) << request.reason.toStdString();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/talkover");
    EXPECT_EQ(request.query, "x=1");
    EXPECT_EQ(request.header("x-tafelton-token"), "abc");
    // The body is the 11 bytes of Content-Length after the head; the second request behind it must
    // stay out.
    EXPECT_EQ(bytes.mid(request.headLength, request.bodyLength), "{\"on\":true}");
    EXPECT_TRUE(request.keepAlive());
    // The next request starts where this one ends.
    EXPECT_TRUE(bytes.mid(request.length()).startsWith("GET /"));
    // Every cut counts, from the empty buffer to a body lacking its last byte. Calling any of them
    // bad would drop a client whose request merely arrives in pieces.
    for (qsizetype n = 0; n < request.length(); ++n)
        EXPECT_EQ(parseWebRequest(bytes.left(n)).outcome, Outcome::NeedMore) << n;
}

TEST(WebRequest, WhatIsRefusedAndWithWhichStatus)
{
    // The long inputs are built from the default limits and so follow them when they change. The
    // 1025 in the body case is a fixed number and does not.
    const WebRequestLimits limits{};
    struct Case {
        const char* what;
        QByteArray bytes;
        int status;
    };
    // The limits are passed by the least possible: a slash and targetBytes letters make a target
    // one byte too long, and Host plus headerCount lines are one header too many. The head that is
    // too long has no end, yet must be refused and not waited for. A length of twenty nines does
    // not fit into 64 bits; it counts as too large, 413, and not as malformed.
    const std::vector<Case> cases{
        {"no Host in HTTP/1.1", "GET / HTTP/1.1\r\n\r\n", 400},
        {"two Hosts", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"HTTP/2", "GET / HTTP/2.0\r\nHost: a\r\n\r\n", 505},
        {"an absolute target", "GET http://a/ HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"a space in the target", "GET /a b HTTP/1.1\r\nHost: a\r\n\r\n", 400},
        {"a folded header", "GET / HTTP/1.1\r\nHost: a\r\n x\r\n\r\n", 400},
        {"a space before the colon", "GET / HTTP/1.1\r\nHost : a\r\n\r\n", 400},
        {"a control character", "GET / HTTP/1.1\r\nHost: a\x01\r\n\r\n", 400},
        {"a NUL before the head ends", QByteArray("GET /\0", 6), 400},
        {"a length that is no number", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 1x\r\n\r\n", 400},
        {"two lengths", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {"a length past the limit", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 1025\r\n\r\n", 413},
        {"a length past any int", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 99999999999999999999\r\n\r\n", 413},
        {"chunks", "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
        {"a target too long", "GET /" + QByteArray(limits.targetBytes, 'a') + " HTTP/1.1\r\nHost: a\r\n\r\n", 414},
        {"a head too long", "GET / HTTP/1.1\r\nX: " + QByteArray(limits.headBytes, 'a'), 431},
        {"too many headers",
         "GET / HTTP/1.1\r\nHost: a\r\n" + QByteArray("X: y\r\n").repeated(limits.headerCount) + "\r\n", 431},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WebRequest request = parseWebRequest(c.bytes);
        EXPECT_EQ(request.outcome, Outcome::Bad);
        EXPECT_EQ(request.status, c.status) << request.reason.toStdString();
    }
}

TEST(WebRequest, TheConnectionStaysOpenAsHttpSays)
{
    // HTTP/1.1 keeps a connection unless told to close it, HTTP/1.0 closes it unless told to keep
    // it.
    EXPECT_FALSE(parseWebRequest("GET / HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n").keepAlive());
    EXPECT_FALSE(parseWebRequest("GET / HTTP/1.0\r\n\r\n").keepAlive());
    EXPECT_TRUE(parseWebRequest("GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n").keepAlive());
}

TEST(WebRoutes, TheHostPartOfAHostHeader)
{
    // A good host comes back in lower case, without port or brackets; an empty result means that
    // it could not be read. A bare ::1 is refused because its colons cannot be told from the one
    // before a port, and 123456 has more digits than the highest port, 65535.
    const std::vector<std::pair<QByteArray, QByteArray>> cases{
        {"127.0.0.1:8080", "127.0.0.1"},
        {"LocalHost", "localhost"},
        {"[::1]:8080", "::1"},
        {"[::1]", "::1"},
        {"studio.local:80", "studio.local"},
        {"::1", ""},
        {"a:b", ""},
        {"[::1]x", ""},
        {":80", ""},
        {"", ""},
        {"a:123456", ""},
    };
    for (const auto& [host, part] : cases)
        EXPECT_EQ(WebRoutes::hostPart(host), part) << host.toStdString();
}

TEST(WebRoutes, TalkOverTakesOnOrOffAndOnlyWhereTheWallHasIt)
{
    WebRoutes routes;
    routes.setToken(QByteArray(32, 'a'));
    routes.setHosts({"127.0.0.1"});
    // The length is counted from the body given, so even the bad bodies arrive as complete
    // requests and it is decide() that judges them.
    const auto decide = [&](const QByteArray& body) {
        const QByteArray bytes = "POST /api/talkover HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tafelton-Token: "
            + QByteArray(32, 'a') + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        const WebRequest request = parseWebRequest(bytes);
        return routes.decide(request, QByteArrayView(bytes).sliced(request.headLength), WebClient{true});
    };
    // The body is valid, but the view has no talkover field yet, so the path does not exist.
    EXPECT_EQ(decide("{\"on\":true}").answer.status, 404);
    // The field being there is what counts; its value is false, and the command is still accepted.
    routes.view().fields.insert(QStringLiteral("talkover"), false);
    WebDecision decision = decide("{\"on\":true}");
    ASSERT_EQ(decision.kind, WebDecision::Kind::Command);
    EXPECT_EQ(decision.command.kind, RemoteCommand::Kind::TalkOver);
    EXPECT_TRUE(decision.command.engaged);
    EXPECT_FALSE(decide("{\"on\":false}").command.engaged);
    for (const QByteArray& bad : {QByteArray(), QByteArray("on"), QByteArray("{\"on\":1}")})
        EXPECT_EQ(decide(bad).answer.status, 400) << bad.toStdString();
}

TEST(WebRoutes, ThePageCarriesItsTokenOnlyToThisComputer)
{
    WebRoutes routes;
    routes.setToken(QByteArray(32, 'b'));
    // Both names are allowed, so neither request below is refused for its host.
    routes.setHosts({"127.0.0.1", "192.168.1.5"});
    routes.setPage({"<meta content=\"{{token}}\">{{text:stopAll}}", {}, {}, {}});
    routes.view().texts = {{"stopAll", QStringLiteral("<Stop & all>")}};
    const WebRequest local = parseWebRequest("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    const WebRequest network = parseWebRequest("GET / HTTP/1.1\r\nHost: 192.168.1.5\r\n\r\n");
    // The text goes into the page with its HTML characters escaped, for either client. For the
    // client that is not local the token's placeholder becomes empty and does not stay in the
    // page.
    EXPECT_EQ(routes.decide(local, {}, WebClient{true}).answer.body,
              "<meta content=\"" + QByteArray(32, 'b') + "\">&lt;Stop &amp; all&gt;");
    EXPECT_EQ(routes.decide(network, {}, WebClient{false}).answer.body, "<meta content=\"\">&lt;Stop &amp; all&gt;");
}

}  // namespace
