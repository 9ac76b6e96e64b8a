#include "gui/mainwindow/slotcontextmenu.h"

#include "gui/dialogs/renamedialog.h"
#include "gui/widgets/menuitem.h"
#include "models/base/dialogservice.h"
#include "models/documents/cartdocument.h"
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
    SlotMenu = new QMenu(window);
    SlotMenu->setObjectName(QStringLiteral("SlotMenu"));
    ClearItem = addMenuItem(SlotMenu, "ClearItem", QStringLiteral("Löschen"), 3);
    SlotMenu->addSeparator();
    AssignItem = addMenuItem(SlotMenu, "AssignItem", QStringLiteral("Neu belegen"), 0);
    ResetColourItem = addMenuItem(SlotMenu, "ResetColourItem", QStringLiteral("Farbe zurücksetzen"));
    RenameItem = addMenuItem(SlotMenu, "RenameItem", QStringLiteral("Umbenennen"));
    LoopItem = addMenuItem(SlotMenu, "LoopItem", QStringLiteral("Loop"));
    LoopItem->setCheckable(true);
    connect(ClearItem, &QAction::triggered, this, &SlotContextMenu::clearSlot);
    connect(AssignItem, &QAction::triggered, this, &SlotContextMenu::assignAnotherFile);
    connect(ResetColourItem, &QAction::triggered, this, &SlotContextMenu::resetColour);
    connect(RenameItem, &QAction::triggered, this, &SlotContextMenu::renameSlot);
    connect(LoopItem, &QAction::triggered, this, &SlotContextMenu::toggleLoop);
}

void SlotContextMenu::openFor(int slot, const QPoint& globalPos)
{
    m_contextSlot = slot;
    offerItems();
    SlotMenu->popup(globalPos);
}

void SlotContextMenu::offerItems()
{
    const int slot = m_contextSlot;
    if (!SlotTable::isValidSlot(slot))
        return;
    const SlotMenuItems items =
        slotMenuItems(m_wall.items()[slot], m_wall.isPlaying(slot), m_wall.color(slot) == m_wall.colors().played);
    ClearItem->setEnabled(items.deleteItem);
    AssignItem->setEnabled(items.assignItem);
    ResetColourItem->setEnabled(items.resetColorItem);
    RenameItem->setEnabled(items.renameItem);
    LoopItem->setEnabled(items.loopItem);
    if (items.loopChecked)
        LoopItem->setChecked(*items.loopChecked);
}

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
    const int slot = m_contextSlot;
    if (!SlotTable::isValidSlot(slot) || !m_renameDialog)
        return;
    m_renameDialog->setNames(m_wall.items()[slot].title);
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
    const bool on = LoopItem->isChecked();
    m_wall.setSlotLoop(slot, on);
    m_document.markModified();
}

}  // namespace tafelton
