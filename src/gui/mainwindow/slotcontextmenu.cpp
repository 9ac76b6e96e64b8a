#include "gui/mainwindow/slotcontextmenu.h"

#include "models/base/dialogservice.h"
#include "wall/cartwall.h"
#include "models/documents/cartdocument.h"
#include "gui/widgets/menuitem.h"
#include "gui/dialogs/renamedialog.h"
#include "wall/slotmenurule.h"
#include "models/slots/slotpresses.h"

#include <QAction>
#include <QMenu>

namespace tafelton {

SlotContextMenu::SlotContextMenu(CartWall& wall, CartDocument& document, SlotPresses& presses,
                                 DialogService& dialogs, QWidget* window)
    : QObject(window), m_wall(wall), m_document(document), m_presses(presses), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("SlotContextMenu"));
    // The built-in captions; every language replaces them.
    PopupMenu1 = new QMenu(window);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Delete1 = addMenuItem(PopupMenu1, "Delete1", QStringLiteral("Löschen"), 3);
    PopupMenu1->addSeparator();
    Belegen1 = addMenuItem(PopupMenu1, "Belegen1", QStringLiteral("Neu belegen"), 0);
    Farbezurcksetzen1 = addMenuItem(PopupMenu1, "Farbezurcksetzen1", QStringLiteral("Farbe zurücksetzen"));
    Umbenennen1 = addMenuItem(PopupMenu1, "Umbenennen1", QStringLiteral("Umbenennen"));
    Loop1 = addMenuItem(PopupMenu1, "Loop1", QStringLiteral("Loop"));
    Loop1->setCheckable(true);
    connect(Delete1, &QAction::triggered, this, &SlotContextMenu::Delete1Click);
    connect(Belegen1, &QAction::triggered, this, &SlotContextMenu::Belegen1Click);
    connect(Farbezurcksetzen1, &QAction::triggered, this, &SlotContextMenu::Farbezurcksetzen1Click);
    connect(Umbenennen1, &QAction::triggered, this, &SlotContextMenu::Umbenennen1Click);
    connect(Loop1, &QAction::triggered, this, &SlotContextMenu::Loop1Click);
}

void SlotContextMenu::OnRightclick(int slot, const QPoint& globalPos)
{
    m_contextSlot = slot;
    PopupMenu1Popup();
    PopupMenu1->popup(globalPos);
}

void SlotContextMenu::PopupMenu1Popup()
{
    const int slot = m_contextSlot;
    if (!SlotTable::isValidSlot(slot))
        return;
    const SlotMenuItems items =
        slotMenuItems(m_wall.items()[slot], m_wall.isPlaying(slot), m_wall.color(slot) == m_wall.colors().played);
    Delete1->setEnabled(items.deleteItem);
    Belegen1->setEnabled(items.assignItem);
    Farbezurcksetzen1->setEnabled(items.resetColorItem);
    Umbenennen1->setEnabled(items.renameItem);
    Loop1->setEnabled(items.loopItem);
    if (items.loopChecked)
        Loop1->setChecked(*items.loopChecked);
}

void SlotContextMenu::delbutton()
{
    if (SlotTable::isValidSlot(m_contextSlot))
        m_wall.clearSlot(m_contextSlot);
}

void SlotContextMenu::Delete1Click()
{
    delbutton();
    // The cart counts as changed after a delete, whether the slot could be
    // cleared or not.
    m_document.markModified();
}

void SlotContextMenu::Belegen1Click()
{
    if (SlotTable::isValidSlot(m_contextSlot))
        m_presses.assignChosenFile(m_contextSlot);
}

void SlotContextMenu::Farbezurcksetzen1Click()
{
    if (SlotTable::isValidSlot(m_contextSlot))
        m_wall.setColor(m_contextSlot, m_wall.colors().ready);
}

void SlotContextMenu::Umbenennen1Click()
{
    const int slot = m_contextSlot;
    if (!SlotTable::isValidSlot(slot) || !m_renameDialog)
        return;
    m_renameDialog->setNames(m_wall.items()[slot].Title);
    if (m_dialogs.exec(m_renameDialog) != QDialog::Accepted)
        return;
    m_wall.renameSlot(slot, m_renameDialog->newName());
    m_document.markModified();
}

void SlotContextMenu::Loop1Click()
{
    const int slot = m_contextSlot;
    if (!SlotTable::isValidSlot(slot))
        return;
    // The check mark as the menu showed it decides; the item has already
    // switched its own mark when it was triggered.
    const bool on = Loop1->isChecked();
    m_wall.setSlotLoop(slot, on);
    m_document.markModified();
}

}  // namespace tafelton
