/*
 * Links the live-playing items to the settings and MIDI learn in both directions. A click passes
 * the item's new check state to LiveSettings or MidiLearn, and their change signals set the items
 * in turn. The clicks hang on triggered, which setChecked does not emit, so showing a state never
 * sends it back as a command.
 */
#include "gui/menus/liveitems.h"

#include "gui/dialogs/livecontroldialog.h"
#include "models/remote/livecontrol.h"
#include "models/remote/midilearn.h"
#include "models/settings/livesettings.h"

#include <QAction>
#include <QLabel>

namespace tafelton {

LiveItems::LiveItems(LiveSettings& settings, LiveControl& live, const LanguageLines& lines, DialogService& dialogs,
                     const Items& items, QObject* parent)
    : QObject(parent), m_settings(settings), m_live(live), m_lines(lines), m_dialogs(dialogs), m_items(items)
{
    connect(items.fadeOnStop, &QAction::triggered, this, &LiveItems::fadeOnStopClicked);
    connect(items.midiLearn, &QAction::triggered, this, &LiveItems::midiLearnClicked);
    connect(items.liveControl, &QAction::triggered, this, &LiveItems::runLiveControl);
    connect(&settings, &LiveSettings::fadeOnStopChanged, items.fadeOnStop, &QAction::setChecked);
    connect(&live.learn(), &MidiLearn::learnStateChanged, this, &LiveItems::showMidiLearn);
}

void LiveItems::fadeOnStopClicked()
{
    m_settings.setFadeOnStop(m_items.fadeOnStop->isChecked());
}

void LiveItems::midiLearnClicked()
{
    m_live.learn().setLearning(m_items.midiLearn->isChecked());
}

void LiveItems::runLiveControl()
{
    if (m_dialog)
        m_dialog->run(m_settings, m_live, m_lines, m_dialogs);
}

void LiveItems::offerMidiLearn()
{
    // An empty port name greys the item out. Nothing here watches the port, so the caller repeats
    // this when it may have changed.
    m_items.midiLearn->setEnabled(!m_live.midiPort().isEmpty());
}

void LiveItems::showMidiLearn()
{
    // The caption is built from the lines at each call; after a language switch this has to run
    // again, since only learn state changes are connected.
    const QString caption = midiLearnCaption(m_live.learn(), m_lines);
    m_items.midiLearn->setChecked(m_live.learn().learning());
    m_items.midiLearnLabel->setText(caption);
    m_items.midiLearnLabel->setToolTip(caption);  // in full where the strip cuts it
    m_items.midiLearnLabel->setVisible(!caption.isEmpty());
}

}  // namespace tafelton
