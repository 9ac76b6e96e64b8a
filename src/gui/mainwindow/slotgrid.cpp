#include "gui/mainwindow/slotgrid.h"

#include "gui/base/qtcolor.h"
#include "gui/mainwindow/windowplacer.h"
#include "gui/widgets/slotbutton.h"
#include "models/prelisten/prelisten.h"
#include "models/settings/buttonfont.h"
#include "models/window/gridlayout.h"
#include "wall/cartwall.h"

#include <QTimer>

namespace tafelton {

SlotGrid::SlotGrid(const CartWall& wall, QWidget* client) : QObject(client), m_wall(wall), m_client(client)
{
    // As designed; the first layout pass puts every button in its place.
    for (int n = 1; n <= kSlotCount; ++n) {
        auto* button = new SlotButton(n, client);
        const int column = (n - 1) / 10;
        const int row = (n - 1) % 10;
        button->setGeometry(8 + 232 * column, 40 + 40 * row, 225, 33);
        // One face on every button, from the first moment on.
        QFont font(ButtonFont{}.name);
        font.setPointSize(ButtonFont{}.size);
        button->setFont(font);
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, toQColor(ButtonFont{}.color));
        button->setPalette(palette);
        connect(button, &SlotButton::slotClicked, this, &SlotGrid::slotClicked);
        connect(button, &SlotButton::slotContextMenuRequested, this, &SlotGrid::slotContextMenuRequested);
        connect(button, &SlotButton::slotPreListenRequested, this, &SlotGrid::slotPreListenRequested);
        m_buttons[static_cast<std::size_t>(n - 1)] = button;
    }
    m_endRefresh = new QTimer(this);
    m_endRefresh->setObjectName(QStringLiteral("EndRefreshTimer"));
    m_endRefresh->setInterval(kEndRefreshMs);
    connect(m_endRefresh, &QTimer::timeout, this, &SlotGrid::showEnds);
    connect(&wall, &CartWall::slotChanged, this, &SlotGrid::showSlot);
}

void SlotGrid::layOut(QSize outer, int baseFontSize)
{
    const GridLayout layout = computeGridLayout(outer, baseFontSize);
    for (int n = 1; n <= kSlotCount; ++n) {
        SlotButton* slotButton = button(n);
        slotButton->setGeometry(layout.buttons[static_cast<std::size_t>(n - 1)]);
        QFont font = slotButton->font();
        // QFont takes only point sizes above zero, so for any other result the button keeps the
        // size it has.
        if (layout.fontSize > 0)
            font.setPointSize(layout.fontSize);
        slotButton->setFont(font);
    }
}

void SlotGrid::showFont(const ButtonFont& font)
{
    // Scaled from the size in the new font, not from the size on the buttons, which has already
    // been scaled once.
    const int shown = scaledFontSize(outerSize(*m_client->window()), font.size);
    for (SlotButton* slotButton : m_buttons) {
        QFont face = slotButton->font();
        face.setFamily(font.name);
        if (shown > 0)
            face.setPointSize(shown);
        slotButton->setFont(face);
        QPalette palette = slotButton->palette();
        palette.setColor(QPalette::ButtonText, toQColor(font.color));
        slotButton->setPalette(palette);
    }
}

void SlotGrid::showPreListen(const PreListen& preListen)
{
    m_preListen = &preListen;
    connect(&preListen, &PreListen::slotShown, this, &SlotGrid::showSlot);
}

void SlotGrid::showSlot(int slot)
{
    SlotButton* slotButton = button(slot);
    const bool preListened = m_preListen && m_preListen->isPreListening(slot);
    // A slot on air counts down its time on air: that is the one that must
    // not be misread. The mark alone tells of its pre-listen then.
    const bool showsPreListenTime = preListened && !m_wall.isPlaying(slot);
    slotButton->setCaption(showsPreListenTime ? m_preListen->caption() : m_wall.caption(slot));
    slotButton->setFillColor(toQColor(m_wall.color(slot)));
    slotButton->setPreListenMark(preListened);
    slotButton->setEndDisplay(m_wall.endDisplayOf(slot));
    if (m_wall.isPlaying(slot) && !m_endRefresh->isActive())
        m_endRefresh->start();
}

void SlotGrid::showEnds()
{
    bool playing = false;
    for (int n = 1; n <= kSlotCount; ++n) {
        // A slot stopped without a word (the window closing) is cleared
        // here too; buttons whose display stays as it was are not repainted.
        button(n)->setEndDisplay(m_wall.endDisplayOf(n));
        playing = playing || m_wall.isPlaying(n);
    }
    if (!playing)
        m_endRefresh->stop();
}

}  // namespace tafelton
