#include "app/wallhandover.h"

#include "app/version.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>
#include <memory>
#include <unistd.h>

namespace tafelton {

namespace {

const QByteArray kMagic = QByteArrayLiteral("TAFW");
// A peer that connects and says nothing is dropped after this.
constexpr int kPeerSilenceMs = 5000;
// Beyond this many unfinished connections a new one is closed at once, so
// that a local program looping on connect cannot exhaust the wall's files.
constexpr int kMaxOpenConnections = 16;

QString displayPart(const QString& value)
{
    QString part;
    for (const QChar c : value.left(40))
        part += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'.' || c == u'-' ? c : QChar(u'_');
    return part;
}

}  // namespace

QByteArray encodeWallRequest(const WallRequest& request)
{
    const QByteArray path = request.cartFile.toUtf8();
    QByteArray message = kMagic;
    message.append(char(kWallProtocolVersion));
    char length[4];
    qToBigEndian<quint32>(quint32(path.size()), length);
    message.append(length, 4);
    message.append(path);
    return message;
}

ParsedWallRequest parseWallRequest(const QByteArray& received)
{
    using State = ParsedWallRequest::State;
    ParsedWallRequest parsed;
    // A wrong first byte is known to be wrong at once; a silent peer is
    // dropped by the server's clock.
    if (!kMagic.startsWith(received.left(kMagic.size()))) {
        parsed.state = State::Malformed;
        return parsed;
    }
    if (received.size() < kWallHeaderBytes)
        return parsed;
    if (quint8(received[4]) != kWallProtocolVersion) {
        parsed.state = State::UnknownVersion;
        return parsed;
    }
    const quint32 length = qFromBigEndian<quint32>(received.constData() + 5);
    if (length > quint32(kWallMaxPathBytes)) {
        parsed.state = State::Malformed;
        return parsed;
    }
    const qsizetype expected = kWallHeaderBytes + qsizetype(length);
    if (received.size() < expected)
        return parsed;
    if (received.size() > expected) {
        parsed.state = State::Malformed;
        return parsed;
    }
    const QByteArray bytes = received.mid(kWallHeaderBytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = utf8(bytes);
    // The wall runs in another folder than the start that sent it: only an
    // absolute path names the same file there.
    if (utf8.hasError() || bytes.contains('\0') || (!path.isEmpty() && !QDir::isAbsolutePath(path))) {
        parsed.state = State::Malformed;
        return parsed;
    }
    parsed.state = State::Complete;
    parsed.request.cartFile = path;
    return parsed;
}

QString wallServerName(const QString& runtimeFolder, unsigned userId, const QString& display,
                       const QString& waylandDisplay)
{
    if (runtimeFolder.isEmpty())
        return {};
    QString session;
    if (!waylandDisplay.isEmpty())
        session += QStringLiteral("-w") + displayPart(waylandDisplay);
    if (!display.isEmpty())
        session += QStringLiteral("-x") + displayPart(display);
    if (session.isEmpty())
        session = QStringLiteral("-none");
    return QDir(runtimeFolder).filePath(QStringLiteral("%1-%2%3.wall").arg(kApplicationId).arg(userId).arg(session));
}

QString wallServerName()
{
    // Qt checks the folder is the user's own and private (and makes one in
    // the temporary folder when the session has none); empty when it is not.
    return wallServerName(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), unsigned(::getuid()),
                          qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"));
}

WallServer::WallServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QLocalServer::newConnection, this, &WallServer::accept);
}

bool WallServer::listen(const QString& name)
{
    // Only the user may connect; the runtime folder is private as well.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    return m_server.listen(name);
}

void WallServer::accept()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        if (m_open >= kMaxOpenConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_open;
        struct Peer {
            QByteArray received;
            bool finished = false;
        };
        auto peer = std::make_shared<Peer>();
        auto* silence = new QTimer(socket);
        silence->setSingleShot(true);
        // Ends the connection once, with the answer if there is one; the
        // byte is flushed before the socket closes, so it is not lost.
        auto finish = [this, socket, silence, peer](const char* answer) {
            if (peer->finished)
                return;
            peer->finished = true;
            silence->stop();
            --m_open;
            socket->disconnect(this);
            if (answer) {
                socket->write(answer, 1);
                socket->flush();
                socket->disconnectFromServer();
            } else {
                socket->abort();
            }
            socket->deleteLater();
        };
        auto read = [this, socket, peer, finish] {
            if (peer->finished)
                return;
            // Never more than a whole request is taken in: a peer that sends
            // more is cut off, not buffered.
            const qsizetype room = kWallHeaderBytes + kWallMaxPathBytes + 1 - peer->received.size();
            peer->received += socket->read(room);
            const ParsedWallRequest parsed = parseWallRequest(peer->received);
            switch (parsed.state) {
            case ParsedWallRequest::State::Incomplete:
                return;
            case ParsedWallRequest::State::Malformed:
                finish(nullptr);
                return;
            case ParsedWallRequest::State::UnknownVersion:
                finish(&kWallUnknownVersion);
                return;
            case ParsedWallRequest::State::Complete:
                finish(&kWallAccepted);
                emit requested(parsed.request);
                return;
            }
        };
        connect(silence, &QTimer::timeout, this, [finish] { finish(nullptr); });
        connect(socket, &QLocalSocket::disconnected, this, [finish] { finish(nullptr); });
        connect(socket, &QLocalSocket::readyRead, this, read);
        silence->start(kPeerSilenceMs);
        if (socket->bytesAvailable() > 0)
            read();
    }
}

HandOver handOverToWall(const QString& name, const WallRequest& request, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return HandOver::NoWall;
    socket.write(encodeWallRequest(request));
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return HandOver::NoAnswer;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return HandOver::NoAnswer;
    char answer = 0;
    socket.getChar(&answer);
    socket.abort();
    if (answer == kWallAccepted)
        return HandOver::Delivered;
    if (answer == kWallUnknownVersion)
        return HandOver::NotUnderstood;
    return HandOver::NoAnswer;
}

WallClaim claimWall(const QString& name, const WallRequest& request, int timeoutMs)
{
    using Outcome = WallClaim::Outcome;
    WallClaim claim;
    const QString own = QStringLiteral("this start runs a wall of its own, which later starts do not reach.");
    if (name.isEmpty()) {
        claim.note = QStringLiteral("no private runtime folder; ") + own;
        return claim;
    }
    // Held from the question "does a wall run?" to listening, so that two
    // starts at one moment do not both find none and both listen.
    QLockFile lock(name + QStringLiteral(".lock"));
    if (!lock.tryLock(2 * timeoutMs + 1000)) {
        claim.note = QStringLiteral("%1 is held by another start; ").arg(lock.fileName()) + own;
        return claim;
    }
    switch (handOverToWall(name, request, timeoutMs)) {
    case HandOver::Delivered:
        claim.outcome = Outcome::HandedOver;
        return claim;
    case HandOver::NotUnderstood:
        claim.note = QStringLiteral("the wall that runs is another version and did not take the request; ") + own;
        return claim;
    case HandOver::NoAnswer:
        claim.note = QStringLiteral("the wall that runs did not answer within %1 ms; this start takes its place.")
                         .arg(timeoutMs);
        break;
    case HandOver::NoWall:
        break;
    }
    // Nothing answers: a socket left behind (by a crash, or by a wall that
    // hangs) is removed, and this start listens in its place.
    QLocalServer::removeServer(name);
    auto server = std::make_unique<WallServer>();
    if (!server->listen(name)) {
        claim.note = QStringLiteral("cannot listen at %1 (%2); ").arg(name, server->errorString()) + own;
        return claim;
    }
    claim.outcome = Outcome::OwnWall;
    claim.server = std::move(server);
    return claim;
}

}  // namespace tafelton
