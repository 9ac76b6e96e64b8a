#pragma once

#include <QObject>

class QDropEvent;
class QPoint;
class QWidget;

namespace tafelton {

class SlotDrops;
class SlotGrid;

// The main window as the target of files dragged from a file manager: it
// follows the drag, marks the grid's slot buttons where the files would land (or
// the slot that refuses them), and hands the drop to SlotDrops. Installed
// on the window as an event filter; the window must accept drops. GUI
// thread only.
class SlotDropTarget : public QObject {
    Q_OBJECT

public:
    SlotDropTarget(QWidget& window, const SlotGrid& grid, SlotDrops& drops);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int slotAt(const QPoint& pos) const;
    void showDropPlan(QDropEvent* event);
    void clearDropMarks();
    void drop(QDropEvent* event);

    QWidget& m_window;
    const SlotGrid& m_grid;
    SlotDrops& m_drops;
};

}  // namespace tafelton
