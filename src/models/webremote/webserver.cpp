/*
 * Accepts HTTP connections, answers their requests by way of m_routes, and turns those that ask
 * for events into WebSocket clients that are sent the wall's changes. A socket goes from
 * takeConnections() to readRequests() and on to write(), or else to upgrade() and, after the
 * handshake, takeClients(). m_connections and m_clients hold the state of the open ones; code that
 * erases an entry also cuts that socket's signals to this object, then has countConnections()
 * publish the new sizes. One favourites choice at a time may wait, its connection parked under a
 * ticket until answerChoice(). sweep() lets go of what has gone quiet.
 */
#include "models/webremote/webserver.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

namespace tafelton {

namespace {

constexpr WebRequestLimits kLimits{};
// What one connection's socket holds unread: a whole request at most, and
// a little more, so that the parser always sees where a head too long ends.
constexpr qint64 kReadBuffer = kLimits.headBytes + kLimits.bodyBytes + 256;

// Milliseconds since the first call, not since any epoch: only differences between two values mean
// anything. Being monotonic, it keeps the idle and ping limits right when the system's time is
// changed.
qint64 nowMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

// Puts the type beside the object's own keys, replacing a "type" already there. The object is
// taken by value, so the caller's stays as it was.
QJsonObject typed(const char* type, QJsonObject object)
{
    object.insert(QStringLiteral("type"), QString::fromLatin1(type));
    return object;
}

}  // namespace

WebServer::WebServer(Submit submit, Choose choose, QObject* parent)
    : QObject(parent), m_submit(std::move(submit)), m_choose(std::move(choose))
{}

WebServer::~WebServer()
{
    stop();
}

QString WebServer::start(const Options& options)
{
    stop();
    m_routes.setToken(options.token);
    m_routes.setHosts(options.hosts);
    m_routes.setPage(options.page);
    // Returns the port really bound, which matters when 0 was asked for, or 0 on failure. A server
    // that fails is not added to m_servers, and its reason is read before it is deleted.
    const auto listen = [this](const QHostAddress& address, int port, QString* problem) {
        auto* server = new QTcpServer(this);
        // Past this many waiting, the system refuses: a flood of opens
        // costs the kernel, not this thread.
        server->setMaxPendingConnections(64);
        // The kernel holds a burst of opens (a page reloading on twenty
        // tablets) until this thread takes them.
        server->setListenBacklogSize(kMaxConnections);
        if (!server->listen(address, quint16(port))) {
            if (problem)
                *problem = server->errorString();
            delete server;
            return 0;
        }
        connect(server, &QTcpServer::newConnection, this, [this, server] { takeConnections(server); });
        m_servers.push_back(server);
        return int(server->serverPort());
    };
    QString problem;
    int port = 0;
    if (options.allInterfaces) {
        // In Qt, Any listens on IPv4 and IPv6 together, so one server is enough here.
        port = listen(QHostAddress::Any, options.port, &problem);
    } else {
        // The second listen takes the port the first one got: with options.port 0 and 50123 given,
        // ::1 is tried on 50123 too. Its failure is passed over, as IPv4 already works.
        port = listen(QHostAddress::LocalHost, options.port, &problem);
        // ::1 beside it where the system has IPv6: "localhost" may name either.
        if (port != 0)
            listen(QHostAddress::LocalHostIPv6, port, nullptr);
    }
    if (port == 0) {
        stop();
        return problem;
    }
    m_port = port;
    // This server listens on no port itself; it gets its sockets from upgrade() through
    // handleConnection().
    m_sockets = new QWebSocketServer(QStringLiteral("Tafelton"), QWebSocketServer::NonSecureMode, this);
    m_sockets->setHandshakeTimeout(5000);
    connect(m_sockets, &QWebSocketServer::newConnection, this, &WebServer::takeClients);
    m_sweep = new QTimer(this);
    m_sweep->setInterval(1000);
    connect(m_sweep, &QTimer::timeout, this, &WebServer::sweep);
    m_sweep->start();
    return {};
}

void WebServer::stop()
{
    // The signals are cut before abort(), because abort() emits disconnected, and dropClient() or
    // close() would then erase from the map while it is being walked.
    for (auto& [client, state] : m_clients) {
        client->disconnect(this);
        client->abort();
        client->deleteLater();
    }
    m_clients.clear();
    for (auto& [socket, state] : m_connections) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_connections.clear();
    for (QTcpServer* server : m_servers)
        delete server;
    m_servers.clear();
    delete m_sockets;
    m_sockets = nullptr;
    delete m_sweep;
    m_sweep = nullptr;
    // m_nextTicket is not reset with it, so an answer to a choice from before the stop cannot
    // match a ticket given out after a restart.
    m_choiceTicket = 0;
    m_port = 0;
    countConnections();
}

// Copies the map sizes into atomics, since the maps themselves belong to the server thread. To be
// called after a change to either map; relaxed order is enough as each number is read by itself.
void WebServer::countConnections()
{
    m_connectionCount.store(int(m_connections.size()), std::memory_order_relaxed);
    m_clientCount.store(int(m_clients.size()), std::memory_order_relaxed);
}

void WebServer::takeConnections(QTcpServer* server)
{
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        if (m_connections.size() >= std::size_t(kMaxConnections)) {
            // Full: the connection that has been quiet longest makes room, so
            // that a host holding connections open cannot keep a remote out.
            QTcpSocket* quietest = nullptr;
            qint64 since = 0;
            // A connection waiting on a choice is passed over. With lastWhole at 100 (waiting),
            // 400 and 250, the one at 250 goes.
            for (const auto& [open, state] : m_connections) {
                if (state.ticket == 0 && (!quietest || state.lastWhole < since)) {
                    quietest = open;
                    since = state.lastWhole;
                }
            }
            m_refused.fetch_add(1, std::memory_order_relaxed);
            if (!quietest) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            // Closed only after the loop, as close() erases from the map the loop walks.
            close(quietest);
        }
        // Taken from the listening server, which would otherwise delete the socket along with
        // itself.
        socket->setParent(this);
        socket->setReadBufferSize(kReadBuffer);
        // The idle time counts from the opening, so a connection that sends no whole request is
        // still let go by sweep().
        m_connections.emplace(socket, Connection{nowMs()});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequests(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { close(socket); });
        countConnections();
    }
}

// Drops a connection at once, with whatever was still to be written. A socket no longer in the map
// is left alone, so a second call does nothing.
void WebServer::close(QTcpSocket* socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    if (found->second.ticket != 0 && found->second.ticket == m_choiceTicket)
        m_choiceTicket = 0;  // the answer, when it comes, finds no one
    m_connections.erase(found);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    countConnections();
}

// Without keepAlive the connection's entry is gone on return, so callers must not use a reference
// or iterator to it afterwards.
void WebServer::write(QTcpSocket* socket, const WebAnswer& answer, bool keepAlive, bool head)
{
    if (answer.status >= 400)
        m_refused.fetch_add(1, std::memory_order_relaxed);
    m_answered.fetch_add(1, std::memory_order_relaxed);
    // A HEAD answer is built with its body and then loses it, so its head is the one a GET would
    // have had. This counts on the body being the last bytes.
    QByteArray bytes = answer.toBytes(keepAlive);
    if (head)
        bytes.chop(answer.body.size());
    socket->write(bytes);
    if (!keepAlive) {
        // Closed once written; the disconnect lets go of it.
        socket->disconnectFromHost();
        // Erasing by key does no harm if the disconnect came at once and close() has already
        // removed the entry. From here on the socket no longer counts towards kMaxConnections.
        m_connections.erase(socket);
        socket->disconnect(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that reads nothing more is not waited for.
        QTimer::singleShot(kIdleMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        countConnections();
    }
}

// Handles the requests waiting in the socket one after the other, so that several sent together
// are answered in order. They are peeked at and taken out only once whole; a partial one stays for
// the next readyRead. The entry is looked up anew each round because a round may have removed it.
void WebServer::readRequests(QTcpSocket* socket)
{
    for (;;) {
        const auto found = m_connections.find(socket);
        if (found == m_connections.end() || found->second.ticket != 0)
            return;  // gone, or waiting on the GUI thread: the rest stays unread
        const QByteArray bytes = socket->peek(kReadBuffer);
        if (bytes.isEmpty())
            return;
        const WebRequest request = parseWebRequest(bytes, kLimits);
        if (request.outcome == WebRequest::Outcome::NeedMore)
            return;
        if (request.outcome == WebRequest::Outcome::Bad) {
            // Where a malformed request ends is unknown, so nothing after it can be parsed: the
            // buffered bytes are thrown away and the connection ends with the answer.
            socket->read(socket->bytesAvailable());
            write(socket, WebAnswer::error(request.status, "bad_request", QString::fromLatin1(request.reason)), false,
                  false);
            return;
        }
        // Only a whole request counts as a sign of life; sending a few bytes now and then does not
        // put off sweep().
        found->second.lastWhole = nowMs();
        // A view into bytes, which must therefore live until decide() has returned.
        const QByteArrayView body = QByteArrayView(bytes).sliced(request.headLength, request.bodyLength);
        const bool head = request.method == "HEAD";
        // An upgrade that is refused ends its connection: the client waits
        // for a handshake, not for another answer.
        const bool keepAlive = request.keepAlive() && !request.hasHeader("upgrade");
        const WebClient client{socket->peerAddress().isLoopback()};
        WebDecision decision = m_routes.decide(request, body, client);
        if (decision.kind == WebDecision::Kind::Events) {
            // Checked here while an HTTP answer can still be given, and again in takeClients():
            // with 47 clients, two handshakes under way at once both pass here, and the later one
            // is turned away there.
            if (m_clients.size() >= std::size_t(kMaxClients)) {
                socket->read(request.length());
                write(socket,
                      WebAnswer::error(503, "too_many_clients", QStringLiteral("Too many remotes are connected.")),
                      false, false);
                return;
            }
            upgrade(socket);  // the request stays unread: the handshake reads it
            return;
        }
        socket->read(request.length());
        switch (decision.kind) {
        case WebDecision::Kind::Command:
            if (m_submit(decision.command))
                decision.answer = WebAnswer::json(200, QJsonObject{{QStringLiteral("ok"), true}});
            else
                decision.answer = WebAnswer::error(
                    429, "too_many", QStringLiteral("Too many commands at once; this one was let go of."));
            break;
        case WebDecision::Kind::ChooseFavourite:
            // A second choice is refused rather than queued; the 409 is written below like any
            // other answer.
            if (m_choiceTicket != 0) {
                decision.answer =
                    WebAnswer::error(409, "choice_under_way", QStringLiteral("Another favourite is being opened."));
                break;
            }
            // Counted up before use, so the first ticket is 1 and 0 stays free to mean none.
            m_choiceTicket = ++m_nextTicket;
            // Kept in the entry before m_choose is called, since answerChoice() needs them to find
            // the connection and finish its answer. Until then the ticket stops further reading,
            // so a later request cannot be answered first.
            found->second.ticket = m_choiceTicket;
            found->second.keepAlive = keepAlive;
            found->second.head = head;
            m_choose(decision.favourite, m_choiceTicket);
            return;
        case WebDecision::Kind::Answer:
        case WebDecision::Kind::Events: break;
        }
        write(socket, decision.answer, keepAlive, head);
        if (!keepAlive)
            return;
    }
}

// Finishes the request parked by readRequests(). An answer whose ticket is no longer the waiting
// one, because its connection closed or the server stopped, is dropped.
void WebServer::answerChoice(std::uint64_t ticket, int status, const QByteArray& code, const QString& reason)
{
    if (ticket == 0 || ticket != m_choiceTicket)
        return;
    m_choiceTicket = 0;
    for (auto& [socket, state] : m_connections) {
        if (state.ticket != ticket)
            continue;
        // Cleared before reading goes on: readRequests() returns at once while a ticket is set.
        state.ticket = 0;
        const WebAnswer answer = status == 200 ? WebAnswer::json(200, QJsonObject{{QStringLiteral("ok"), true}})
                                               : WebAnswer::error(status, code, reason);
        // Copied because write() may erase the entry that socket and state refer to. For the same
        // reason the loop is left right after, not continued.
        QTcpSocket* const waiting = socket;
        const bool keepAlive = state.keepAlive;
        write(waiting, answer, keepAlive, state.head);
        if (keepAlive)
            readRequests(waiting);
        return;
    }
}

// Hands the socket to m_sockets without closing it. The signals to this object must be cut first,
// or readRequests() would take the handshake for one more request.
void WebServer::upgrade(QTcpSocket* socket)
{
    m_connections.erase(socket);
    socket->disconnect(this);
    countConnections();
    m_sockets->handleConnection(socket);
    // The handshake is already waiting in the socket: have it read now.
    QMetaObject::invokeMethod(socket, &QTcpSocket::readyRead, Qt::QueuedConnection);
}

void WebServer::takeClients()
{
    while (QWebSocket* client = m_sockets->nextPendingConnection()) {
        if (m_clients.size() >= std::size_t(kMaxClients)) {
            client->abort();
            client->deleteLater();
            continue;
        }
        client->setParent(this);
        // Clients only listen; whatever they send is small and ignored.
        client->setMaxAllowedIncomingFrameSize(1024);
        client->setMaxAllowedIncomingMessageSize(1024);
        client->setReadBufferSize(4096);
        m_clients.emplace(client, Client{0, nowMs()});
        connect(client, &QWebSocket::pong, this, [this, client] {
            const auto found = m_clients.find(client);
            if (found != m_clients.end())
                found->second.lastHeard = nowMs();
        });
        connect(client, &QWebSocket::disconnected, this, [this, client] { dropClient(client); });
        // What was sent is added to unsent and what was written is taken off. The floor of zero
        // matters because sweep()'s pings are not added: without it, unsent could go negative and
        // let a slow client run past the limit.
        connect(client, &QWebSocket::bytesWritten, this, [this, client](qint64 written) {
            const auto found = m_clients.find(client);
            if (found != m_clients.end())
                found->second.unsent = std::max<qint64>(0, found->second.unsent - written);
        });
        countConnections();
        // A new client gets the whole wall first, as later messages carry only what changed.
        const QByteArray greeting =
            QJsonDocument(typed("wall", m_routes.view().whole())).toJson(QJsonDocument::Compact);
        m_clients[client].unsent += client->sendTextMessage(QString::fromUtf8(greeting));
    }
}

// Erasing first makes a repeated call harmless and tells whether there is anything left to
// release.
void WebServer::dropClient(QWebSocket* client)
{
    if (m_clients.erase(client) == 0)
        return;
    client->disconnect(this);
    client->abort();
    client->deleteLater();
    countConnections();
}

void WebServer::broadcast(const QJsonObject& message)
{
    if (m_clients.empty())
        return;
    // Serialised once for every client.
    const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    std::vector<QWebSocket*> slow;
    for (auto& [client, state] : m_clients) {
        // Checked before sending, so one message may take a client past the limit and the next one
        // finds it out. Such a client is dropped, not skipped, since missing a change would leave
        // it showing an outdated wall.
        if (state.unsent > kMaxUnsentBytes) {
            slow.push_back(client);
            continue;
        }
        state.unsent += client->sendTextMessage(text);
    }
    for (QWebSocket* client : slow)
        dropClient(client);
}

// Runs once a second, so a limit may be overrun by about that long. Those to drop are gathered
// first, because close() and dropClient() erase from the maps being walked.
void WebServer::sweep()
{
    const qint64 now = nowMs();
    std::vector<QTcpSocket*> idle;
    for (const auto& [socket, state] : m_connections)
        if (state.ticket == 0 && now - state.lastWhole > kIdleMs)
            idle.push_back(socket);
    for (QTcpSocket* socket : idle)
        close(socket);

    std::vector<QWebSocket*> silent;
    // The limit is three ping intervals (45000 against 15000 ms), so one lost pong does not cost a
    // client its connection.
    for (const auto& [client, state] : m_clients)
        if (now - state.lastHeard > kSilentClientMs)
            silent.push_back(client);
    for (QWebSocket* client : silent)
        dropClient(client);
    if (now - m_lastPing >= kPingMs) {
        m_lastPing = now;
        for (const auto& entry : m_clients)
            entry.first->ping();
    }
}

void WebServer::updateSlot(int slot, const QJsonObject& state)
{
    if (!SlotTable::isValidSlot(slot))
        return;
    // Slots count from 1 and the array from 0: slot 1 is entry 0. The state is kept before it is
    // sent, so a client that joins later finds it in its greeting.
    QJsonObject& kept = m_routes.view().slotStates[std::size_t(slot - 1)];
    if (kept == state)
        return;
    kept = state;
    // The state is nested under "slot" here, whereas updateFields() puts its fields beside the
    // type.
    broadcast(QJsonObject{{QStringLiteral("type"), QStringLiteral("slot")}, {QStringLiteral("slot"), state}});
}

void WebServer::updateFields(const QJsonObject& fields)
{
    if (m_routes.view().fields == fields)
        return;
    m_routes.view().fields = fields;
    broadcast(typed("state", fields));
}

void WebServer::updateTexts(const std::map<QByteArray, QString>& texts)
{
    // Only kept: nothing is broadcast, so clients already connected are not told.
    m_routes.view().texts = texts;
}

// The new token is set before the clients are dropped, so one that reconnects meets the new one.
// HTTP connections stay open, as each of their requests goes through decide() afresh.
void WebServer::setToken(const QByteArray& token)
{
    m_routes.setToken(token);
    // Whoever held the old one is out.
    std::vector<QWebSocket*> all;
    for (const auto& entry : m_clients)
        all.push_back(entry.first);
    for (QWebSocket* client : all)
        dropClient(client);
}

}  // namespace tafelton
