#pragma once

#include "gui/base/qtcolor.h"
#include "wall/endwarning.h"

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <optional>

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

    // What a playing slot shows of its pass (wall/endwarning.h): the part
    // played as a darker fill from the left, and the warning flash near the
    // end. Repaints only what changed: the strip the played part grew by, or
    // the whole button when the flash turns. An empty EndDisplay shows none.
    // GUI thread.
    EndDisplay endDisplay() const { return m_end; }
    void setEndDisplay(const EndDisplay& shown);
    // The colour behind the caption right now: the fill, or the warning
    // shade while the warning flashes it.
    QColor backgroundColor() const;
    // The width the played part covers, in pixels.
    int playedWidth() const;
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
    void resizeEvent(QResizeEvent* event) override;

private:
    // The caption's colour and the shades a playing slot is drawn in, worked
    // out once for the fill and text colour they were made for (a playing
    // button repaints up to 25 times a second).
    struct Shades {
        StoredColor fill = 0;
        StoredColor text = 0;
        QColor caption;
        QColor played;
        QColor flash;
        QColor playedInFlash;
    };
    const Shades& shades() const;
    void paintPlayedPart(QPainter& painter) const;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintPreListenMark(QPainter& painter) const;

    int m_slot;
    QString m_caption;
    QColor m_fill;
    DropMark m_dropMark = DropMark::None;
    EndDisplay m_end;
    int m_playedWidth = 0;  // playedWidth() as last painted
    mutable std::optional<Shades> m_shades;
    bool m_preListenMark = false;
    // The click being released was begun with Ctrl held.
    bool m_preListenClick = false;
    bool m_middlePressed = false;
};

}  // namespace tafelton
