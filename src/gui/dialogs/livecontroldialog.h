#pragma once

#include "gui/base/programdialog.h"
#include "models/settings/livesettings.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tafelton {

class DialogService;
class LanguageLines;
class LiveControl;

// Options › Live control: the fade time, the OSC listener (on or off, its
// port, this computer only or every interface, with a plain warning for the
// latter) and resetting the MIDI map. Shows what it is given and hands back
// what the user chose; nothing changes before OK.
class LiveControlDialog : public ProgramDialog {
    Q_OBJECT

public:
    explicit LiveControlDialog(QWidget* parent);

    // Shows the settings with the OSC and MIDI figures, runs the dialog and
    // on OK stores what was chosen. GUI thread.
    void run(LiveSettings& settings, LiveControl& live, const LanguageLines& lines, DialogService& dialogs);

    void setChoices(int fadeMs, const LiveSettings::OscChoice& osc);
    int fadeMs() const;
    LiveSettings::OscChoice osc() const;

private:
    QLabel* FadeLabel = nullptr;
    QDoubleSpinBox* FadeSeconds = nullptr;
    QCheckBox* OscEnabled = nullptr;
    QLabel* OscPortLabel = nullptr;
    QSpinBox* OscPort = nullptr;
    QCheckBox* OscAllInterfaces = nullptr;
    QLabel* OscWarning = nullptr;
    QLabel* OscStatus = nullptr;
    QLabel* RemoteDropped = nullptr;
    QLabel* MidiStatus = nullptr;
    QPushButton* ResetMidiMap = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    bool m_resetAsked = false;  // the user asked for the standard MIDI map back
};

}  // namespace tafelton
