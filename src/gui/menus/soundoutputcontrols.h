#pragma once

#include <QObject>

class QLabel;

namespace tafelton {

class DialogService;
class PreListenOutput;
class SoundOutputStatus;
class AudioOutputDialog;
class EvenLoudness;

// The window's part of the sound output: the tool strip's indicator, which
// mirrors SoundOutputStatus, and the Audio output dialog, whose OK hands the
// choice to it. GUI thread only.
class SoundOutputControls : public QObject {
    Q_OBJECT

public:
    SoundOutputControls(SoundOutputStatus& status, DialogService& dialogs, QLabel* indicator,
                        QObject* parent = nullptr);

    // The dialog, once it has been created.
    void setDialog(AudioOutputDialog* dialog) { m_dialog = dialog; }
    // Whose target the dialog chooses too.
    void setEvenLoudness(EvenLoudness* loudness) { m_loudness = loudness; }

    // The pre-listen output, chosen in the same dialog.
    void setPreListenOutput(PreListenOutput* output) { m_preListen = output; }

    // Options › Audio output: the devices on offer and the choices in use,
    // and the loudness target; OK stores and applies the new choices, the
    // main output's first.
    void chooseOutput();
    // The indicator as the status reads now; screen readers are alerted
    // when it appears.
    void showIndicator();

private:
    SoundOutputStatus& m_status;
    DialogService& m_dialogs;
    QLabel* m_indicator;
    AudioOutputDialog* m_dialog = nullptr;
    EvenLoudness* m_loudness = nullptr;
    PreListenOutput* m_preListen = nullptr;
};

}  // namespace tafelton
