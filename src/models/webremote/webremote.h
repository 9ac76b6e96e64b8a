#pragma once

#include "models/remote/remoteinbox.h"
#include "models/webremote/webremotesettings.h"
#include "models/webremote/webserver.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <optional>

class QWidget;

namespace tafelton {

class CartDocument;
class CartWall;
class DialogService;
class Favourites;
class LanguageLines;
class PreListen;
class SettingsSwitches;
class TalkOver;

// The web remote as the window sees it: starts and stops the server on its
// own thread as the settings say, keeps the server's copy of the wall up to
// date (every slot change, the cart, the favourites, Autostop, talk-over),
// and takes what remotes ask. Presses, stops, Stop all and talk-over come
// through a bounded, rate-capped inbox and leave as command(), which the
// window hands to the same commands as a click (SlotPresses), exactly as
// OSC and MIDI do; a favourites choice is made here without asking
// anything: one that would need a question is refused, with its reason, to
// the remote. GUI thread only; the server's thread only hands over.
class WebRemote : public QObject {
    Q_OBJECT

public:
    struct Parts {
        CartWall& wall;
        CartDocument& document;
        Favourites& favourites;
        const SettingsSwitches& switches;
        const LanguageLines& lines;
        DialogService& dialogs;
        QWidget* window;  // the parent of the message when the port cannot be had
    };

    WebRemote(WebRemoteSettings& settings, const Parts& parts, QObject* parent = nullptr);
    ~WebRemote() override;

    // Talk-over and pre-listen, where the window has them: the wall's
    // view carries their state and /api/talkover works only with one.
    void setTalkOver(TalkOver* talkOver);
    void setPreListen(PreListen* preListen);
    // The folder the page's files are read from ("web" in it).
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }

    // The command line's --web-remote: on for this run, on this computer
    // only, on port (the stored one when nullopt); nothing is stored.
    void enableForThisRun(std::optional<int> port);
    // Starts listening when the settings (or the command line) say so; a
    // port that cannot be had is reported.
    void start();
    void stop();

    bool isListening() const { return m_port != 0; }
    int port() const { return m_port; }
    // The page's address with its token, for the dialog and its QR code:
    // this computer's name when every interface listens, else 127.0.0.1.
    QString pageAddress() const;
    QString lastProblem() const { return m_problem; }
    // Any thread.
    int clients() const { return m_server->clients(); }
    int connections() const { return m_server->connections(); }
    std::uint64_t refused() const { return m_server->refused() + m_inbox.dropped(); }

    // The texts the page shows, from the language in use.
    void showTexts();

signals:
    // A press, stop or Stop all from a remote, for SlotPresses::remote.
    void command(const RemoteCommand& command);
    void listeningChanged();

private:
    void apply();
    void takeWaiting();
    void chooseFavourite(int favourite, std::uint64_t ticket);
    void publishSlot(int slot);
    void publishAllSlots();
    void publishFields();
    WebPage readPage() const;
    QSet<QByteArray> hostNames(bool allInterfaces) const;
    template <typename F>
    void onServer(F&& call);

    WebRemoteSettings& m_settings;
    CartWall& m_wall;
    CartDocument& m_document;
    Favourites& m_favourites;
    const SettingsSwitches& m_switches;
    const LanguageLines& m_lines;
    DialogService& m_dialogs;
    QWidget* m_window;
    TalkOver* m_talkOver = nullptr;
    PreListen* m_preListen = nullptr;
    QString m_programFolder;
    std::optional<int> m_runPort;  // set by --web-remote
    bool m_started = false;
    WebRemoteSettings::Choice m_running;  // what the server was last started with
    int m_port = 0;
    QString m_problem;
    // Before the server that fills it: it outlives the server's thread.
    RemoteInbox m_inbox;
    QThread m_thread;
    WebServer* m_server = nullptr;  // lives on m_thread
};

}  // namespace tafelton
