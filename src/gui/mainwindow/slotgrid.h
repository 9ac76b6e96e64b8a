#pragma once

#include "wall/slottable.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <array>

class QTimer;
class QWidget;

namespace tafelton {

class CartWall;
class PreListen;
class SlotButton;
struct ButtonFont;

// The wall's 30 slot buttons on the window's client area: built as
// designed, each showing its slot's caption and colour as the wall reports
// them, laid out and their font scaled for the window's outer size; while a
// slot plays, its part played and its end warning, refreshed at most 25
// times a second and only then. GUI thread only.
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

    // How often the played parts are refreshed while a slot plays: 25 times
    // a second is smooth to the eye and leaves the flash's quarter seconds
    // within a frame.
    static constexpr int kEndRefreshMs = 40;

signals:
    void slotClicked(int slot);
    void slotPreListenRequested(int slot);
    void slotContextMenuRequested(int slot, const QPoint& globalPos);

private:
    void showSlot(int slot);
    // Every playing slot's end display on its button; stops the refresh
    // once none plays.
    void showEnds();

    const CartWall& m_wall;
    const PreListen* m_preListen = nullptr;
    QWidget* m_client;
    std::array<SlotButton*, kSlotCount> m_buttons{};  // slot n is entry n-1
    QTimer* m_endRefresh = nullptr;
};

}  // namespace tafelton
