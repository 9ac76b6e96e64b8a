/*
 * Turns clicks, keys, dropped files and controller commands into actions on the wall. Clicks and
 * keys meet in pressSlot, where MIDI learn comes first, then pre-listen, then the file dialog for
 * an empty slot, and last the press on air. Controller commands go to the wall directly, past
 * those first three steps.
 */
#include "models/slots/slotpresses.h"

#include "models/documents/cartdocument.h"
#include "models/documents/opendialog.h"
#include "models/i18n/languagelines.h"
#include "models/prelisten/prelisten.h"
#include "models/remote/midilearn.h"
#include "models/remote/remotecommand.h"
#include "models/settings/livesettings.h"
#include "models/settings/settingsswitches.h"
#include "models/window/gridlayout.h"
#include "wall/cartwall.h"

namespace tafelton {

SlotPresses::SlotPresses(CartWall& wall, CartDocument& document, OpenDialog& openDialog, const LanguageLines& lines,
                         const SettingsSwitches& switches, const LiveSettings& live, MidiLearn& learn)
    : m_wall(wall),
      m_document(document),
      m_openDialog(openDialog),
      m_lines(lines),
      m_switches(switches),
      m_live(live),
      m_learn(learn)
{}

void SlotPresses::pressSlot(int slot, PressOrigin origin)
{
    if (!SlotTable::isValidSlot(slot))
        return;
    // True means the press was used up by learning, so it must neither play the slot nor open a
    // dialog.
    if (m_learn.takeSlot(slot))
        return;
    // Asked before the empty-slot test, otherwise a pre-listen press on an empty slot would open
    // the file dialog.
    if (m_preListen && m_preListen->pressesPreListen()) {
        m_preListen->toggle(slot);
        return;
    }
    if (!m_wall.items()[slot].isAssigned()) {
        assignChosenFile(slot);
        return;
    }
    m_wall.press(slot, m_switches.autostop(), m_lines[LanguageLine::Missing], origin);
}

void SlotPresses::preListenSlot(int slot)
{
    if (m_preListen)
        m_preListen->toggle(slot);
}

void SlotPresses::pressKey(char32_t key)
{
    // A result of 0 means the character belongs to no slot, and the key is ignored.
    if (const int slot = slotForKey(m_lines[LanguageLine::SlotKeys], key))
        pressSlot(slot, PressOrigin::Key);
}

void SlotPresses::assignChosenFile(int slot)
{
    const QString path = m_openDialog.chooseAudioFile();
    // An empty path means no file was chosen; the slot stays as it is.
    if (!path.isEmpty())
        assignFile(slot, path);
}

bool SlotPresses::assignFile(int slot, const QString& path)
{
    if (!m_wall.assignFile(slot, path))
        return false;
    m_document.markModified();
    return true;
}

void SlotPresses::stopAll()
{
    // Unlike takeSlot in pressSlot, this does not end the method: the fade below runs either way.
    m_learn.takeStopAll();
    m_wall.fadeOutAll(m_live.fadeMs());
}

void SlotPresses::remote(const RemoteCommand& command)
{
    using Kind = RemoteCommand::Kind;
    // Handled before the slot test, since this command concerns no single slot and its slot number
    // may be out of range.
    if (command.kind == Kind::StopAll) {
        m_wall.fadeOutAll(m_live.fadeMs());
        return;
    }
    if (!SlotTable::isValidSlot(command.slot) || !m_wall.items()[command.slot].isAssigned())
        return;
    // The wall has one press for both starting and stopping, so a stop for an idle slot must be
    // dropped here or it would start the clip.
    if (command.kind == Kind::Stop) {
        // A stop sent from a desk means stop, Autostop or not: only presses
        // are held to playing once to the end.
        if (m_wall.isPlaying(command.slot))
            m_wall.press(command.slot, false, m_lines[LanguageLine::Missing], command.origin);
        return;
    }
    m_wall.press(command.slot, m_switches.autostop(), m_lines[LanguageLine::Missing], command.origin);
}

}  // namespace tafelton
