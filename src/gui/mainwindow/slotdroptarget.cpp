/*
 * Follows a file drag across the window as an event filter. On entry and on every move it asks
 * SlotDrops for a plan for the files and the slot under the pointer, paints that plan onto the
 * buttons and answers the drag with accept or ignore. Leaving or dropping wipes the marks, and a
 * drop is passed to SlotDrops from the event loop, after the event has been answered.
 */
#include "gui/mainwindow/slotdroptarget.h"

#include "gui/mainwindow/slotgrid.h"
#include "gui/widgets/slotbutton.h"
#include "models/slots/slotdrops.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <algorithm>

namespace tafelton {

SlotDropTarget::SlotDropTarget(QWidget& window, const SlotGrid& grid, SlotDrops& drops)
    : QObject(&window), m_window(window), m_grid(grid), m_drops(drops)
{
    window.installEventFilter(this);
}

bool SlotDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    // Returning false lets an event travel on as usual; the drag cases below return true, so the
    // window's own handlers never see them.
    if (watched != &m_window)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        showDropPlan(enter);
        // Files entering over a place that takes none (the tool strip, a gap)
        // are still followed: a window that refuses the entry is not told
        // where the pointer goes next.
        if (!enter->isAccepted() && enter->mimeData()->hasUrls() && enter->possibleActions().testFlag(Qt::CopyAction)) {
            enter->setDropAction(Qt::CopyAction);
            enter->accept();
        }
        return true;
    }
    case QEvent::DragMove: showDropPlan(static_cast<QDragMoveEvent*>(event)); return true;
    case QEvent::DragLeave:
        clearDropMarks();
        event->accept();
        return true;
    case QEvent::Drop: drop(static_cast<QDropEvent*>(event)); return true;
    default: return false;
    }
}

int SlotDropTarget::slotAt(const QPoint& pos) const
{
    // childAt gives the innermost child, which may lie inside a button, so the search climbs
    // through the parents. Over a gap it runs out of parents and the result is 0, meaning no slot.
    for (QWidget* widget = m_window.childAt(pos); widget; widget = widget->parentWidget()) {
        if (const auto* button = qobject_cast<const SlotButton*>(widget))
            return button->slot();
    }
    return 0;
}

void SlotDropTarget::showDropPlan(QDropEvent* event)
{
    const DropPlan plan = m_drops.plan(event->mimeData()->urls(), slotAt(event->position().toPoint()));
    const auto mark =
        plan.action == DropPlan::Action::Refuse ? SlotButton::DropMark::Refused : SlotButton::DropMark::Lands;
    // Every button is set, not just the targets, so marks from the previous position disappear. If
    // the targets go from 4 and 5 to 5 and 6, slot 4 is set to None and slot 6 gets the mark.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const bool marked = std::find(plan.targets.begin(), plan.targets.end(), slot) != plan.targets.end();
        m_grid.button(slot)->setDropMark(marked ? mark : SlotButton::DropMark::None);
    }
    // Always a copy: a file manager told "move" would delete the user's file.
    if (plan.action != DropPlan::Action::Ignore && event->possibleActions().testFlag(Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void SlotDropTarget::clearDropMarks()
{
    for (int slot = 1; slot <= kSlotCount; ++slot)
        m_grid.button(slot)->setDropMark(SlotButton::DropMark::None);
}

void SlotDropTarget::drop(QDropEvent* event)
{
    clearDropMarks();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // After the file manager has had its answer (slotdrops.h).
    const QList<QUrl> urls = event->mimeData()->urls();
    // The list and the slot are captured by value because the event no longer exists when the
    // queued call runs. With this object as the context, the call is dropped if the object is
    // destroyed first.
    const int slot = slotAt(event->position().toPoint());
    QMetaObject::invokeMethod(
        this, [this, urls, slot] { m_drops.drop(urls, slot); }, Qt::QueuedConnection);
}

}  // namespace tafelton
