#pragma once

#include "gui/base/qtcolor.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>

class QPainter;

namespace tafelton {

// One slot of the wall: a two-line caption centred on a fill of the slot's
// state colour. The caption is always plain text. To accessibility tools it
// is a push button named by its caption, with a press action.
class SlotButton : public QAbstractButton {
    Q_OBJECT

public:
    SlotButton(int slot, QWidget* parent = nullptr);

    int slot() const { return m_slot; }
    // The caption with its lines joined by CR LF.
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor& color);
    // The colour the caption is drawn in: the palette's button text colour,
    // unless it reads badly on a standard state colour
    // (wall/captioncontrast.h).
    QColor captionColor() const;

    // While files are dragged over the window: where they would land, or
    // that this slot refuses them.
    enum class DropMark { None, Lands, Refused };
    DropMark dropMark() const { return m_dropMark; }
    void setDropMark(DropMark mark);

    // While the slot is pre-listened: a headphone sign and a frame of its
    // own, apart from the four state colours.
    bool preListenMark() const { return m_preListenMark; }
    void setPreListenMark(bool on);

    QSize sizeHint() const override;

signals:
    void slotClicked(int slot);
    // Ctrl+click or a middle click: pre-listen rather than a press.
    void slotPreListenRequested(int slot);
    void slotContextMenuRequested(int slot, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintPreListenMark(QPainter& painter) const;

    int m_slot;
    QString m_caption;
    QColor m_fill;
    DropMark m_dropMark = DropMark::None;
    bool m_preListenMark = false;
    // The click being released was begun with Ctrl held.
    bool m_preListenClick = false;
    bool m_middlePressed = false;
};

}  // namespace tafelton
