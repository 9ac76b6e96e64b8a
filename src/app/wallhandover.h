#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <memory>

namespace tafelton {

// One wall per user and desktop session: a later start (a double-click on a
// cart in the file manager) hands its cart to the wall that runs, which
// takes it as Open does and comes to the front, instead of putting a second
// set of buttons, a second MIDI port of the same name and a second OSC
// listener behind the first.

// What a later start asks of the running wall.
struct WallRequest {
    // Absolute; empty: only come to the front.
    QString cartFile;
};

// On the wire: "TAFW", a version byte, the path's length in UTF-8 bytes
// (4 bytes, big-endian), the path. The answer is one byte.
inline constexpr char kWallAccepted = 'A';
inline constexpr char kWallUnknownVersion = 'V';
inline constexpr int kWallProtocolVersion = 1;
inline constexpr int kWallHeaderBytes = 9;
// Far above any path the system can open; a length beyond it is not read.
inline constexpr int kWallMaxPathBytes = 16 * 1024;

QByteArray encodeWallRequest(const WallRequest& request);

struct ParsedWallRequest {
    enum class State {
        Incomplete,      // more bytes to come
        Complete,        // request holds it
        Malformed,       // not ours, too long, or not an absolute path
        UnknownVersion,  // ours, from another version of the program
    };
    State state = State::Incomplete;
    WallRequest request;
};
ParsedWallRequest parseWallRequest(const QByteArray& received);

// The socket's path: in the user's private runtime folder, named by the
// program, the user and the display session, so that two users or two
// sessions on one machine never meet. Empty when there is no private runtime
// folder.
QString wallServerName(const QString& runtimeFolder, unsigned userId, const QString& display,
                       const QString& waylandDisplay);
// The same for this process: its runtime folder, user and display.
QString wallServerName();

// The running wall's side: reads each request defensively (bounded, length
// checked, a silent or slow peer dropped), answers it and reports it.
class WallServer : public QObject {
    Q_OBJECT
public:
    explicit WallServer(QObject* parent = nullptr);
    bool listen(const QString& name);
    QString errorString() const { return m_server.errorString(); }

signals:
    // Already answered; a receiver may ask the user before it acts.
    void requested(const WallRequest& request);

private:
    void accept();

    QLocalServer m_server;
    int m_open = 0;  // connections not yet done with
};

// A later start's side. Blocks for at most about timeoutMs.
enum class HandOver {
    Delivered,      // the running wall took the request
    NoWall,         // nothing listens (none, or a socket left by a crash)
    NoAnswer,       // something listens, but did not answer in time
    NotUnderstood,  // a wall of another version answered
};
HandOver handOverToWall(const QString& name, const WallRequest& request, int timeoutMs = 2000);

// Either the request went to the running wall, or this start is the wall:
// it listens under the name (a stale socket removed first), or, where it
// could not, runs unnamed and says why. Starts at the same moment are taken
// one after the other, so that two walls never listen under one name.
struct WallClaim {
    enum class Outcome { HandedOver, OwnWall, OwnWallUnnamed };
    Outcome outcome = Outcome::OwnWallUnnamed;
    std::unique_ptr<WallServer> server;  // OwnWall only
    QString note;                        // for the terminal; empty when all went as usual
};
WallClaim claimWall(const QString& name, const WallRequest& request, int timeoutMs = 2000);

}  // namespace tafelton

Q_DECLARE_METATYPE(tafelton::WallRequest)
