#pragma once

#include "gui/base/programdialog.h"
#include "models/settings/livesettings.h"
#include "models/webremote/webremotesettings.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tafelton {

class DialogService;
class LanguageLines;
class LiveControl;
class WebRemote;

// Options › Live control: the fade time, talk-over's amount and ramp, how
// long before its end a playing button warns (beside the fade: both are
// timings of the show on air), the OSC listener (on or off, its port, this
// computer only or every interface, with a plain warning for the latter),
// resetting the MIDI map, and the web remote (on or off, its port, where it
// listens, the page's address with its token as text and as a QR code).
// Shows what it is given and hands back what the user chose; nothing
// changes before OK, except a new token, which is made at once so that the
// code shown is the one to scan.
class LiveControlDialog : public ProgramDialog {
    Q_OBJECT

public:
    explicit LiveControlDialog(QWidget* parent);

    // Shows the settings with the OSC and MIDI figures, runs the dialog and
    // on OK stores what was chosen. GUI thread.
    void run(LiveSettings& settings, LiveControl& live, const LanguageLines& lines, DialogService& dialogs);

    // The web remote, where the window has one. GUI thread.
    void setWebRemote(WebRemoteSettings* settings, WebRemote* remote);

    void setChoices(int fadeMs, int endWarningSeconds, const LiveSettings::OscChoice& osc);
    void setTalkOver(int db, int rampMs);
    void setWebChoice(const WebRemoteSettings::Choice& choice);
    WebRemoteSettings::Choice webChoice() const;
    int fadeMs() const;
    int endWarningSeconds() const;
    int talkOverDb() const;
    int talkOverRampMs() const;
    LiveSettings::OscChoice osc() const;

private:
    QLabel* m_fadeLabel = nullptr;
    QDoubleSpinBox* m_fadeSeconds = nullptr;
    QLabel* m_talkOverLabel = nullptr;
    QSpinBox* m_talkOverDb = nullptr;
    QSpinBox* m_talkOverRamp = nullptr;
    QLabel* m_endWarningLabel = nullptr;
    QSpinBox* m_endWarningSeconds = nullptr;
    QCheckBox* m_oscEnabled = nullptr;
    QLabel* m_oscPortLabel = nullptr;
    QSpinBox* m_oscPort = nullptr;
    QCheckBox* m_oscAllInterfaces = nullptr;
    QLabel* m_oscWarning = nullptr;
    QLabel* m_oscStatus = nullptr;
    QLabel* m_remoteDropped = nullptr;
    QLabel* m_midiStatus = nullptr;
    QPushButton* m_resetMidiMap = nullptr;
    void showWebRemote(const LanguageLines& lines);

    QCheckBox* m_webEnabled = nullptr;
    QLabel* m_webPortLabel = nullptr;
    QSpinBox* m_webPort = nullptr;
    QCheckBox* m_webAllInterfaces = nullptr;
    QLabel* m_webWarning = nullptr;
    QLabel* m_webAddressLabel = nullptr;
    QLabel* m_webAddress = nullptr;
    QLabel* m_webCode = nullptr;
    QLabel* m_webStatus = nullptr;
    QPushButton* m_webNewToken = nullptr;
    WebRemoteSettings* m_webSettings = nullptr;
    WebRemote* m_webRemote = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    bool m_resetAsked = false;  // the user asked for the standard MIDI map back
};

}  // namespace tafelton
