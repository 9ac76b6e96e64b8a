/*
 * Runs one popup menu for all slot buttons. openFor stores the slot and offerItems sets the items
 * from that slot's state; the chosen item's handler later reads the stored slot again and checks
 * it before acting. Changes go to the wall or to SlotPresses. Deleting, renaming and looping also
 * mark the document modified here, while resetting the colour and assigning a file do not. The
 * rename dialog and pre-listen are handed in after construction, and their handlers do nothing
 * until then.
 */
#include "gui/mainwindow/slotcontextmenu.h"

#include "gui/dialogs/renamedialog.h"
#include "gui/widgets/icons.h"
#include "gui/widgets/menuitem.h"
#include "models/base/dialogservice.h"
#include "models/documents/cartdocument.h"
#include "models/i18n/languagelines.h"
#include "models/prelisten/prelisten.h"
#include "models/slots/slotpresses.h"
#include "wall/cartwall.h"
#include "wall/slotmenurule.h"

#include <QAction>
#include <QMenu>

namespace tafelton {

SlotContextMenu::SlotContextMenu(CartWall& wall, CartDocument& document, SlotPresses& presses, DialogService& dialogs,
                                 QWidget* window)
    : QObject(window), m_wall(wall), m_document(document), m_presses(presses), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("SlotContextMenu"));
    // The built-in captions; every language replaces them.
    m_slotMenu = new QMenu(window);
    m_slotMenu->setObjectName(QStringLiteral("SlotMenu"));
    m_clearItem = addMenuItem(m_slotMenu, "ClearItem", QStringLiteral("Löschen"), 3);
    m_slotMenu->addSeparator();
    m_assignItem = addMenuItem(m_slotMenu, "AssignItem", QStringLiteral("Neu belegen"), 0);
    m_resetColourItem = addMenuItem(m_slotMenu, "ResetColourItem", QStringLiteral("Farbe zurücksetzen"));
    m_renameItem = addMenuItem(m_slotMenu, "RenameItem", QStringLiteral("Umbenennen"));
    m_loopItem = addMenuItem(m_slotMenu, "LoopItem", QStringLiteral("Loop"));
    m_loopItem->setCheckable(true);
    m_slotMenu->addSeparator();
    m_preListenItem = addMenuItem(m_slotMenu, "PreListenItem", QStringLiteral("Pre-listen"), kPicturePreListen);
    m_preListenItem->setCheckable(true);
    m_preListenItem->setEnabled(false);
    // Off without a pre-listen output; the tip says why.
    m_slotMenu->setToolTipsVisible(true);
    // These use triggered, not toggled: setChecked in offerItems does not emit triggered, so
    // showing a slot's state cannot switch its loop or start a pre-listen.
    connect(m_clearItem, &QAction::triggered, this, &SlotContextMenu::clearSlot);
    connect(m_assignItem, &QAction::triggered, this, &SlotContextMenu::assignAnotherFile);
    connect(m_resetColourItem, &QAction::triggered, this, &SlotContextMenu::resetColour);
    connect(m_renameItem, &QAction::triggered, this, &SlotContextMenu::renameSlot);
    connect(m_loopItem, &QAction::triggered, this, &SlotContextMenu::toggleLoop);
    connect(m_preListenItem, &QAction::triggered, this, &SlotContextMenu::preListenSlot);
}

// Keeps both pointers without taking ownership, so the objects must outlive their use here. The
// menu reflects them from the next offerItems on.
void SlotContextMenu::setPreListen(PreListen* preListen, const LanguageLines* lines)
{
    m_preListen = preListen;
    m_lines = lines;
}

void SlotContextMenu::openFor(int slot, const QPoint& globalPos)
{
    // Stored first, because offerItems reads it. popup returns at once, so the choice arrives
    // later and finds its slot only through this member.
    m_contextSlot = slot;
    offerItems();
    m_slotMenu->popup(globalPos);
}

void SlotContextMenu::offerItems()
{
    const int slot = m_contextSlot;
    // An invalid slot must not index the wall's table; the items then stay as they were last set.
    if (!SlotTable::isValidSlot(slot))
        return;
    const SlotMenuItems items =
        slotMenuItems(m_wall.items()[slot], m_wall.isPlaying(slot), m_wall.color(slot) == m_wall.colors().played);
    m_clearItem->setEnabled(items.deleteItem);
    m_assignItem->setEnabled(items.assignItem);
    m_resetColourItem->setEnabled(items.resetColorItem);
    m_renameItem->setEnabled(items.renameItem);
    m_loopItem->setEnabled(items.loopItem);
    // Without a value the loop item keeps the mark it had.
    if (items.loopChecked)
        m_loopItem->setChecked(*items.loopChecked);
    const bool preListenOffered = m_preListen && m_preListen->isAvailable();
    // Needs both an available output and an assigned slot. The mark below depends on neither, only
    // on whether this slot is pre-listening.
    m_preListenItem->setEnabled(preListenOffered && m_wall.items()[slot].isAssigned());
    m_preListenItem->setChecked(m_preListen && m_preListen->isPreListening(slot));
    // The tip explains a missing output only: an empty slot with an output available has the item
    // disabled but gets an empty tip.
    m_preListenItem->setToolTip(preListenOffered || !m_lines ? QString()
                                                             : (*m_lines)[LanguageLine::PreListenNeedsOutput]);
}

void SlotContextMenu::preListenSlot()
{
    if (m_preListen && SlotTable::isValidSlot(m_contextSlot))
        m_preListen->toggle(m_contextSlot);
}

// Leaves the document's modified state alone; clearSlot adds that.
void SlotContextMenu::delbutton()
{
    if (SlotTable::isValidSlot(m_contextSlot))
        m_wall.clearSlot(m_contextSlot);
}

void SlotContextMenu::clearSlot()
{
    delbutton();
    // The cart counts as changed after a delete, whether the slot could be
    // cleared or not.
    m_document.markModified();
}

void SlotContextMenu::assignAnotherFile()
{
    if (SlotTable::isValidSlot(m_contextSlot))
        m_presses.assignChosenFile(m_contextSlot);
}

void SlotContextMenu::resetColour()
{
    if (SlotTable::isValidSlot(m_contextSlot))
        m_wall.setColor(m_contextSlot, m_wall.colors().ready);
}

void SlotContextMenu::renameSlot()
{
    // The dialog runs its own event loop, so the slot is copied first and the new name goes to the
    // slot whose title was shown.
    const int slot = m_contextSlot;
    if (!SlotTable::isValidSlot(slot) || !m_renameDialog)
        return;
    m_renameDialog->setNames(m_wall.items()[slot].title);
    // Any other result leaves both the title and the document's modified state untouched.
    if (m_dialogs.exec(m_renameDialog) != QDialog::Accepted)
        return;
    m_wall.renameSlot(slot, m_renameDialog->newName());
    m_document.markModified();
}

void SlotContextMenu::toggleLoop()
{
    const int slot = m_contextSlot;
    if (!SlotTable::isValidSlot(slot))
        return;
    // The check mark as the menu showed it decides; the item has already
    // switched its own mark when it was triggered.
    const bool on = m_loopItem->isChecked();
    // For example, choosing an unmarked item has already marked it, so on is true and the loop is
    // switched on.
    m_wall.setSlotLoop(slot, on);
    m_document.markModified();
}

}  // namespace tafelton
