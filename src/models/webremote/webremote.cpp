/*
 * Links the wall, the cart, the favourites and the switches on the GUI thread to a web server
 * living on a thread of its own. Outwards, the publish methods build complete JSON values from the
 * current state and queue them to the server. Inwards, commands wait in the inbox until
 * takeWaiting() empties it, while a favourites choice comes as a queued call with a ticket and is
 * answered under it. apply() alone starts and stops the listening, and it blocks until the server
 * has done so, which keeps m_port and m_problem in step with it.
 */
#include "models/webremote/webremote.h"

#include "models/base/datafolder.h"
#include "models/base/dialogservice.h"
#include "models/base/errors.h"
#include "models/base/version.h"
#include "models/documents/cartdocument.h"
#include "models/favourites/favourites.h"
#include "models/files/regularfile.h"
#include "models/i18n/languagelines.h"
#include "models/prelisten/prelisten.h"
#include "models/settings/settingsswitches.h"
#include "models/talkover/talkover.h"
#include "wall/cartwall.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostInfo>
#include <QJsonArray>
#include <QNetworkInterface>

namespace tafelton {

namespace {

// The page's files are a few kilobytes; anything much larger is not ours.
constexpr qint64 kMaxPageFileBytes = qint64{256} * 1024;

// A stored 0x00FF8000 has blue FF, green 80 and red 00, and becomes "#0080ff". Each part is padded
// to two digits, since CSS would read a shorter string differently.
QString cssColour(StoredColor colour)
{
    // Stored as 0x00BBGGRR.
    const unsigned r = colour & 0xFFu;
    const unsigned g = (colour >> 8) & 0xFFu;
    const unsigned b = (colour >> 16) & 0xFFu;
    return QStringLiteral("#%1%2%3")
        .arg(r, 2, 16, QLatin1Char('0'))
        .arg(g, 2, 16, QLatin1Char('0'))
        .arg(b, 2, 16, QLatin1Char('0'));
}

}  // namespace

WebRemote::WebRemote(WebRemoteSettings& settings, const Parts& parts, QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_wall(parts.wall),
      m_document(parts.document),
      m_favourites(parts.favourites),
      m_switches(parts.switches),
      m_lines(parts.lines),
      m_dialogs(parts.dialogs),
      m_window(parts.window),
      // These run on the server's thread: they only hand over.
      m_inbox([this] { QMetaObject::invokeMethod(this, &WebRemote::takeWaiting, Qt::QueuedConnection); })
{
    // Built without a parent, because Qt does not move an object that has one to another thread.
    // Both callbacks run on the server's thread, so the favourites are reached only through a
    // queued call to this object.
    m_server = new WebServer([this](const RemoteCommand& command) { return m_inbox.pushWeb(command); },
                             [this](int favourite, std::uint64_t ticket) {
                                 QMetaObject::invokeMethod(
                                     this, [this, favourite, ticket] { chooseFavourite(favourite, ticket); },
                                     Qt::QueuedConnection);
                             });
    m_server->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("tafelton-web"));
    m_thread.start();

    connect(&m_wall, &CartWall::slotChanged, this, &WebRemote::publishSlot);
    connect(&m_document, &CartDocument::modifiedChanged, this, &WebRemote::publishFields);
    connect(&m_document, &CartDocument::captionChanged, this, &WebRemote::publishFields);
    connect(&m_favourites, &Favourites::listChanged, this, &WebRemote::publishFields);
    connect(&m_favourites, &Favourites::selectionChanged, this, &WebRemote::publishFields);
    connect(&m_switches, &SettingsSwitches::autostopChanged, this, &WebRemote::publishFields);
    // Before start() a changed choice needs no action: start() reads the settings itself.
    connect(&m_settings, &WebRemoteSettings::choiceChanged, this, [this] {
        if (m_started)
            apply();
    });
    connect(&m_settings, &WebRemoteSettings::tokenChanged, this, [this](const QByteArray& token) {
        // The token is captured by value, as the call runs later on the other thread.
        // listeningChanged() follows because pageAddress() contains the token.
        onServer([server = m_server, token] { server->setToken(token); });
        emit listeningChanged();
    });
    // Queued ahead of any start, so the server already holds the whole wall when it begins to
    // listen.
    publishAllSlots();
    publishFields();
}

WebRemote::~WebRemote()
{
    // The server is deleted on the thread it lives on, and the call blocks until that is done.
    // Quitting the thread first would leave nobody to run the deletion, and wait() must return
    // before m_thread is destroyed, as a QThread must not be destroyed while running.
    WebServer* const server = m_server;
    QMetaObject::invokeMethod(
        server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

// Calls run in the order they were queued, but after the caller has gone on, so a callable must
// hold its data by value and not refer to the caller's locals.
template <typename F>
void WebRemote::onServer(F&& call)
{
    QMetaObject::invokeMethod(m_server, std::forward<F>(call), Qt::QueuedConnection);
}

void WebRemote::setTalkOver(TalkOver* talkOver)
{
    m_talkOver = talkOver;
    // The unique connection keeps a second call with the same object from publishing everything
    // twice.
    if (m_talkOver)
        connect(m_talkOver, &TalkOver::engagedChanged, this, &WebRemote::publishFields, Qt::UniqueConnection);
    publishFields();
}

void WebRemote::setPreListen(PreListen* preListen)
{
    m_preListen = preListen;
    if (m_preListen)
        connect(m_preListen, &PreListen::changed, this, &WebRemote::publishAllSlots, Qt::UniqueConnection);
    publishAllSlots();
}

void WebRemote::enableForThisRun(std::optional<int> port)
{
    // The stored port is read now, so a port changed in the settings later does not move this
    // run's server.
    m_runPort = port.value_or(m_settings.choice().port);
    if (m_started)
        apply();
}

void WebRemote::start()
{
    m_started = true;
    // Queued before apply() starts the server, so the texts are there before the first page is
    // served.
    showTexts();
    apply();
}

void WebRemote::stop()
{
    m_started = false;
    apply();
}

// Brings the server in line with the choice in force and may be called at any time. It stops a
// running server that is no longer wanted, leaves one alone that already matches, and otherwise
// starts with freshly read options.
void WebRemote::apply()
{
    WebRemoteSettings::Choice wanted = m_settings.choice();
    // The command line wins over the stored choice, even one that is switched off or open to all
    // interfaces.
    if (m_runPort) {
        wanted.enabled = true;
        wanted.port = *m_runPort;
        wanted.allInterfaces = false;
    }
    if (!m_started || !wanted.enabled) {
        if (m_port != 0) {
            // Blocks, so the server has handled the stop before listeningChanged() tells that it
            // no longer listens.
            QMetaObject::invokeMethod(
                m_server, [server = m_server] { server->stop(); }, Qt::BlockingQueuedConnection);
            m_port = 0;
            emit listeningChanged();
        }
        return;
    }
    // A failed start leaves m_port at 0, so the same choice is tried again at the next call
    // instead of being taken for running.
    if (m_port != 0 && wanted == m_running)
        return;  // already so: the port is not let go of for nothing
    m_running = wanted;
    WebServer::Options options;
    options.port = wanted.port;
    options.allInterfaces = wanted.allInterfaces;
    options.token = m_settings.token();
    options.hosts = hostNames(wanted.allInterfaces);
    options.page = readPage();
    QString problem;
    int port = 0;
    // The blocking call is what allows the capture by reference: options, problem and port are
    // locals of this method and must outlive the lambda's run.
    QMetaObject::invokeMethod(
        m_server,
        [&] {
            problem = m_server->start(options);
            port = m_server->port();
        },
        Qt::BlockingQueuedConnection);
    m_port = port;
    m_problem = problem;
    emit listeningChanged();
    if (!problem.isEmpty()) {
        // Never quietly deaf: the user expects the remote to answer.
        m_dialogs.error(m_window, kApplicationTitle,
                        m_lines[LanguageLine::WebRemotePortFailed].arg(wanted.port).arg(problem));
    } else if (!options.page.problem.isEmpty()) {
        m_problem = QString::fromUtf8(options.page.problem);
        m_dialogs.error(m_window, kApplicationTitle, m_lines[LanguageLine::WebRemotePageMissing].arg(m_problem));
    }
}

// Reads the three files on the GUI thread, before the server is involved. A file that fails leaves
// its part empty and the others are still read; only the first problem is kept, so with all three
// missing the message names index.html.
WebPage WebRemote::readPage() const
{
    WebPage page;
    const QDir folder(QDir(m_programFolder.isEmpty() ? dataFolder() : m_programFolder).filePath(QStringLiteral("web")));
    const auto read = [&](const char* name, QByteArray& into) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        try {
            const RegularFileBytes file = readRegularFile(path, kMaxPageFileBytes);
            if (file.refusal == FileRefusal::None) {
                into = file.bytes;
                return;
            }
            if (page.problem.isEmpty())
                page.problem = (file.refusal == FileRefusal::Missing        ? QStringLiteral("%1 is missing")
                                    : file.refusal == FileRefusal::TooLarge ? QStringLiteral("%1 is too large")
                                                                            : QStringLiteral("%1 is not a file"))
                                   .arg(QDir::toNativeSeparators(path))
                                   .toUtf8();
        } catch (const Error& e) {
            if (page.problem.isEmpty())
                page.problem = e.message().toUtf8();
        }
    };
    read("index.html", page.html);
    read("remote.css", page.css);
    read("remote.js", page.script);
    return page;
}

// Names are in lower case throughout. A computer "studio" in the domain "lan" gives "studio",
// "studio.local" and "studio.lan", besides its addresses and the loopback names.
QSet<QByteArray> WebRemote::hostNames(bool allInterfaces) const
{
    QSet<QByteArray> hosts{"localhost", "127.0.0.1", "::1"};
    if (!allInterfaces)
        return hosts;
    const QByteArray name = QHostInfo::localHostName().toLower().toUtf8();
    if (!name.isEmpty()) {
        hosts.insert(name);
        hosts.insert(name + ".local");
    }
    const QString domain = QHostInfo::localDomainName().toLower();
    if (!name.isEmpty() && !domain.isEmpty())
        hosts.insert(name + '.' + domain.toUtf8());
    for (QHostAddress address : QNetworkInterface::allAddresses()) {
        // Without its scope an address such as fe80::1%eth0 is entered as fe80::1. The loop works
        // on copies to allow this.
        address.setScopeId(QString());
        hosts.insert(address.toString().toLower().toUtf8());
    }
    return hosts;
}

// Empty while nothing listens, so a caller can tell that there is no address to show.
QString WebRemote::pageAddress() const
{
    if (m_port == 0)
        return {};
    QString host = QStringLiteral("127.0.0.1");
    if (m_running.allInterfaces && !m_runPort) {
        // A phone seldom resolves this computer's name: its address it reaches.
        for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
            // The first IPv4 address that is not loopback is taken; with none, the loopback
            // address stays.
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
                host = address.toString();
                break;
            }
        }
    }
    // The token stands in the fragment, which a browser does not send with its request for the
    // page.
    return QStringLiteral("http://%1:%2/#token=%3").arg(host).arg(m_port).arg(QString::fromLatin1(m_settings.token()));
}

void WebRemote::takeWaiting()
{
    // As the other remotes: one at a time, and back to the event loop once
    // a few milliseconds are used.
    constexpr qint64 kTurnMs = 4;
    QElapsedTimer turn;
    turn.start();
    RemoteInbox::Taken taken;
    // At least one command is taken per turn, however slow it is. Taking them singly lets the
    // clock be checked between two commands, so what is left stays in the inbox.
    do {
        taken = m_inbox.take(1);
        // Stop all goes out ahead of the command taken with it, so that command is not undone by
        // it.
        if (taken.stopAll)
            emit command(RemoteCommand{RemoteCommand::Kind::StopAll, 0, PressOrigin::Web});
        for (const RemoteCommand& remote : taken.commands) {
            if (remote.kind == RemoteCommand::Kind::TalkOver) {
                if (m_talkOver)
                    m_talkOver->setEngaged(remote.engaged);
            } else {
                emit command(remote);
            }
        }
    } while (taken.more && turn.elapsed() < kTurnMs);
    // A new queued call, not a longer loop, lets clicks and painting in between when many commands
    // wait.
    if (taken.more)
        QMetaObject::invokeMethod(this, &WebRemote::takeWaiting, Qt::QueuedConnection);
}

void WebRemote::chooseFavourite(int favourite, std::uint64_t ticket)
{
    // Remotes count favourites from 1 and the list counts from 0: number 3 picks entry 2.
    const Favourites::QuietChoice outcome = m_favourites.chooseWithoutAsking(favourite - 1);
    int status = 200;
    QByteArray code;
    QString reason = outcome.reason;
    using Refusal = Favourites::QuietChoice::Refusal;
    // Without a refusal the status stays 200 and the code empty. The last two cases keep the
    // reason the favourites gave, as only they know what failed. Each outcome reaches the answer
    // below, so the ticket is not left open.
    switch (outcome.refusal) {
    case Refusal::None: break;
    case Refusal::NoSuchFavourite:
        status = 404;
        code = "no_favourite";
        reason = QStringLiteral("There is no favourite of that number.");
        break;
    case Refusal::UnsavedChanges:
        status = 409;
        code = "unsaved_changes";
        reason = QStringLiteral("The cart on the wall has unsaved changes; save it on the studio screen first.");
        break;
    case Refusal::CartNotReadable:
        status = 409;
        code = "cart_not_readable";
        break;
    case Refusal::LoadFailed:
        status = 409;
        code = "cart_failed";
        break;
    }
    onServer([server = m_server, ticket, status, code, reason] { server->answerChoice(ticket, status, code, reason); });
}

void WebRemote::publishSlot(int slot)
{
    if (!SlotTable::isValidSlot(slot))
        return;
    const SlotRecord& record = m_wall.items()[slot];
    QString state = QStringLiteral("ready");
    // The order decides: a slot that is playing is reported so even in the played colour. That a
    // slot has been played is told by its colour alone.
    if (!record.isAssigned())
        state = QStringLiteral("empty");
    else if (m_wall.isPlaying(slot))
        state = QStringLiteral("playing");
    else if (m_wall.color(slot) == m_wall.colors().played)
        state = QStringLiteral("played");
    QString caption = m_wall.caption(slot);
    caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const bool playing = m_wall.isPlaying(slot);
    // Seconds are rounded up, so a playing slot shows 1 until its time is used up: 1 ms gives 1,
    // 2000 ms gives 2 and 2001 ms gives 3. A slot that is not playing sends null, which differs
    // from 0 seconds left.
    const QJsonObject object{
        {QStringLiteral("number"), slot},
        {QStringLiteral("title"), record.isAssigned() ? record.title : QString()},
        {QStringLiteral("state"), state},
        {QStringLiteral("caption"), caption},
        {QStringLiteral("colour"), cssColour(m_wall.color(slot))},
        {QStringLiteral("secondsLeft"), playing ? QJsonValue((m_wall.remainingMs(slot) + 999) / 1000) : QJsonValue()},
        {QStringLiteral("looping"), record.loops()},
        {QStringLiteral("preListening"), m_preListen != nullptr && m_preListen->isPreListening(slot)},
    };
    onServer([server = m_server, slot, object] { server->updateSlot(slot, object); });
}

void WebRemote::publishAllSlots()
{
    for (int n = 1; n <= kSlotCount; ++n)
        publishSlot(n);
}

// Builds all fields anew whichever of them changed, so no signal has to say what it was about.
void WebRemote::publishFields()
{
    const QString file = m_document.currentCartFile();
    QJsonArray entries;
    int number = 0;
    // Numbered from 1, to match the subtraction in chooseFavourite(); the selected entry is
    // shifted likewise.
    for (const Favourite& favourite : m_favourites.entries())
        entries.append(QJsonObject{{QStringLiteral("number"), ++number}, {QStringLiteral("name"), favourite.name}});
    // Talk-over is null when there is none to control, as distinct from false for one that is not
    // engaged.
    const QJsonObject fields{
        {QStringLiteral("cart"),
         QJsonObject{{QStringLiteral("name"),
                      file.isEmpty() ? m_lines[LanguageLine::UntitledCart] : QFileInfo(file).fileName()},
                     {QStringLiteral("unsaved"), m_document.isModified()}}},
        {QStringLiteral("favourites"),
         QJsonObject{{QStringLiteral("entries"), entries}, {QStringLiteral("selected"), m_favourites.selected() + 1}}},
        {QStringLiteral("autostop"), m_switches.autostop()},
        {QStringLiteral("talkover"), m_talkOver ? QJsonValue(m_talkOver->isEngaged()) : QJsonValue()},
    };
    onServer([server = m_server, fields] { server->updateFields(fields); });
}

// The texts are copied in the language of the moment, so this has to be called again after a
// change of language.
void WebRemote::showTexts()
{
    const std::map<QByteArray, QString> texts{
        {"title", kApplicationTitle},
        {"notConnected", m_lines[LanguageLine::WebPageNotConnected]},
        {"stopAll", m_lines[LanguageLine::WebPageStopAll]},
        {"talkOver", m_lines[LanguageLine::WebPageTalkOver]},
        {"favourites", m_lines[LanguageLine::WebPageFavourites]},
        {"noToken", m_lines[LanguageLine::WebPageNoToken]},
        {"unsaved", m_lines[LanguageLine::WebPageUnsaved]},
        {"refused", m_lines[LanguageLine::WebPageRefused]},
    };
    onServer([server = m_server, texts] { server->updateTexts(texts); });
}

}  // namespace tafelton
