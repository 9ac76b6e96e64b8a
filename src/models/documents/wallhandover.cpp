#include "models/documents/wallhandover.h"

#include "models/base/version.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace tafelton {

namespace {

const QByteArray kMagic = QByteArrayLiteral("TAFW");
// A start sends its whole request as soon as it is connected; a peer that
// takes longer is dropped.
constexpr int kPeerSilenceMs = 1000;
// Between attempts to reach a wall that holds the lock but does not listen.
constexpr unsigned kRetryPauseMs = 100;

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

WallLock::Attempt WallLock::tryTake(const QString& serverName)
{
    Attempt attempt;
    const QString path = fileName(serverName);
    // Not followed through a link: the folder is private, but the lock must
    // be the file the wall made.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        attempt.reason = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return attempt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            attempt.result = Take::HeldElsewhere;
        } else {
            attempt.reason = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
        }
        return attempt;
    }
    attempt.result = Take::Taken;
    attempt.lock.reset(new WallLock(fd));
    return attempt;
}

QString WallLock::fileName(const QString& serverName)
{
    return serverName + QStringLiteral(".live");
}

WallLock::~WallLock()
{
    // The file stays: removing it could let two starts lock two files.
    ::close(m_fd);
}

struct WallServer::Peer {
    QLocalSocket* socket = nullptr;
    QTimer* silence = nullptr;
    QByteArray received;
    bool finished = false;
};

WallServer::WallServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QLocalServer::newConnection, this, &WallServer::accept);
}

WallServer::~WallServer()
{
    while (!m_peers.empty())
        finish(m_peers.front(), nullptr);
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
        makeRoom();
        auto peer = std::make_shared<Peer>();
        peer->socket = socket;
        peer->silence = new QTimer(socket);
        peer->silence->setSingleShot(true);
        m_peers.push_back(peer);
        // The list owns the peer; the connections only look it up.
        const std::weak_ptr<Peer> weak = peer;
        const auto drop = [this, weak] {
            if (const std::shared_ptr<Peer> p = weak.lock())
                finish(p, nullptr);
        };
        connect(peer->silence, &QTimer::timeout, this, drop);
        connect(socket, &QLocalSocket::disconnected, this, drop);
        connect(socket, &QLocalSocket::readyRead, this, [this, weak] {
            if (const std::shared_ptr<Peer> p = weak.lock())
                read(p);
        });
        peer->silence->start(kPeerSilenceMs);
        if (socket->bytesAvailable() > 0)
            read(peer);
    }
}

void WallServer::makeRoom()
{
    if (int(m_peers.size()) < kMaxOpenConnections)
        return;
    // A start sends its request as soon as it is connected: a peer that has
    // said nothing yet is the likeliest to be idle.
    auto victim = std::find_if(m_peers.begin(), m_peers.end(),
                               [](const std::shared_ptr<Peer>& p) { return p->received.isEmpty(); });
    if (victim == m_peers.end())
        victim = m_peers.begin();
    finish(*victim, nullptr);
}

void WallServer::read(const std::shared_ptr<Peer>& peer)
{
    if (peer->finished)
        return;
    // Never more than a whole request is taken in: a peer that sends more is
    // cut off, not buffered.
    const qsizetype room = kWallHeaderBytes + kWallMaxPathBytes + 1 - peer->received.size();
    peer->received += peer->socket->read(room);
    const ParsedWallRequest parsed = parseWallRequest(peer->received);
    switch (parsed.state) {
    case ParsedWallRequest::State::Incomplete: return;
    case ParsedWallRequest::State::Malformed: finish(peer, nullptr); return;
    case ParsedWallRequest::State::UnknownVersion: finish(peer, &kWallUnknownVersion); return;
    case ParsedWallRequest::State::Complete:
        finish(peer, &kWallAccepted);
        emit requested(parsed.request);
        return;
    }
}

// By value: the list may hold the only other reference, and it is erased here.
void WallServer::finish(std::shared_ptr<Peer> peer, const char* answer)  // NOLINT(performance-unnecessary-value-param)
{
    if (peer->finished)
        return;
    peer->finished = true;
    m_peers.erase(std::remove(m_peers.begin(), m_peers.end(), peer), m_peers.end());
    peer->silence->stop();
    QLocalSocket* socket = peer->socket;
    socket->disconnect(this);
    // The byte is flushed before the socket closes, so it is not lost.
    if (answer) {
        socket->write(answer, 1);
        socket->flush();
        socket->disconnectFromServer();
    } else {
        socket->abort();
    }
    socket->deleteLater();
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

WallClaim claimWall(const QString& name, const WallRequest& request, int timeoutMs, int patienceMs)
{
    using Outcome = WallClaim::Outcome;
    WallClaim claim;
    const QString own = QStringLiteral("this start runs a wall of its own, which later starts do not reach.");
    if (name.isEmpty()) {
        claim.note = QStringLiteral("no private runtime folder; ") + own;
        return claim;
    }
    const QDeadlineTimer patience(patienceMs);
    for (;;) {
        WallLock::Attempt attempt = WallLock::tryTake(name);
        if (attempt.result == WallLock::Take::Failed) {
            claim.note = QStringLiteral("cannot lock %1; ").arg(attempt.reason) + own;
            return claim;
        }
        if (attempt.result == WallLock::Take::Taken) {
            // No wall lives: a socket is what a dead one left behind.
            QLocalServer::removeServer(name);
            auto server = std::make_unique<WallServer>();
            if (!server->listen(name)) {
                claim.note = QStringLiteral("cannot listen at %1 (%2); ").arg(name, server->errorString()) + own;
                return claim;
            }
            claim.outcome = Outcome::OwnWall;
            claim.lock = std::move(attempt.lock);
            claim.server = std::move(server);
            return claim;
        }
        // A wall lives, however long it takes to answer.
        const int wait = int(std::min<qint64>(timeoutMs, std::max<qint64>(patience.remainingTime(), 1)));
        switch (handOverToWall(name, request, wait)) {
        case HandOver::Delivered: claim.outcome = Outcome::HandedOver; return claim;
        case HandOver::NotUnderstood:
            claim.note = QStringLiteral("the wall that runs is another version and did not take the request; ") + own;
            return claim;
        case HandOver::NoWall:
            // Starting up and not listening yet, or just ended: asked again shortly.
            if (!patience.hasExpired())
                QThread::msleep(kRetryPauseMs);
            break;
        case HandOver::NoAnswer: break;
        }
        if (patience.hasExpired()) {
            claim.outcome = Outcome::WallDoesNotAnswer;
            claim.note = QStringLiteral("the wall that runs (it holds %1) did not answer within %2 s; this start "
                                        "ends. Try again once it answers, or use --new-instance for a wall of its own.")
                             .arg(WallLock::fileName(name))
                             .arg(patienceMs / 1000.0);
            return claim;
        }
    }
}

}  // namespace tafelton
