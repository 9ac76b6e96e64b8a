// One wall per desktop session: what a later start sends, how the running
// wall reads it and takes the cart, and how a start finds (or becomes) the
// wall. The later start runs on a thread of its own, as it would in its own
// process, while this thread's event loop is the running wall's.

#include "gui/mainwindow/wallrequests.h"
#include "gui/mainwindow/wallwindow.h"
#include "models/documents/wallhandover.h"
#include "scripteddialogs.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tafelton;
using tafelton::test::fixturePath;
using tafelton::test::ScriptedDialogs;
using tafelton::test::waitUntil;
using State = ParsedWallRequest::State;
using namespace std::chrono_literals;

namespace {

// Runs what a later start does on a thread of its own while this thread
// serves as the running wall.
template <class F>
auto inAnotherStart(F start)
{
    // The thread writes its answer into this local, so the type that start() returns must be
    // default-constructible and assignable. Nothing reads it until the thread has been joined.
    decltype(start()) result{};
    std::unique_ptr<QThread> thread(QThread::create([&] { result = start(); }));
    thread->start();
    // The wait lets this thread's events run, and the running wall needs them to answer the other
    // thread. If ten seconds pass, the test is marked as failed but goes on to the join below.
    EXPECT_TRUE(waitUntil([&] { return thread->isFinished(); }, 10s));
    // Joins even after a timeout: the lambda refers to start and result in this frame, and a
    // QThread must not be destroyed while it still runs.
    thread->wait();
    return result;
}

// Sends bytes as a peer that is not the program might; what the wall
// answered, and whether it closed the connection.
struct RawAnswer {
    QByteArray answer;
    bool closed = false;
};

// Uses blocking socket calls throughout, so it has to run through inAnotherStart. On the wall's
// own thread these waits would keep the server from reading and answering.
RawAnswer sendRaw(const QString& name, const QByteArray& bytes)
{
    RawAnswer result;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(2000))
        return result;
    socket.write(bytes);
    socket.waitForBytesWritten(2000);
    // Ends when the wall closes the connection or when three seconds pass without new bytes. The
    // state read afterwards tells the two cases apart.
    while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(3000))
        result.answer += socket.readAll();
    // An answer can arrive together with the close. The loop then stops on the state, and these
    // bytes are still in the buffer.
    result.answer += socket.readAll();
    result.closed = socket.state() != QLocalSocket::ConnectedState;
    return result;
}

// Builds the nine bytes that come before a path: four fixed letters, one version byte and a 32-bit
// length, highest byte first. header(2, 3) gives "TAFW", 02, 00 00 00 03. The length is whatever
// the caller claims, so a test can announce more or less than it sends.
QByteArray header(quint8 version, quint32 length)
{
    QByteArray bytes = QByteArrayLiteral("TAFW");
    bytes.append(char(version));
    char big[4];
    qToBigEndian(length, big);
    return bytes.append(big, 4);
}

TEST(WallRequestWire, ReadsOnlyWhatAWallOfThisVersionCanTake)
{
    // The two ü take two bytes each in UTF-8 and the dash takes three, so 31 characters become 35
    // bytes. The length has to count bytes, and some of the cuts below fall inside a character.
    // Such a part must still read as incomplete, not as broken text.
    const QString umlauts = QStringLiteral("/srv/Sendung/Frühstück – 1.cart");
    const QByteArray whole = encodeWallRequest({umlauts});
    EXPECT_EQ(parseWallRequest(whole).state, State::Complete);
    EXPECT_EQ(parseWallRequest(whole).request.cartFile, umlauts);
    // An empty path is a full request in its own right, the one that brings the wall to the front.
    // It must not be mistaken for a relative path, which is refused.
    const ParsedWallRequest activate = parseWallRequest(encodeWallRequest({}));
    EXPECT_EQ(activate.state, State::Complete);
    EXPECT_TRUE(activate.request.cartFile.isEmpty());
    // However the bytes are split on the way, a part is never taken.
    for (qsizetype n = 0; n < whole.size(); ++n)
        EXPECT_EQ(parseWallRequest(whole.left(n)).state, State::Incomplete) << n;

    // Each entry expects one particular verdict. The later version announces three bytes and
    // brings two, yet reads as UnknownVersion: the version is judged before the length is waited
    // for. Both excessive lengths come without any path, so a parser that waited for the rest
    // would say Incomplete. The path with a NUL is given its size of 4, since a plain literal
    // would end at the NUL.
    const struct {
        const char* what;
        QByteArray bytes;
        State expected;
    } cases[] = {
        {"another protocol", QByteArrayLiteral("GET / HTTP/1.0\r\n"), State::Malformed},
        {"a wrong first byte", QByteArrayLiteral("X"), State::Malformed},
        {"a later version", header(2, 3) + "/a", State::UnknownVersion},
        // Refused on the header: 4 GB are never waited for.
        {"a length beyond any path", header(1, 0xFFFFFFFFu), State::Malformed},
        {"a length just beyond the bound", header(1, kWallMaxPathBytes + 1), State::Malformed},
        {"bytes after the path", encodeWallRequest({QStringLiteral("/a.cart")}) + "x", State::Malformed},
        {"a relative path", encodeWallRequest({QStringLiteral("show.cart")}), State::Malformed},
        {"a path that is not UTF-8", header(1, 3) + "/\xff\xfe", State::Malformed},
        {"a path with a NUL", header(1, 4) + QByteArray("/a\0b", 4), State::Malformed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseWallRequest(c.bytes).state, c.expected) << c.what;
}

TEST(WallServerName, OnePerUserAndSessionInsideThePrivateFolder)
{
    const QString folder = QStringLiteral("/run/user/1000");
    const QString name = wallServerName(folder, 1000, QStringLiteral(":0"), {});
    EXPECT_TRUE(name.startsWith(folder + QStringLiteral("/com.dravonel.Tafelton-1000"))) << name.toStdString();
    // Two starts work out the name separately, each in its own process, so equal input has to give
    // an equal name or they would not meet.
    EXPECT_EQ(wallServerName(folder, 1000, QStringLiteral(":0"), {}), name);
    // Each of these differs from the first name in one input: the user, the display, an added
    // Wayland display, or no display at all.
    for (const QString& other : {wallServerName(folder, 1001, QStringLiteral(":0"), {}),
                                 wallServerName(folder, 1000, QStringLiteral(":1"), {}),
                                 wallServerName(folder, 1000, QStringLiteral(":0"), QStringLiteral("wayland-0")),
                                 wallServerName(folder, 1000, {}, {})})
        EXPECT_NE(other, name);
    // A display name is no path: it cannot lead out of the folder.
    const QString odd = wallServerName(folder, 1000, QStringLiteral("../../tmp/x"), QStringLiteral("/a/b"));
    // The folder holds three slashes, so the full name may hold four. A slash or ".." taken over
    // from a display name would raise the count.
    EXPECT_EQ(odd.count(u'/'), folder.count(u'/') + 1) << odd.toStdString();
    // Without a folder there is no name. claimWall takes the empty name as the sign to run
    // unnamed, which the last WallClaimTest checks.
    EXPECT_TRUE(wallServerName({}, 1000, QStringLiteral(":0"), {}).isEmpty());
}

// The running wall: a window on a driven output, listening under a private
// name as the program does.
class RunningWall : public ::testing::Test {
protected:
    ScriptedDialogs script;
    QTemporaryDir config;
    QTemporaryDir program;
    QTemporaryDir dir;
    QTemporaryDir runtime;
    // Members are built in the order they are declared and destroyed in reverse. The window needs
    // config before it, and requests holds on to the window's document and language lines, so it
    // has to come after the window and go before it.
    WallWindow wallWindow{AudioOutputKind::Driven, config.path()};
    WallServer server;
    WallRequests requests{wallWindow, wallWindow.document(), wallWindow.languageLines()};
    QString name;
    QString cart;

    void SetUp() override
    {
        // The tests compare dialog texts word for word, so the lines they meet are fixed here and
        // do not depend on the language files the program ships with.
        tafelton::test::writeEnglishOnly(program.path(),
                                         {{20, QStringLiteral("Not found:")},
                                          {21, QStringLiteral("Discard changes?")},
                                          {25, QStringLiteral("Untitled")},
                                          {152, QStringLiteral("Could not open:")},
                                          {153, QStringLiteral("and %1 more")}});
        wallWindow.setProgramFolder(program.path());
        wallWindow.createDialogs();
        ASSERT_TRUE(wallWindow.runStartup());
        wallWindow.show();
        // The socket lies in a temporary folder of this test, so tests running side by side, or a
        // wall on the same desktop, do not meet.
        name = runtime.filePath(QStringLiteral("wall"));
        ASSERT_TRUE(server.listen(name)) << server.errorString().toStdString();
        // The server and the queue know nothing of each other. This connection is the whole path
        // from a request read off the socket to the window.
        QObject::connect(&server, &WallServer::requested, &requests, &WallRequests::take);
        requests.start();

        cart = dir.filePath(QStringLiteral("morning.cart"));
        // Five lines describe one slot. The first is the slot number and the second its title,
        // which is why a test finds "Bed" at items()[12] once the cart is open. The sound file has
        // to be a real one, so its path comes from the fixtures.
        tafelton::test::writeBytes(cart,
                                   "12\r\nBed\r\n"
                                       + QFile::encodeName(QString::fromStdString(fixturePath("tone_44k.wav")))
                                       + "\r\n2000\r\n0\r\n");
    }

    // Delivered means that the wall received the request, not that it opened the cart: tests below
    // get Delivered for carts that are missing, refused by the user or still waiting. Whoever
    // calls this has to wait for the effect separately. The name is copied so that the other
    // thread does not touch the fixture.
    HandOver handOver(const QString& path)
    {
        const QString to = name;
        return inAnotherStart([to, path] { return handOverToWall(to, {path}); });
    }
};

TEST_F(RunningWall, TakesACartAsOpenDoesWithTheUnsavedChangesQuestionFirst)
{
    // Unsaved changes are what brings up the question. With no scripted confirmation, the dialog
    // counts as cancelled.
    wallWindow.document().markModified();
    ASSERT_EQ(handOver(cart), HandOver::Delivered);
    ASSERT_TRUE(waitUntil([&] { return !script.shown.empty(); }));  // Cancel
    EXPECT_EQ(script.kinds(), QStringList{QStringLiteral("confirm")});
    EXPECT_EQ(script.shown[0].text, QStringLiteral("Discard changes?"));
    // After a cancel both the document's file and its modified mark must be as before, or the
    // user's changes would be lost without a yes.
    EXPECT_TRUE(wallWindow.document().currentCartFile().isEmpty());
    EXPECT_TRUE(wallWindow.document().isModified());

    script.confirmations = {true};
    // Sends the same path again. The cancelled request must leave nothing behind that would
    // swallow a second one for the same cart.
    ASSERT_EQ(handOver(cart), HandOver::Delivered);
    ASSERT_TRUE(waitUntil([&] { return wallWindow.document().currentCartFile() == cart; }));
    EXPECT_EQ(wallWindow.wall().items()[12].title, QStringLiteral("Bed"));
    EXPECT_FALSE(wallWindow.document().isModified());
    EXPECT_TRUE(wallWindow.windowTitle().startsWith(QStringLiteral("morning.cart - ")));
}

TEST_F(RunningWall, AMissingCartIsNamedAndTheWallStays)
{
    // The document is modified, yet the single dialog expected below is the information and not
    // the question. So the file has to be looked for before the user is asked to give up changes
    // for it.
    wallWindow.document().markModified();
    const QString missing = dir.filePath(QStringLiteral("gone.cart"));
    ASSERT_EQ(handOver(missing), HandOver::Delivered);
    ASSERT_TRUE(waitUntil([&] { return !script.shown.empty(); }));
    EXPECT_EQ(script.kinds(), QStringList{QStringLiteral("information")});
    EXPECT_TRUE(script.shown[0].text.contains(missing)) << script.shown[0].text.toStdString();
    EXPECT_TRUE(wallWindow.document().isModified());
}

TEST_F(RunningWall, ABurstOfBadCartsMakesOneMessageNamingThem)
{
    // This file exists and fails when it is read, while the other 49 fail because they are not
    // there. Both kinds of failure have to end up in the same message.
    const QString damaged = dir.filePath(QStringLiteral("damaged.cart"));
    tafelton::test::writeBytes(damaged, QByteArray("not a cart\r\n\xff\xfe"));
    QStringList paths{damaged};
    for (int i = 1; i < 50; ++i)
        paths << dir.filePath(QStringLiteral("gone-%1.cart").arg(i));
    const QString to = name;
    // One thread sends all fifty, each after the answer to the one before. They therefore reach
    // the wall as separate requests, and it is the wall that has to gather them.
    const int delivered = inAnotherStart([to, paths] {
        int n = 0;
        for (const QString& path : paths)
            n += handOverToWall(to, {path}) == HandOver::Delivered;
        return n;
    });
    ASSERT_EQ(delivered, 50);
    ASSERT_TRUE(waitUntil([&] { return !script.shown.empty(); }));
    // Nothing more follows.
    EXPECT_FALSE(waitUntil([&] { return script.shown.size() > 1; }, 1500ms));
    ASSERT_EQ(script.kinds(), QStringList{QStringLiteral("error")});
    // The text has 22 lines: a heading, the first twenty carts in the order they came, and one
    // line for the remaining 50 - 20 = 30. The cap keeps the dialog at a readable height however
    // many carts fail.
    const QStringList text = script.shown[0].text.split(u'\n');
    EXPECT_EQ(text.value(0), QStringLiteral("Could not open:"));
    EXPECT_TRUE(text.value(1).contains(damaged)) << text.value(1).toStdString();
    // A missing cart's line is its path, a colon and the language line for the reason. That line
    // ends in a colon of its own, hence the two colons here.
    EXPECT_EQ(text.value(2), paths[1] + QStringLiteral(": Not found:"));
    EXPECT_EQ(text.size(), 1 + 20 + 1);
    EXPECT_EQ(text.last(), QStringLiteral("and 30 more"));
    EXPECT_TRUE(wallWindow.document().currentCartFile().isEmpty());
}

TEST_F(RunningWall, AStartWithoutACartBringsTheWallToTheFront)
{
    wallWindow.showMinimized();
    // Makes sure the window really is minimized first; otherwise the wait below would succeed
    // without the wall having done anything.
    ASSERT_TRUE(wallWindow.isMinimized());
    ASSERT_EQ(handOver({}), HandOver::Delivered);
    EXPECT_TRUE(waitUntil([&] { return !wallWindow.isMinimized(); }));
    EXPECT_TRUE(script.shown.empty());
}

TEST_F(RunningWall, ACartWaitsWhileADialogIsOpen)
{
    QDialog dialog(&wallWindow);
    dialog.setModal(true);
    // open() returns at once, where exec() would hold this function until the dialog closed. The
    // test can therefore go on and send a request while the dialog is up.
    dialog.open();
    // The later start gets its answer while the dialog is still open, so it can end without
    // waiting for the user at the wall.
    ASSERT_EQ(handOver(cart), HandOver::Delivered);
    // Given time to be taken, it is not: the dialog belongs to the wall as it is.
    EXPECT_FALSE(waitUntil([&] { return wallWindow.document().currentCartFile() == cart; }, 600ms));
    EXPECT_EQ(requests.waiting(), 1);
    dialog.close();
    // No second request is sent. Closing the dialog has to be enough for the queue to move on by
    // itself.
    EXPECT_TRUE(waitUntil([&] { return wallWindow.document().currentCartFile() == cart; }));
    EXPECT_EQ(requests.waiting(), 0);
}

TEST_F(RunningWall, WhatIsNotARequestIsDroppedAndTheWallListensOn)
{
    const QString to = name;
    // The third entry announces the longest length allowed, which passes the header check, and
    // then sends 4096 bytes more than that. A peer with a later version is told so in a single
    // byte; the others get no answer, just the close.
    const struct {
        const char* what;
        QByteArray bytes;
        QByteArray answer;
    } cases[] = {
        {"another protocol", QByteArrayLiteral("GET / HTTP/1.0\r\n\r\n"), {}},
        {"a length beyond any path", header(1, 0xFFFFFFFFu), {}},
        {"more than the bound", header(1, kWallMaxPathBytes) + QByteArray(kWallMaxPathBytes + 4096, '/'), {}},
        {"a later version", header(2, 7) + "/a.cart", QByteArray(1, kWallUnknownVersion)},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = c.bytes;
        const RawAnswer got = inAnotherStart([to, bytes] { return sendRaw(to, bytes); });
        EXPECT_TRUE(got.closed) << c.what;
        EXPECT_EQ(got.answer, c.answer) << c.what;
    }
    EXPECT_EQ(requests.waiting(), 0);
    EXPECT_TRUE(wallWindow.document().currentCartFile().isEmpty());
    EXPECT_TRUE(script.shown.empty());

    // The same server has turned away four peers by now. A real request after them shows that none
    // of them left it stuck or stopped listening.
    ASSERT_EQ(handOver(cart), HandOver::Delivered);
    EXPECT_TRUE(waitUntil([&] { return wallWindow.document().currentCartFile() == cart; }));
}

// A socket file that nobody listens on, as a wall that crashed leaves it.
void leaveStaleSocket(const QString& path)
{
    // Plain system calls are needed here: QLocalServer removes its socket file when it closes,
    // while close() on a bare socket leaves the file in place, as a crash does.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    // The comparison is strict so that at least one zero byte from the initialisation remains
    // behind the path and ends it.
    ASSERT_LT(size_t(encoded.size()), sizeof address.sun_path);
    std::copy(encoded.cbegin(), encoded.cend(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The socket listens before it is closed, so what remains looks like a wall that once ran. A
    // connection to it is now refused.
    ASSERT_EQ(::listen(fd, 1), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));
}

class WallClaimTest : public ::testing::Test {
protected:
    QTemporaryDir runtime;
    QString name = runtime.filePath(QStringLiteral("wall"));

    // The start that claimed the name is the one a later start reaches.
    void expectReachedThrough(WallClaim& claim)
    {
        // Without a server there is nothing to connect to below, so both checks stop the helper at
        // once. The note goes into the message because it holds the claim's own reason.
        ASSERT_EQ(claim.outcome, WallClaim::Outcome::OwnWall) << claim.note.toStdString();
        ASSERT_TRUE(claim.server);
        std::vector<QString> got;
        QObject::connect(claim.server.get(), &WallServer::requested,
                         [&](const WallRequest& request) { got.push_back(request.cartFile); });
        const QString to = name;
        EXPECT_EQ(inAnotherStart([to] { return handOverToWall(to, {QStringLiteral("/b.cart")}); }),
                  HandOver::Delivered);
        // Compares the whole list, so a request that came twice fails as well. There is no wait
        // before it: the wall has to have passed the request on by the time the later start has
        // ended.
        EXPECT_EQ(got, std::vector<QString>{QStringLiteral("/b.cart")});
    }
};

TEST_F(WallClaimTest, AStartWhileAWallRunsHandsOverAndEnds)
{
    // The lock stays held for as long as this object lives, here to the end of the test. Together
    // with the listening server it makes up a complete running wall.
    const WallLock::Attempt held = WallLock::tryTake(name);
    ASSERT_EQ(held.result, WallLock::Take::Taken);
    WallServer running;
    ASSERT_TRUE(running.listen(name));
    std::vector<QString> got;
    QObject::connect(&running, &WallServer::requested,
                     [&](const WallRequest& request) { got.push_back(request.cartFile); });
    const QString to = name;
    // Returns just the outcome. The claim itself, with any server or lock in it, is destroyed on
    // the thread that made it.
    const WallClaim::Outcome outcome =
        inAnotherStart([to] { return claimWall(to, {QStringLiteral("/srv/a.cart")}).outcome; });
    EXPECT_EQ(outcome, WallClaim::Outcome::HandedOver);
    EXPECT_EQ(got, std::vector<QString>{QStringLiteral("/srv/a.cart")});
}

TEST_F(WallClaimTest, TheFirstStartBecomesTheWall)
{
    // The server in the claim belongs to this thread, so the claim has to stay alive here while
    // another start tries to reach it.
    WallClaim claim = claimWall(name, {});
    EXPECT_TRUE(claim.note.isEmpty()) << claim.note.toStdString();
    expectReachedThrough(claim);
}

TEST_F(WallClaimTest, ASocketLeftByACrashIsRemovedAndTheStartBecomesTheWall)
{
    leaveStaleSocket(name);
    // The note must stay empty: clearing away a dead wall's socket is an ordinary start and
    // nothing the user has to hear about.
    WallClaim claim = claimWall(name, {QStringLiteral("/srv/a.cart")}, 500);
    EXPECT_TRUE(claim.note.isEmpty()) << claim.note.toStdString();
    expectReachedThrough(claim);
}

TEST_F(WallClaimTest, AWallThatHoldsTheLockIsNeverReplacedHoweverLongItIsSilent)
{
    // As a wall that is busy, or still starting: it holds the lock, and
    // listens without answering, or does not listen yet.
    WallLock::Attempt held = WallLock::tryTake(name);
    ASSERT_EQ(held.result, WallLock::Take::Taken) << held.reason.toStdString();
    for (const bool listening : {true, false}) {
        // Takes connections but nothing reads from them or replies. It is made anew on each pass,
        // so its socket file is gone again before the pass that does not listen.
        QLocalServer mute;
        if (listening) {
            ASSERT_TRUE(mute.listen(name));
        }
        const auto started = std::chrono::steady_clock::now();
        // One answer may take 300 ms and the whole attempt 1200 ms. Giving up after the first
        // silent try would end far below the 1200 ms checked further down.
        const WallClaim claim = claimWall(name, {QStringLiteral("/srv/a.cart")}, 300, 1200);
        EXPECT_EQ(claim.outcome, WallClaim::Outcome::WallDoesNotAnswer) << listening;
        EXPECT_FALSE(claim.server);
        EXPECT_TRUE(claim.note.contains(QStringLiteral("did not answer"))) << claim.note.toStdString();
        // It waited for the whole patience, not for one answer's time.
        EXPECT_GE(std::chrono::steady_clock::now() - started, 1200ms);
        // With a listening wall its socket file must still be there; without one, the failed claim
        // must not have created a file under the name.
        EXPECT_EQ(QFile::exists(name), listening);
        if (listening) {
            EXPECT_TRUE(mute.isListening());
        }
    }
}

TEST_F(WallClaimTest, AWallWhoseLockIsGoneIsReplacedAtOnce)
{
    // The socket of a wall that died listens still (here: nobody answers),
    // but nothing holds the lock any more.
    {
        // The inner block ends this object's life and so gives the lock back, leaving the state in
        // which a dead wall's lock is free.
        WallLock::Attempt died = WallLock::tryTake(name);
        ASSERT_EQ(died.result, WallLock::Take::Taken);
    }
    QLocalServer hanging;
    ASSERT_TRUE(hanging.listen(name));
    const auto started = std::chrono::steady_clock::now();
    // An answer would be given 2000 ms here, but the claim has to be done within 1000. That works
    // if the free lock settles the matter, without waiting for the silent socket first.
    WallClaim claim = claimWall(name, {}, 2000);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1000ms);
    EXPECT_TRUE(claim.note.isEmpty()) << claim.note.toStdString();
    ASSERT_TRUE(claim.lock);
    // The claim has to keep the lock it took. Even a second attempt from this same process is told
    // that it is held, which is what protects the new wall from the next start.
    EXPECT_EQ(WallLock::tryTake(name).result, WallLock::Take::HeldElsewhere);
    expectReachedThrough(claim);
}

TEST_F(WallClaimTest, IdleConnectionsDoNotKeepARealStartOut)
{
    WallServer running;
    ASSERT_TRUE(running.listen(name));
    std::vector<QString> got;
    QObject::connect(&running, &WallServer::requested,
                     [&](const WallRequest& request) { got.push_back(request.cartFile); });
    // More idle peers than the wall serves at once, all accepted.
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    // Goes four beyond the limit, so that the places are full and some peers are surplus when the
    // real start arrives.
    for (int i = 0; i < WallServer::kMaxOpenConnections + 4; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(name);
        ASSERT_TRUE(idle.back()->waitForConnected(1000));
    }
    // A local connection can count as made before the server has accepted it. The pause runs the
    // event loop so that the wall really has these peers on its hands.
    QTest::qWait(100);
    const QString to = name;
    // With 500 ms to spare, the real start would run out of time if it had to queue behind the
    // idle peers.
    EXPECT_EQ(inAnotherStart([to] { return handOverToWall(to, {QStringLiteral("/srv/a.cart")}, 500); }),
              HandOver::Delivered);
    EXPECT_EQ(got, std::vector<QString>{QStringLiteral("/srv/a.cart")});
    // And they are let go of after a short while.
    EXPECT_TRUE(waitUntil(
        [&] {
            return std::all_of(idle.begin(), idle.end(),
                               [](const auto& s) { return s->state() == QLocalSocket::UnconnectedState; });
        },
        5s));
}

TEST_F(WallClaimTest, WithoutAPrivateRuntimeFolderTheStartRunsUnnamedAndSaysSo)
{
    // An empty name is what wallServerName returns when there is no folder. The start still gets a
    // wall, but no later start can find it, and so the note must not be empty here.
    const WallClaim claim = claimWall(QString(), {});
    EXPECT_EQ(claim.outcome, WallClaim::Outcome::OwnWallUnnamed);
    EXPECT_FALSE(claim.server);
    EXPECT_FALSE(claim.note.isEmpty());
}

// The built program, started as a file manager would, in a desktop session
// of its own: a private runtime folder, so that no developer's wall is met.
class TwoStarts : public ::testing::Test {
protected:
    QTemporaryDir home;
    QString runtime = home.filePath(QStringLiteral("run"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Holds pointers because start() hands out references to the processes: when the vector grows,
    // the pointers move and the processes stay where they are.
    std::vector<std::unique_ptr<QProcess>> started;

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(runtime));
        // Leaves access to the owner alone, as a session's own runtime folder has it.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // An empty favourites list: no first-start message.
        const QString data = home.filePath(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/Dravonel Software/Tafelton")));
        tafelton::test::writeBytes(data + QStringLiteral("/Dravonel Software/Tafelton/fav.sav"), {});
        // With both variables gone the program works out its name from empty display names.
        // wallAnswers() passes empty ones too, and the two must agree for the test to reach the
        // wall.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
        environment.insert(QStringLiteral("TAFELTON_AUDIO_OUTPUT"), QStringLiteral("null"));
    }

    void TearDown() override
    {
        // Runs after a failed assertion as well. The kill also ends a process that a test has
        // stopped, so a failure halfway leaves nothing running.
        for (auto& process : started) {
            process->kill();
            process->waitForFinished();
        }
    }

    QProcess& start(const QStringList& arguments)
    {
        started.push_back(std::make_unique<QProcess>());
        QProcess& process = *started.back();
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TAFELTON_PROGRAM), arguments);
        // Says that the process exists, not that its wall is listening yet. A test that needs the
        // wall has to ask wallAnswers() afterwards.
        EXPECT_TRUE(process.waitForStarted());
        return process;
    }

    // A wall answers under the session's name.
    bool wallAnswers()
    {
        const QString name = wallServerName(runtime, unsigned(::getuid()), {}, {});
        // The wall is a process of its own here, so the blocking call may run on this thread. Each
        // try gets 500 ms and is repeated for up to 15 seconds while the program starts. The
        // request is empty, so asking does not change the cart.
        return waitUntil([&] { return handOverToWall(name, {}, 500) == HandOver::Delivered; }, 15s);
    }
};

TEST_F(TwoStarts, ALaterStartHandsOverAndEndsUnlessToldToRunItsOwn)
{
    QProcess& first = start({});
    // The second start has to find a finished wall. Without this wait it could get to the name
    // first and stay running as the wall itself.
    ASSERT_TRUE(wallAnswers());

    // The path is relative on purpose. The wire refuses such paths, so the program has to make it
    // absolute before sending it.
    QProcess& second = start({QStringLiteral("show.cart")});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    // --new-instance is a wall of its own: it does not end.
    QProcess& own = start({QStringLiteral("--new-instance")});
    EXPECT_FALSE(own.waitForFinished(1000));

    // A wall that answers nothing (stopped, as if busy) is not replaced: the
    // later start says so and ends without a window.
    ::kill(pid_t(first.processId()), SIGSTOP);
    QProcess& blocked = start({QStringLiteral("show.cart")});
    // The limit is well above the time the program itself is willing to wait, so that it ends by
    // its own decision and not by this test's.
    ASSERT_TRUE(blocked.waitForFinished(20000));
    EXPECT_NE(blocked.exitCode(), 0);
    EXPECT_TRUE(blocked.readAllStandardError().contains("did not answer"));
    ::kill(pid_t(first.processId()), SIGCONT);
    // Once it may run again the same process answers under the same name, so the blocked start has
    // taken nothing from it.
    EXPECT_TRUE(wallAnswers());

    // A wall that dies leaves its socket behind; the next start takes over.
    first.kill();
    // The old process has to be gone before the next start looks for it, or that start might still
    // meet a living wall.
    first.waitForFinished();
    QProcess& next = start({});
    EXPECT_TRUE(wallAnswers());
    // An answer alone does not show who gave it. That this process still runs does: had another
    // wall held the name, it would have handed over and ended.
    EXPECT_EQ(next.state(), QProcess::Running);
}

TEST_F(TwoStarts, TheWallRemovesWhatAKilledSaveOfOursLeftBehind)
{
    // Sets the time last, since writing the file would make it new again. One hour back makes it a
    // leftover and not the copy of a save still under way. Qt needs the file open to change its
    // time.
    const auto leaveOld = [](const QString& path) {
        tafelton::test::writeBytes(path, {});
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    };
    const QString cart = home.filePath(QStringLiteral("show.cart"));
    tafelton::test::writeBytes(cart, {});
    // The copy's name is the cart's full name with a dot and six letters or digits after it; the
    // settings copy below follows the same pattern.
    const QString cartCopy = cart + QStringLiteral(".Ab12Cd");
    leaveOld(cartCopy);
    // Lies under the folder that SetUp hands over as XDG_CONFIG_HOME, so the started program looks
    // for its settings here and not in the developer's own.
    const QString settings = home.filePath(QStringLiteral("config/Dravonel Software/tafelton2.conf"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).absolutePath()));
    tafelton::test::writeBytes(settings, {});
    const QString settingsCopy = settings + QStringLiteral(".Zz9900");
    leaveOld(settingsCopy);

    QProcess& wall = start({cart});
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(cartCopy) && !QFile::exists(settingsCopy); }, 15s))
        << wall.readAllStandardError().toStdString();
    // Cleaning up must tell the copy from the file it was made for, even though both names begin
    // alike.
    EXPECT_TRUE(QFile::exists(cart));
    EXPECT_EQ(wall.state(), QProcess::Running);
}

}  // namespace
