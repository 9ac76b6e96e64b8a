// The web remote's page in a real browser: headless Chromium, driven over
// its DevTools protocol from here, loads the page from the program, shows
// the 30 slots, fires a slot with a tap, follows a press made in the window
// within 200 ms, and finds the program again after it stopped listening.
// Skipped where no Chromium is installed (scripts/deps.sh installs it).

#include "webremotefixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QWebSocket>
#include <unistd.h>

using namespace tafelton;
using namespace tafelton::test;

namespace {

// One browser, and one page in it, over the browser's DevTools socket.
class Browser {
public:
    // Stops the browser before the members are destroyed. The profile folder would otherwise be
    // removed while the browser is still writing into it.
    ~Browser()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Empty text when the browser runs; else why not.
    QString start(const QString& program)
    {
        // Port 0 lets the browser choose a free port, so parallel runs do not collide. It writes
        // its choice into the profile folder, and as that folder is new for each object, the file
        // found there cannot come from an earlier run.
        QStringList arguments{QStringLiteral("--headless"), QStringLiteral("--disable-gpu"),
                              QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                              QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                              // Containers give /dev/shm a few megabytes.
                              QStringLiteral("--disable-dev-shm-usage"), QStringLiteral("--window-size=1024,700"),
                              QStringLiteral("--remote-debugging-address=127.0.0.1"),
                              QStringLiteral("--remote-debugging-port=0"),
                              QStringLiteral("--user-data-dir=") + m_profile.path()};
        // Its sandbox cannot run as root (CI); users are not.
        if (::geteuid() == 0)
            arguments << QStringLiteral("--no-sandbox");
        arguments << QStringLiteral("about:blank");
        // Its complaints about a missing session bus are no concern here.
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(10000))
            return QStringLiteral("it did not start");
        QFile active(m_profile.filePath(QStringLiteral("DevToolsActivePort")));
        // The file may be there a moment before its content, so its size is checked too.
        if (!waitUntil([&] { return active.exists() && active.size() > 0; }, std::chrono::milliseconds(30000)))
            return QStringLiteral("it opened no DevTools port");
        active.open(QIODevice::ReadOnly);
        const QList<QByteArray> lines = active.readAll().split('\n');
        if (lines.size() < 2)
            return QStringLiteral("its DevTools port file reads oddly");
        // Sorts answers by the id of the call they belong to. Messages without an id are events
        // the browser sends unasked, and these are dropped.
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            if (message.contains(QStringLiteral("id")))
                m_answers[message.value(QStringLiteral("id")).toInt()] = message;
        });
        m_socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2")
                               .arg(QString::fromLatin1(lines[0].trimmed()), QString::fromLatin1(lines[1].trimmed()))));
        if (!waitUntil([&] { return m_socket.state() == QAbstractSocket::ConnectedState; }))
            return QStringLiteral("its DevTools socket did not open");
        return {};
    }

    // Sends one command and waits up to ten seconds for the answer with the same number, running
    // the event loop meanwhile. A timeout and an answer that reports an error both give an empty
    // object. onPage is false for commands to the browser itself, which must not carry a page's
    // session.
    QJsonObject call(const QString& method, const QJsonObject& params = {}, bool onPage = true)
    {
        const int id = ++m_lastId;
        QJsonObject message{
            {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}};
        if (onPage && !m_session.isEmpty())
            message.insert(QStringLiteral("sessionId"), m_session);
        m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
        // Looks with count(), because the index operator would add an empty entry and end the wait
        // at once. An answer that comes too late stays under its own number and cannot be taken
        // for that of a later call.
        if (!waitUntil([&] { return m_answers.count(id) != 0; }, std::chrono::milliseconds(10000)))
            return {};
        const QJsonObject answer = m_answers[id];
        m_answers.erase(id);
        return answer.value(QStringLiteral("result")).toObject();
    }

    // Creates the page, then attaches to it. With "flatten" the page's messages use this same
    // socket, marked with the session id, and call() adds that id from here on. True means
    // attached, not loaded, so a test still has to wait for the page.
    bool open(const QString& url)
    {
        const QString target = call(QStringLiteral("Target.createTarget"), {{QStringLiteral("url"), url}}, false)
                                   .value(QStringLiteral("targetId"))
                                   .toString();
        m_session = call(QStringLiteral("Target.attachToTarget"),
                         {{QStringLiteral("targetId"), target}, {QStringLiteral("flatten"), true}}, false)
                        .value(QStringLiteral("sessionId"))
                        .toString();
        return !m_session.isEmpty();
    }

    // Asks for the value itself and not a handle to an object in the page. The answer nests it:
    // call() takes off the outer "result", and the inner one holds "value". If the script fails,
    // for example because an element is not there yet, toString() gives an empty text, so a
    // waiting test simply tries again.
    QJsonValue evaluate(const QString& expression)
    {
        return call(QStringLiteral("Runtime.evaluate"),
                    {{QStringLiteral("expression"), expression}, {QStringLiteral("returnByValue"), true}})
            .value(QStringLiteral("result"))
            .toObject()
            .value(QStringLiteral("value"));
    }

    // A mouse press and release at the element's middle, as a tap lands.
    bool tap(const QString& selector)
    {
        // Fetches the box as JSON text, which comes back as one plain string. The selector stands
        // between single quotes in the script, so selectors passed in have to use double quotes.
        const QJsonObject box =
            QJsonDocument::fromJson(evaluate(QStringLiteral("JSON.stringify(document.querySelector('%1')"
                                                            ".getBoundingClientRect())")
                                                 .arg(selector))
                                        .toString()
                                        .toUtf8())
                .object();
        // No element matches the selector, so the script failed and there is no place to tap.
        if (box.isEmpty())
            return false;
        // A box at x 100 with a width of 80 is hit at 140. The box and the mouse events both count
        // from the page's visible corner, so no conversion is needed, but the element has to be in
        // view.
        const double x = box.value(QStringLiteral("x")).toDouble() + box.value(QStringLiteral("width")).toDouble() / 2;
        const double y = box.value(QStringLiteral("y")).toDouble() + box.value(QStringLiteral("height")).toDouble() / 2;
        // Each call waits for its answer, so the press has been handled before the release is
        // sent.
        for (const char* type : {"mousePressed", "mouseReleased"})
            call(QStringLiteral("Input.dispatchMouseEvent"),
                 {{QStringLiteral("type"), QLatin1String(type)},
                  {QStringLiteral("x"), x},
                  {QStringLiteral("y"), y},
                  {QStringLiteral("button"), QStringLiteral("left")},
                  {QStringLiteral("clickCount"), 1}});
        return true;
    }

private:
    // Declared first and therefore destroyed last, after the process that uses the folder.
    QTemporaryDir m_profile;
    QProcess m_process;
    QWebSocket m_socket;
    QString m_session;
    int m_lastId = 0;
    std::map<int, QJsonObject> m_answers;
};

class WebPageTest : public WebRemoteFixture {
protected:
    QString slotState(Browser& browser, int slot)
    {
        // Reads the state the page has put on the slot's element, so the tests see what a user of
        // the page sees and not what the program believes.
        return browser.evaluate(QStringLiteral("document.querySelector('[data-slot=\"%1\"]').dataset.state").arg(slot))
            .toString();
    }
    bool connected(Browser& browser)
    {
        return browser.evaluate(QStringLiteral("document.getElementById('status').className")).toString()
            == QStringLiteral("online");
    }
};

TEST_F(WebPageTest, ThePageShowsTheWallFiresItAndFollowsIt)
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        GTEST_SKIP() << "no chromium installed (scripts/deps.sh installs it)";
    assign(1);
    assign(2);
    Browser browser;
    const QString problem = browser.start(chromium);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    ASSERT_TRUE(browser.open(QStringLiteral("http://127.0.0.1:%1/").arg(port)));
    // Opening returns before the page has loaded and made its own connection to the program. The
    // checks after this need the slots that arrive over it.
    ASSERT_TRUE(waitUntil([&] { return connected(browser); }, std::chrono::milliseconds(15000)));

    EXPECT_EQ(browser.evaluate(QStringLiteral("document.querySelectorAll('#wall .slot').length")).toInt(), 30);
    EXPECT_EQ(slotState(browser, 1), QStringLiteral("ready"));
    // Slot 3 was not given a file above, so it shows that the page tells empty slots from loaded
    // ones.
    EXPECT_EQ(slotState(browser, 3), QStringLiteral("empty"));
    EXPECT_TRUE(browser.evaluate(QStringLiteral("document.querySelector('[data-slot=\"1\"]').textContent"))
                    .toString()
                    .startsWith(QStringLiteral("tone_44k")));

    // A tap fires the slot as a click does, on the driven output.
    ASSERT_TRUE(browser.tap(QStringLiteral("[data-slot=\"1\"]")));
    ASSERT_TRUE(waitUntil([&] { return wallWindow->wall().isPlaying(1); }));
    EXPECT_EQ(wallWindow->wall().origin(1), PressOrigin::Web);
    // The driven output moves on when it is asked to mix, so without this call the slot would have
    // been started but no sound taken from it.
    wallWindow->engine().render(4410);
    ASSERT_TRUE(waitUntil([&] { return slotState(browser, 1) == QStringLiteral("playing"); }));

    // A press in the window shows on the page within 200 ms.
    QElapsedTimer shown;
    // Starts before the press so that the whole way counts: the program's message, the page's
    // update and the round trip that reads it back. The wait allows 2000 ms so that a slow run
    // still ends in the comparison and reports its real time.
    shown.start();
    wallWindow->pressSlot(2);
    ASSERT_TRUE(
        waitUntil([&] { return slotState(browser, 2) == QStringLiteral("playing"); }, std::chrono::milliseconds(2000)));
    EXPECT_LT(shown.elapsed(), 200);

    // Talk-over from the page, latched and released.
    ASSERT_TRUE(waitUntil(
        [&] { return !browser.evaluate(QStringLiteral("document.getElementById('talkover').hidden")).toBool(); }));
    // The same button latches and releases. After the first tap the test checks the program and
    // then the page, so that the second tap comes when both agree that talk-over is on.
    ASSERT_TRUE(browser.tap(QStringLiteral("#talkover")));
    ASSERT_TRUE(waitUntil([&] { return wallWindow->talkOver().isEngaged(); }));
    ASSERT_TRUE(waitUntil([&] {
        return browser.evaluate(QStringLiteral("document.getElementById('talkover').getAttribute('aria-pressed')"))
            == QStringLiteral("true");
    }));
    ASSERT_TRUE(browser.tap(QStringLiteral("#talkover")));
    ASSERT_TRUE(waitUntil([&] { return !wallWindow->talkOver().isEngaged(); }));

    // Stop all from the page.
    ASSERT_TRUE(browser.tap(QStringLiteral("#stopall")));
    // One slot was started from the page and the other in the window; the button has to stop both.
    ASSERT_TRUE(waitUntil([&] { return !wallWindow->wall().isPlaying(1) && !wallWindow->wall().isPlaying(2); }));

    // The program goes away and comes back: the page says so, then finds it.
    wallWindow->webRemote().stop();
    // Nothing is reloaded from here on. The page has to notice the loss by itself, and later
    // connect again by itself.
    ASSERT_TRUE(waitUntil([&] { return !connected(browser); }, std::chrono::milliseconds(5000)));
    EXPECT_FALSE(
        browser.evaluate(QStringLiteral("document.getElementById('status').textContent")).toString().isEmpty());
    wallWindow->webRemote().start();
    ASSERT_TRUE(waitUntil([&] { return connected(browser); }, std::chrono::milliseconds(10000)));
    // Slot 1 began as "ready" and has played since. The reconnected page must show the wall's
    // present state, and it must do so as soon as it reports itself online, as there is no further
    // wait.
    EXPECT_EQ(slotState(browser, 1), QStringLiteral("played"));
}

}  // namespace
