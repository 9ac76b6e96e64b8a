#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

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

// Held by the running wall for its whole life: an flock on a file beside
// the socket, which the kernel lets go of when the process ends, however it
// ends. A later start tells a live wall (however busy) from what a dead one
// left behind by this lock, never by how fast an answer comes.
class WallLock {
public:
    enum class Take { Taken, HeldElsewhere, Failed };
    struct Attempt {
        Take result = Take::Failed;
        std::unique_ptr<WallLock> lock;  // Taken only
        QString reason;                  // Failed only: the file and the system's reason
    };
    // Without waiting.
    static Attempt tryTake(const QString& serverName);
    static QString fileName(const QString& serverName);
    ~WallLock();
    WallLock(const WallLock&) = delete;
    WallLock& operator=(const WallLock&) = delete;

private:
    explicit WallLock(int fd) : m_fd(fd) {}
    int m_fd;
};

// The running wall's side: reads each request defensively (bounded, length
// checked, a silent or slow peer dropped), answers it and reports it. A
// peer gets a short while to say what it wants; when all places are taken,
// a new peer takes the place of the one that has waited longest without
// saying anything, so that idle connections never keep a real start out.
class WallServer : public QObject {
    Q_OBJECT
public:
    // Connections served at once.
    static constexpr int kMaxOpenConnections = 16;

    explicit WallServer(QObject* parent = nullptr);
    ~WallServer() override;
    bool listen(const QString& name);
    QString errorString() const { return m_server.errorString(); }

signals:
    // Already answered; a receiver may ask the user before it acts.
    void requested(const WallRequest& request);

private:
    struct Peer;
    void accept();
    void read(const std::shared_ptr<Peer>& peer);
    // Ends the connection once, with the answer if there is one.
    void finish(std::shared_ptr<Peer> peer, const char* answer);
    void makeRoom();

    QLocalServer m_server;
    std::vector<std::shared_ptr<Peer>> m_peers;  // open, oldest first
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
// it holds the wall's lock and listens under the name (a socket left by a
// dead wall removed first), or, where it could not, runs unnamed and says
// why. A wall that holds the lock is never replaced: it is asked again until
// patienceMs have passed, and then this start ends with a note instead of
// opening a second window. Of starts at the same moment one takes the lock;
// the others hand over to it.
struct WallClaim {
    enum class Outcome { HandedOver, OwnWall, OwnWallUnnamed, WallDoesNotAnswer };
    Outcome outcome = Outcome::OwnWallUnnamed;
    std::unique_ptr<WallLock> lock;      // OwnWall only: keep it for the program's life
    std::unique_ptr<WallServer> server;  // OwnWall only
    QString note;                        // for the terminal; empty when all went as usual
};
WallClaim claimWall(const QString& name, const WallRequest& request, int timeoutMs = 2000, int patienceMs = 10000);

}  // namespace tafelton

Q_DECLARE_METATYPE(tafelton::WallRequest)
