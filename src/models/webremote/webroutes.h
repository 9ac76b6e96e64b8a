#pragma once

#include "models/remote/remotecommand.h"
#include "models/webremote/webrequest.h"
#include "wall/slottable.h"

#include <QByteArray>
#include <QJsonObject>
#include <QSet>
#include <array>
#include <map>

namespace tafelton {

// An answer to one request, ready to be written.
struct WebAnswer {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QByteArray allow;  // for 405: the methods the path takes

    // The bytes on the wire: status line, the headers every answer carries
    // (no CORS header, no cookie, never cached, not to be framed), the body.
    QByteArray toBytes(bool keepAlive) const;

    static WebAnswer json(int status, const QJsonObject& object);
    // {"error": reason, "code": code, "status": status}
    static WebAnswer error(int status, const QByteArray& code, const QString& reason);
};

// What the server thread knows of the wall: the GUI thread sends every
// change (webremote.h), the server keeps the latest of each part, so that
// answering a request or greeting a new client never waits on the GUI
// thread. Server thread only.
struct WebWallView {
    std::array<QJsonObject, kSlotCount> slotStates;  // as slotJson() builds them
    QJsonObject fields;                              // cart, favourites, autostop, talk-over
    // The language's texts the page shows, by their names in the page.
    std::map<QByteArray, QString> texts;

    bool isAssigned(int slot) const;
    bool unsaved() const;
    int favouriteCount() const;
    bool hasTalkOver() const;
    // The whole wall, as GET /api/wall answers and a new client is greeted.
    QJsonObject whole() const;
};

// The page's files, read once when the server starts: no request ever
// reaches the file system.
struct WebPage {
    QByteArray html;  // with {{token}} and {{text:name}} places
    QByteArray css;
    QByteArray script;
    QByteArray problem;  // why the files could not be read; empty when they were
};

// Who asked: the peer is on this computer (its address is a loopback one).
struct WebClient {
    bool loopback = false;
};

// What a request asks of the server, decided from the request and the
// server's view of the wall alone. Server thread only.
struct WebDecision {
    enum class Kind {
        Answer,           // write answer
        Command,          // hand command to the inbox, then answer (429 if it is full)
        ChooseFavourite,  // ask the GUI thread, then answer with its outcome
        Events,           // hand the connection to the WebSocket server
    };
    Kind kind = Kind::Answer;
    WebAnswer answer;
    RemoteCommand command;
    int favourite = 0;  // 1-based, for ChooseFavourite
};

class WebRoutes {
public:
    // The header a command carries its token in.
    static constexpr const char* kTokenHeader = "x-tafelton-token";

    // token: 32 hexadecimal digits. hosts: the names and addresses this
    // machine answers to, in lower case, without brackets or port.
    void setToken(const QByteArray& token) { m_token = token; }
    const QByteArray& token() const { return m_token; }
    void setHosts(const QSet<QByteArray>& hosts) { m_hosts = hosts; }
    void setPage(WebPage page) { m_page = std::move(page); }
    WebWallView& view() { return m_view; }
    const WebWallView& view() const { return m_view; }

    WebDecision decide(const WebRequest& request, QByteArrayView body, const WebClient& client) const;

    // The host part of a Host header value, lower case, without port or
    // brackets; empty when it is malformed.
    static QByteArray hostPart(QByteArrayView host);

private:
    bool hostAllowed(const WebRequest& request) const;
    bool tokenMatches(QByteArrayView given) const;
    WebAnswer page(const WebClient& client) const;
    WebDecision command(const WebRequest& request, QByteArrayView body) const;

    QByteArray m_token;
    QSet<QByteArray> m_hosts;
    WebPage m_page;
    WebWallView m_view;
};

}  // namespace tafelton
