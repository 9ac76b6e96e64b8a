#pragma once

#include "models/remote/remotecommand.h"
#include "models/webremote/webroutes.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QTimer;
class QWebSocket;
class QWebSocketServer;

namespace tafelton {

// The web remote's HTTP and WebSocket server. It lives on a thread of its
// own (webremote.h starts it), so that a host that floods it, holds a
// thousand connections open or reads slowly costs that thread, never the
// GUI thread the wall plays from. Everything a connection sends is bounded
// before it is parsed: the head and body (WebRequestLimits), the number of
// connections and of WebSocket clients, how long a connection may sit
// without a whole request, what a slow client may leave unread. Commands
// leave it only through submit (the bounded inbox) and the favourites'
// choice, of which one waits at a time.
//
// Server thread only, except the counters.
class WebServer : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxConnections = 128;         // HTTP connections open at once
    static constexpr int kMaxClients = 48;              // WebSocket clients
    static constexpr int kIdleMs = 10000;               // without a whole request
    static constexpr qint64 kMaxUnsentBytes = 1 << 20;  // a client that reads no more is let go
    // A tablet whose network went away leaves its connection half open:
    // clients are pinged, and one that has not answered for long is let go.
    static constexpr qint64 kPingMs = 15000;
    static constexpr qint64 kSilentClientMs = 45000;

    // Any thread (it is the inbox): false when the command was let go of.
    using Submit = std::function<bool(const RemoteCommand& command)>;
    // Called on the server thread; must only hand the choice over to the GUI
    // thread, which answers through answerChoice(ticket, …).
    using Choose = std::function<void(int favourite, std::uint64_t ticket)>;

    struct Options {
        int port = 0;  // 0: any free one (tests)
        bool allInterfaces = false;
        QByteArray token;
        QSet<QByteArray> hosts;
        WebPage page;
    };

    WebServer(Submit submit, Choose choose, QObject* parent = nullptr);
    ~WebServer() override;

    // Listens as asked, stopping first; the system's reason when the port
    // cannot be had, empty when it listens.
    QString start(const Options& options);
    void stop();
    int port() const { return m_port.load(std::memory_order_relaxed); }

    // What the GUI thread sends of the wall: kept, and sent to every client.
    void updateSlot(int slot, const QJsonObject& state);
    void updateFields(const QJsonObject& fields);
    void updateTexts(const std::map<QByteArray, QString>& texts);
    void setToken(const QByteArray& token);
    // The GUI thread's outcome of a favourites choice.
    void answerChoice(std::uint64_t ticket, int status, const QByteArray& code, const QString& reason);

    // Any thread.
    int clients() const { return m_clientCount.load(std::memory_order_relaxed); }
    int connections() const { return m_connectionCount.load(std::memory_order_relaxed); }
    std::uint64_t refused() const { return m_refused.load(std::memory_order_relaxed); }
    std::uint64_t answered() const { return m_answered.load(std::memory_order_relaxed); }

private:
    struct Connection {
        qint64 lastWhole = 0;      // ms of the monotonic clock: when it last gave a whole request
        std::uint64_t ticket = 0;  // non-zero while its request waits on the GUI thread
        bool keepAlive = true;
        bool head = false;
    };
    struct Client {
        qint64 unsent = 0;
        qint64 lastHeard = 0;  // ms of the monotonic clock: its handshake or its latest pong
    };

    void takeConnections(QTcpServer* server);
    void readRequests(QTcpSocket* socket);
    void write(QTcpSocket* socket, const WebAnswer& answer, bool keepAlive, bool head);
    void close(QTcpSocket* socket);
    void upgrade(QTcpSocket* socket);
    void takeClients();
    void dropClient(QWebSocket* client);
    void broadcast(const QJsonObject& message);
    void sweep();
    void countConnections();

    const Submit m_submit;
    const Choose m_choose;
    WebRoutes m_routes;
    std::vector<QTcpServer*> m_servers;
    QWebSocketServer* m_sockets = nullptr;
    QTimer* m_sweep = nullptr;
    std::map<QTcpSocket*, Connection> m_connections;
    std::map<QWebSocket*, Client> m_clients;
    std::uint64_t m_nextTicket = 0;
    std::uint64_t m_choiceTicket = 0;  // the one choice waiting, 0 for none
    qint64 m_lastPing = 0;
    std::atomic<int> m_port{0};
    std::atomic<int> m_clientCount{0};
    std::atomic<int> m_connectionCount{0};
    std::atomic<std::uint64_t> m_refused{0};
    std::atomic<std::uint64_t> m_answered{0};
};

}  // namespace tafelton
