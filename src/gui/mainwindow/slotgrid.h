#pragma once

#include "wall/slottable.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <array>

class QWidget;

namespace tafelton {

class CartWall;
class PreListen;
class SlotButton;
struct ButtonFont;

// The wall's 30 slot buttons on the window's client area: built as
// designed, each showing its slot's caption and colour as the wall reports
// them, laid out and their font scaled for the window's outer size. GUI
// thread only.
class SlotGrid : public QObject {
    Q_OBJECT

public:
    SlotGrid(const CartWall& wall, QWidget* client);

    // Slot n's button.
    SlotButton* button(int slot) const { return m_buttons.at(static_cast<std::size_t>(slot - 1)); }

    // Every button in its place and at its font size for the window's outer
    // size and the base font size in points.
    void layOut(QSize outer, int baseFontSize);
    // A new button font on every button, scaled to the window as it is.
    void showFont(const ButtonFont& font);
    // The pre-listening slot shows its mark, and its pre-listen's time in
    // place of the wall's caption unless it is on air too.
    void showPreListen(const PreListen& preListen);

signals:
    void slotClicked(int slot);
    void slotPreListenRequested(int slot);
    void slotContextMenuRequested(int slot, const QPoint& globalPos);

private:
    void showSlot(int slot);

    const CartWall& m_wall;
    const PreListen* m_preListen = nullptr;
    QWidget* m_client;
    std::array<SlotButton*, kSlotCount> m_buttons{};  // slot n is entry n-1
};

}  // namespace tafelton
