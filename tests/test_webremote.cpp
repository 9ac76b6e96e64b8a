// The web remote as a remote speaks to it: the JSON API over HTTP, the
// events over a WebSocket, what it refuses and why, and its settings.

#include "models/favourites/favourites.h"
#include "models/webremote/webremote.h"
#include "webremotefixture.h"
#include "windowdriver.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QWebSocket>

using namespace tafelton;
using namespace tafelton::test;

namespace {

// Runs a real wall window with its web server on the loopback and speaks to it over sockets,
// through raw HTTP exchanges or a QWebSocket, then compares the answers with the window's own
// state. Dialogs are played by script: onExec acts in place of the user, and shown and kinds()
// tell what would have appeared on screen. Since an answer and the change it asks for need not
// come together, the tests wait with waitUntil before they look at the wall. A test that needs a
// slot to play calls assign first.
class WebRemoteTest : public WebRemoteFixture {
protected:
    // The token is read at the moment of the call, so a command sent after the token has changed
    // carries the new one.
    HttpAnswer post(const QByteArray& path, const QByteArray& body = {})
    {
        return exchange(port, request("POST", path, port, token(), body));
    }
    // Each call is a fresh GET, so waiting on it polls what the server publishes, which may lag
    // behind the window. The status is not looked at: a refused request gives an object without
    // the wall's fields, and toBool() reads a missing field as false.
    QJsonObject wallJson() { return exchange(port, request("GET", "/api/wall", port, token())).json(); }
};

TEST_F(WebRemoteTest, OffUntilChosenAndThenStoredWithItsPort)
{
    start(false);
    EXPECT_FALSE(wallWindow->webRemote().isListening());
    // Status 0 is no HTTP status: it stands for no answer at all, as opposed to a refusal.
    EXPECT_EQ(exchange(port, request("GET", "/", port)).status, 0);

    // Options › Live control turns it on; the dialog shows the address with
    // the token and a code to scan.
    script.onExec = [&](QDialog* dialog) {
        // Acts while the dialog is up. Accepted puts the box and the port into force; the second
        // visit below returns Rejected and only reads.
        part<QCheckBox>(*dialog, "WebRemoteEnabled")->setChecked(true);
        part<QSpinBox>(*dialog, "WebRemotePort")->setValue(port);
        return int(QDialog::Accepted);
    };
    action(*wallWindow, "LiveControlItem")->trigger();
    ASSERT_TRUE(wallWindow->webRemote().isListening());
    EXPECT_EQ(wallWindow->webRemote().port(), port);
    EXPECT_EQ(exchange(port, request("GET", "/api/wall", port, token())).status, 200);

    QString address;
    QString code;
    script.onExec = [&](QDialog* dialog) {
        address = part<QLabel>(*dialog, "WebRemoteAddress")->text();
        // Only the presence of a picture is recorded; what the code says is not decoded.
        code = part<QLabel>(*dialog, "WebRemoteCode")->pixmap().isNull() ? QString() : QStringLiteral("code");
        return int(QDialog::Rejected);
    };
    action(*wallWindow, "LiveControlItem")->trigger();
    // The token follows the '#', and a browser keeps that part of an address to itself: it is not
    // sent in the HTTP request.
    EXPECT_EQ(address, QStringLiteral("http://127.0.0.1:%1/#token=%2").arg(port).arg(QString::fromLatin1(token())));
    EXPECT_EQ(code, QStringLiteral("code"));

    // The next start listens again, with the same token.
    const QByteArray before = token();
    // Emptied first, because assigning alone would build the new window while the old one still
    // lived on the same config folder. What the new window knows can then only come from what the
    // old one stored.
    wallWindow.reset();
    wallWindow = std::make_unique<WallWindow>(AudioOutputKind::Driven, config.path());
    wallWindow->setProgramFolder(program.path());
    wallWindow->createDialogs();
    ASSERT_TRUE(wallWindow->runStartup());
    EXPECT_TRUE(wallWindow->webRemote().isListening());
    EXPECT_EQ(token(), before);
    EXPECT_EQ(token().size(), 32);
}

TEST_F(WebRemoteTest, ANewTokenShutsTheOldOneOut)
{
    const QByteArray old = token();
    // The dialog is left with Rejected, yet the token must have changed: the button works at once
    // and cancelling does not bring the old token back.
    script.onExec = [](QDialog* dialog) {
        part<QPushButton>(*dialog, "WebRemoteNewToken")->click();
        return int(QDialog::Rejected);
    };
    action(*wallWindow, "LiveControlItem")->trigger();
    // Asserted, since with an unchanged token the two requests below would have to give 401 and
    // 200 for the same bytes.
    ASSERT_NE(token(), old);
    EXPECT_EQ(exchange(port, request("GET", "/api/wall", port, old)).status, 401);
    EXPECT_EQ(exchange(port, request("GET", "/api/wall", port, token())).status, 200);
}

TEST_F(WebRemoteTest, APortInUseIsReported)
{
    // Port 0 lets the system pick a free port. The socket lives to the end of the test, so the
    // port is still taken when the window tries it.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    port = squatter.serverPort();
    // Cleared so that the count below holds only what this start shows. Exactly one error is
    // wanted, neither silence nor a repeat.
    script.shown.clear();
    start(true);
    EXPECT_FALSE(wallWindow->webRemote().isListening());
    ASSERT_EQ(script.kinds().count(QStringLiteral("error")), 1);
}

// What every remote may be refused, and with which status.
TEST_F(WebRemoteTest, RefusesWhatIsNotForIt)
{
    // Slot 1 gets a sound so that a press slipping through would really play, which the check
    // after the loop relies on. Slot 2 stays empty for the 409.
    assign(1);
    // A valid Host line for the requests written out by hand, so that they fail for the reason
    // they name and not for their host.
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    struct Case {
        const char* what;
        QByteArray bytes;
        int status;
    };
    const QByteArray big(9000, 'a');
    // The statuses also fix the order of the checks. A foreign host gives 403 even with the right
    // token, so the host comes before the token; chunks sent without a token give 501 and not 401,
    // so the form of the body comes before it too. The body of 100000 bytes is only announced and
    // never sent: the 413 must come from the header alone. The TLS bytes need their length of 11
    // spelled out, because a zero byte among them would end a C string early.
    const std::vector<Case> cases{
        {"no token", request("GET", "/api/wall", port), 401},
        {"a wrong token", request("GET", "/api/wall", port, QByteArray(32, 'f')), 401},
        {"a command without token", request("POST", "/api/slots/1/press", port), 401},
        {"the token in the address, not the header", request("POST", "/api/slots/1/press?token=" + token(), port), 401},
        {"another site's name (DNS rebinding)",
         "GET / HTTP/1.1\r\nHost: attacker.example:" + QByteArray::number(port) + "\r\n\r\n", 403},
        {"another site's name, with the token",
         "POST /api/stop_all HTTP/1.1\r\nHost: attacker.example\r\nX-Tafelton-Token: " + token()
             + "\r\nContent-Length: 0\r\n\r\n",
         403},
        {"no Host at all", "GET / HTTP/1.1\r\n\r\n", 400},
        {"a command by GET", request("GET", "/api/slots/1/press", port, token()), 405},
        {"slot 31", request("POST", "/api/slots/31/press", port, token()), 404},
        {"slot 0", request("POST", "/api/slots/0/press", port, token()), 404},
        {"a slot that is no number", request("POST", "/api/slots/x/press", port, token()), 404},
        {"a path of the file system", request("GET", "/../../etc/passwd", port, token()), 404},
        {"an empty slot", request("POST", "/api/slots/2/press", port, token()), 409},
        {"a favourite that is not there", request("POST", "/api/favourites/1/choose", port, token()), 404},
        {"a head too large", "GET / HTTP/1.1\r\n" + host + "X-Big: " + big + "\r\n\r\n", 431},
        {"a body too large",
         "POST /api/stop_all HTTP/1.1\r\n" + host + "X-Tafelton-Token: " + token()
             + "\r\nContent-Length: 100000\r\n\r\n",
         413},
        {"a body in chunks", "POST /api/stop_all HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         501},
        {"a TLS greeting", QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11), 400},
        {"HTTP/2", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", 505},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HttpAnswer answer = exchange(port, c.bytes);
        EXPECT_EQ(answer.status, c.status) << answer.body.toStdString();
        // An error repeats its status in a JSON body, even when the bytes were no readable
        // request. With no answer at all the status is 0 and there is no body to look at.
        if (answer.status >= 400) {
            EXPECT_EQ(answer.json().value(QStringLiteral("status")).toInt(), c.status) << answer.body.toStdString();
        }
        // No other site may read or send with the user's browser.
        EXPECT_TRUE(answer.header("access-control-allow-origin").isEmpty());
        // A browser adds cookies to requests by itself. Without one, a page has to put the token
        // into the header on its own.
        EXPECT_TRUE(answer.header("set-cookie").isEmpty());
    }
    // Nothing of it reached the wall, and no file dialog opened for the
    // empty slot.
    EXPECT_FALSE(wallWindow->wall().isPlaying(1));
    EXPECT_FALSE(script.kinds().contains(QStringLiteral("open")));
}

TEST_F(WebRemoteTest, ConnectionsHeldOpenDoNotKeepARemoteOut)
{
    // Opened a batch at a time, each taken by the server before the next,
    // so that the figures do not wait on the kernel's retries.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    // Twenty more than the server holds, so that both filling up and refusing are seen.
    const int total = WebServer::kMaxConnections + 20;
    while (int(held.size()) < total) {
        for (int i = 0; i < 30 && int(held.size()) < total; ++i) {
            // The pointers keep the sockets open to the end of the test; a QTcpSocket can be
            // neither copied nor moved into the vector.
            held.push_back(std::make_unique<QTcpSocket>());
            held.back()->connectToHost(QHostAddress::LocalHost, quint16(port));
        }
        const int opened = int(held.size());
        // Up to the limit the second figure asks for 0 refusals and only the open connections
        // count. Ten sockets past the limit, connections() must stand at the limit and refused()
        // at ten or more.
        ASSERT_TRUE(waitUntil(
            [&] {
                return wallWindow->webRemote().connections() == std::min(opened, WebServer::kMaxConnections)
                    && wallWindow->webRemote().refused()
                    >= std::uint64_t(std::max(0, opened - WebServer::kMaxConnections));
            },
            std::chrono::milliseconds(10000)));
    }
    // The held sockets are still open on this side, so the test itself has made no room for this
    // request.
    const HttpAnswer answer = exchange(port, request("GET", "/api/wall", port, token()));
    EXPECT_EQ(answer.status, 200);
}

TEST_F(WebRemoteTest, APressFiresAsAClickAndAStopStopsEvenUnderAutostop)
{
    assign(1);
    assign(2);
    // The 200 tells that the command was taken; whether the slot plays is waited for separately.
    EXPECT_EQ(post("/api/slots/1/press").status, 200);
    ASSERT_TRUE(waitUntil([&] { return wallWindow->wall().isPlaying(1); }));
    EXPECT_EQ(wallWindow->wall().origin(1), PressOrigin::Web);
    // On the driven output: the slot's frames are mixed.
    wallWindow->engine().render(4410);
    EXPECT_EQ(wallWindow->wall().color(1), wallWindow->wall().colors().playing);

    wallWindow->switches().setAutostop(true);
    EXPECT_EQ(post("/api/slots/1/stop").status, 200);
    ASSERT_TRUE(waitUntil([&] { return !wallWindow->wall().isPlaying(1); }));
    EXPECT_EQ(wallWindow->wall().color(1), wallWindow->wall().colors().played);

    // Autostop is still on, and both slots are expected to play together, which gives stop_all two
    // of them to end.
    EXPECT_EQ(post("/api/slots/1/press").status, 200);
    EXPECT_EQ(post("/api/slots/2/press").status, 200);
    ASSERT_TRUE(waitUntil([&] { return wallWindow->wall().isPlaying(1) && wallWindow->wall().isPlaying(2); }));
    EXPECT_EQ(post("/api/stop_all").status, 200);
    ASSERT_TRUE(waitUntil([&] { return !wallWindow->wall().isPlaying(1) && !wallWindow->wall().isPlaying(2); }));
}

TEST_F(WebRemoteTest, TalkOverIsLatchedAndReleasedAndShown)
{
    EXPECT_EQ(post("/api/talkover", "{\"on\": true}").status, 200);
    ASSERT_TRUE(waitUntil([&] { return wallWindow->talkOver().isEngaged(); }));
    ASSERT_TRUE(waitUntil([&] { return wallJson().value(QStringLiteral("talkover")).toBool(); }));
    EXPECT_EQ(post("/api/talkover", "{\"on\": false}").status, 200);
    ASSERT_TRUE(waitUntil([&] { return !wallWindow->talkOver().isEngaged(); }));
    ASSERT_TRUE(waitUntil([&] {
        // A missing field would also read as false, so its type is checked first; otherwise a
        // failed request would pass for a released talk-over.
        const QJsonValue value = wallJson().value(QStringLiteral("talkover"));
        return value.isBool() && !value.toBool();
    }));
    // The body has to be a JSON object with a true boolean: the number 1 is refused, not taken for
    // true.
    for (const QByteArray& bad : {QByteArray(), QByteArray("on"), QByteArray("{\"on\": 1}")})
        EXPECT_EQ(post("/api/talkover", bad).status, 400) << bad.toStdString();
    EXPECT_FALSE(wallWindow->talkOver().isEngaged());
}

TEST_F(WebRemoteTest, TheWallIsReadWithItsSlotsCartAndSwitches)
{
    assign(3);
    // These characters mean something in HTML or JSON. The title must come back exactly as given,
    // with no HTML escapes in it.
    wallWindow->wall().renameSlot(3, QStringLiteral("News <bed> & \"more\""));
    wallWindow->pressSlot(3);
    // Slots count from 1 and the array from 0, so slot 3 is at index 2.
    ASSERT_TRUE(waitUntil([&] {
        const QJsonArray list = wallJson().value(QStringLiteral("slots")).toArray();
        return list.size() == 30 && list[2].toObject().value(QStringLiteral("state")) == QStringLiteral("playing");
    }));
    // One answer serves all the checks below, so that they speak of the same moment.
    const QJsonObject wall = wallJson();
    const QJsonObject slot = wall.value(QStringLiteral("slots")).toArray()[2].toObject();
    EXPECT_EQ(slot.value(QStringLiteral("number")).toInt(), 3);
    EXPECT_EQ(slot.value(QStringLiteral("title")).toString(), QStringLiteral("News <bed> & \"more\""));
    // No frames have been rendered in this test, so this is still the tone's full length.
    EXPECT_EQ(slot.value(QStringLiteral("secondsLeft")).toInt(), 2);
    EXPECT_FALSE(slot.value(QStringLiteral("looping")).toBool());
    EXPECT_FALSE(slot.value(QStringLiteral("preListening")).toBool());
    EXPECT_EQ(wall.value(QStringLiteral("slots")).toArray()[0].toObject().value(QStringLiteral("state")),
              QStringLiteral("empty"));
    EXPECT_EQ(wall.value(QStringLiteral("cart")).toObject().value(QStringLiteral("name")).toString(),
              wallWindow->languageLines()[LanguageLine::UntitledCart]);
    EXPECT_FALSE(wall.value(QStringLiteral("autostop")).toBool());
    EXPECT_TRUE(wall.value(QStringLiteral("talkover")).isBool());
    EXPECT_TRUE(wall.value(QStringLiteral("favourites")).toObject().value(QStringLiteral("entries")).isArray());
    // No file path ever leaves the program.
    EXPECT_FALSE(QJsonDocument(wall).toJson().contains("tone_44k.wav"));
}

TEST_F(WebRemoteTest, EventsGreetWithTheWallAndFollowEveryChange)
{
    assign(2);
    QWebSocket socket;
    std::vector<QJsonObject> messages;
    QObject::connect(&socket, &QWebSocket::textMessageReceived,
                     [&](const QString& text) { messages.push_back(QJsonDocument::fromJson(text.toUtf8()).object()); });
    // The token stands in the address here, which a command is refused for: a browser's WebSocket
    // cannot set a header of its own.
    socket.open(
        QUrl(QStringLiteral("ws://127.0.0.1:%1/api/events?token=%2").arg(port).arg(QString::fromLatin1(token()))));
    // Nothing has been changed or asked for yet; the first message comes from connecting alone.
    ASSERT_TRUE(waitUntil([&] { return !messages.empty(); }));
    EXPECT_EQ(messages.front().value(QStringLiteral("type")), QStringLiteral("wall"));
    EXPECT_EQ(messages.front().value(QStringLiteral("slots")).toArray().size(), 30);

    // Searches everything received since the last clear(). A message without a slot gives number
    // 0, which is no slot's number and so matches none.
    const auto sawSlot = [&](int n, const char* state) {
        for (const QJsonObject& m : messages) {
            const QJsonObject slot = m.value(QStringLiteral("slot")).toObject();
            if (slot.value(QStringLiteral("number")).toInt() == n
                && slot.value(QStringLiteral("state")) == QLatin1String(state))
                return true;
        }
        return false;
    };
    wallWindow->pressSlot(2);
    ASSERT_TRUE(waitUntil([&] { return sawSlot(2, "playing"); }));
    // The countdown, once a second while it plays.
    messages.clear();
    // 44100 frames are one second at 44.1 kHz, which takes the tone from 2 seconds left to 1. The
    // tick is called by hand, so the test does not wait for a clock.
    wallWindow->engine().render(44100);
    wallWindow->wall().countdownTick();
    ASSERT_TRUE(waitUntil([&] {
        for (const QJsonObject& m : messages)
            if (m.value(QStringLiteral("slot")).toObject().value(QStringLiteral("secondsLeft")).toInt() == 1)
                return true;
        return false;
    }));
    wallWindow->pressSlot(2);
    ASSERT_TRUE(waitUntil([&] { return sawSlot(2, "played"); }));
    wallWindow->switches().setAutostop(true);
    ASSERT_TRUE(waitUntil([&] {
        for (const QJsonObject& m : messages)
            if (m.value(QStringLiteral("type")) == QStringLiteral("state")
                && m.value(QStringLiteral("autostop")).toBool())
                return true;
        return false;
    }));
}

TEST_F(WebRemoteTest, EventsAreRefusedWithoutTheTokenOrFromAnotherSite)
{
    struct Case {
        const char* what;
        QString token;
        QString origin;
    };
    // The last one has the right token, so only its origin can be the reason for the refusal.
    const std::vector<Case> cases{
        {"no token", QString(), QString()},
        {"a wrong token", QString(32, QLatin1Char('0')), QString()},
        {"another site's page", QString::fromLatin1(token()), QStringLiteral("http://attacker.example")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWebSocket socket(c.origin);
        bool greeted = false;
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [&] { greeted = true; });
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/api/events?token=%2").arg(port).arg(c.token)));
        // Ends on either outcome, a greeting or a closed connection. The further 300 ms give a
        // late greeting time to arrive; neither result is used, as the check below decides.
        waitUntil([&] { return greeted || socket.state() == QAbstractSocket::UnconnectedState; });
        waitUntil([&] { return greeted; }, std::chrono::milliseconds(300));
        EXPECT_FALSE(greeted);
    }
}

TEST_F(WebRemoteTest, AFavouriteIsChosenWithoutAQuestionOrRefusedWithItsReason)
{
    // A cart on disk, made by the program itself.
    assign(4);
    const QString cart = config.filePath(QStringLiteral("morning.cart"));
    wallWindow->document().writeCart(cart);
    wallWindow->favourites().setFavouritesFolder(config.path());
    wallWindow->favourites().addFavourite({QStringLiteral("Morning"), cart});
    // No such file is ever written, so this favourite can be listed but not opened.
    wallWindow->favourites().addFavourite({QStringLiteral("Gone"), config.filePath(QStringLiteral("gone.cart"))});
    ASSERT_TRUE(waitUntil([&] {
        return wallJson()
                   .value(QStringLiteral("favourites"))
                   .toObject()
                   .value(QStringLiteral("entries"))
                   .toArray()
                   .size()
            == 2;
    }));

    wallWindow->document().markModified();
    ASSERT_TRUE(waitUntil(
        [&] { return wallJson().value(QStringLiteral("cart")).toObject().value(QStringLiteral("unsaved")).toBool(); }));
    script.shown.clear();
    // A remote cannot answer the question about unsaved changes, so the choice is refused with a
    // code it can act on.
    HttpAnswer answer = post("/api/favourites/1/choose");
    EXPECT_EQ(answer.status, 409);
    EXPECT_EQ(answer.json().value(QStringLiteral("code")), QStringLiteral("unsaved_changes"));
    EXPECT_TRUE(script.shown.empty());  // nothing on the studio screen

    // Opening the cart again clears the mark of unsaved changes; with it, the next refusal could
    // come from the mark instead of the missing file.
    ASSERT_TRUE(wallWindow->document().openCartFile(cart));  // unchanged from here
    ASSERT_FALSE(wallWindow->document().isModified());
    ASSERT_TRUE(waitUntil([&] {
        return !wallJson().value(QStringLiteral("cart")).toObject().value(QStringLiteral("unsaved")).toBool();
    }));
    answer = post("/api/favourites/2/choose");
    EXPECT_EQ(answer.status, 409);
    EXPECT_TRUE(answer.json().value(QStringLiteral("error")).toString().contains(QStringLiteral("gone.cart")));
    EXPECT_TRUE(script.shown.empty());

    // Slot 4 must be empty beforehand, or finding it assigned would not show that the cart was
    // loaded.
    wallWindow->wall().emptyAllSlots();
    answer = post("/api/favourites/1/choose");
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    EXPECT_TRUE(wallWindow->wall().items()[4].isAssigned());
    // The address counts favourites from 1, selected() from 0: favourite 1 is entry 0. In items()
    // above, by contrast, slot 4 is index 4.
    EXPECT_EQ(wallWindow->favourites().selected(), 0);
    EXPECT_TRUE(script.shown.empty());
}

}  // namespace
