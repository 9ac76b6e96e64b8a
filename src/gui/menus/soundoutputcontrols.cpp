/*
 * Runs the audio output dialog and mirrors the output's status on a label. chooseOutput fills the
 * dialog from the models, waits for it and, if it is accepted, hands the values back;
 * showIndicator runs at each indicatorChanged. The loudness and pre-listen models are optional:
 * nothing is stored to one that is not set.
 */
#include "gui/menus/soundoutputcontrols.h"

#include "audio/common/lockedmemory.h"
#include "audio/common/realtimegrant.h"
#include "audio/output/builtinoutputs.h"
#include "gui/dialogs/audiooutputdialog.h"
#include "models/base/dialogservice.h"
#include "models/loudness/evenloudness.h"
#include "models/soundoutput/prelistenoutput.h"
#include "models/soundoutput/soundoutputstatus.h"

#include <QAccessible>
#include <QLabel>

namespace tafelton {

SoundOutputControls::SoundOutputControls(SoundOutputStatus& status, DialogService& dialogs, QLabel* indicator,
                                         QObject* parent)
    : QObject(parent), m_status(status), m_dialogs(dialogs), m_indicator(indicator)
{
    connect(&status, &SoundOutputStatus::indicatorChanged, this, &SoundOutputControls::showIndicator);
}

void SoundOutputControls::chooseOutput()
{
    if (!m_dialog)
        return;
    m_dialog->offer(listChoosableDevices(), m_status.choice());
    m_dialog->offerPreListen(m_preListen ? m_preListen->device() : std::nullopt);
    m_dialog->showRunning(realtimeGrant(), lockedMemory());
    if (m_loudness)
        m_dialog->offerLoudnessTarget(m_loudness->targetLufs());
    // Nothing has been stored up to here, so a cancelled dialog leaves the settings as they were.
    if (m_dialogs.exec(m_dialog) != QDialog::Accepted)
        return;
    // First: a device that cannot be opened is reported by choose().
    if (m_loudness)
        m_loudness->setTargetLufs(m_dialog->loudnessTarget());
    const OutputChoice chosen = m_dialog->choice();
    m_status.choose(chosen);
    // Pre-listen is given the latency chosen for the main output.
    if (m_preListen)
        m_preListen->choose(m_dialog->preListenChoice(), chosen.latency);
}

void SoundOutputControls::showIndicator()
{
    const QString text = m_status.indicatorText();
    // Taken before setVisible changes it: a hidden label with a text to show is appearing, while a
    // changed text on a shown label gives no alert.
    const bool appears = !text.isEmpty() && m_indicator->isHidden();
    m_indicator->setText(text);
    m_indicator->setToolTip(m_status.indicatorDetail());
    m_indicator->setAccessibleDescription(m_status.indicatorDetail());
    m_indicator->setVisible(!text.isEmpty());
    if (appears) {
        // Screen readers speak an alert without the user going to it.
        QAccessibleEvent alert(m_indicator, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

}  // namespace tafelton
