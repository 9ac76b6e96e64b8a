#include "gui/widgets/slotbutton.h"

#include "wall/captioncontrast.h"
#include "wall/playingshades.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include <cmath>

namespace tafelton {

namespace {
QString displayText(const QString& caption)
{
    QString text = caption;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}
}  // namespace

SlotButton::SlotButton(int slot, QWidget* parent) : QAbstractButton(parent), m_slot(slot)
{
    // Keys belong to the key map, which the window handles; a slot never
    // takes the focus away from the favourites list.
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("Slot%1").arg(slot));
    // It fills all of itself, so the toolkit need not clear it before each
    // of the played part's up to 25 repaints a second.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_preListenClick)
            emit slotPreListenRequested(m_slot);
        else
            emit slotClicked(m_slot);
    });
}

void SlotButton::mousePressEvent(QMouseEvent* event)
{
    // The middle button is no click of the button's own: taken here so
    // that its release comes back.
    if (event->button() == Qt::MiddleButton) {
        m_middlePressed = true;
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void SlotButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        // Fires on the release inside the button, as a click does.
        const bool inside = m_middlePressed && rect().contains(event->position().toPoint());
        m_middlePressed = false;
        event->accept();
        if (inside)
            emit slotPreListenRequested(m_slot);
        return;
    }
    // Ctrl as the click ends decides, as the click itself fires on the release.
    m_preListenClick = event->modifiers().testFlag(Qt::ControlModifier);
    QAbstractButton::mouseReleaseEvent(event);
    m_preListenClick = false;
}

void SlotButton::setPreListenMark(bool on)
{
    if (on == m_preListenMark)
        return;
    m_preListenMark = on;
    update();
}

void SlotButton::setCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    // Not setText(): an "&" in a title would become a keyboard shortcut.
    setAccessibleName(displayText(caption));
    update();
}

void SlotButton::setFillColor(const QColor& color)
{
    if (color == m_fill)
        return;
    m_fill = color;
    update();
}

void SlotButton::setDropMark(DropMark mark)
{
    if (mark == m_dropMark)
        return;
    m_dropMark = mark;
    update();
}

void SlotButton::setEndDisplay(const EndDisplay& shown)
{
    if (shown == m_end)
        return;
    const bool flashTurned = shown.warningShade != m_end.warningShade;
    m_end = shown;
    const int width = playedWidth();
    if (flashTurned) {
        update();
    } else if (width != m_playedWidth) {
        // A new pass shrinks the played part: the strip between both edges
        // either way.
        update(std::min(width, m_playedWidth), 0, std::abs(width - m_playedWidth), height());
    }
    m_playedWidth = width;
}

int SlotButton::playedWidth() const
{
    return static_cast<int>(std::lround(std::clamp(m_end.progress, 0.0, 1.0) * width()));
}

QColor SlotButton::backgroundColor() const
{
    if (!m_end.warningShade)
        return m_fill;
    return shades().flash;
}

const SlotButton::Shades& SlotButton::shades() const
{
    const StoredColor fill = toStoredColor(m_fill);
    const StoredColor text = toStoredColor(palette().color(QPalette::ButtonText));
    if (!m_shades || m_shades->fill != fill || m_shades->text != text) {
        const StoredColor caption = tafelton::captionColor(fill, text);
        const StoredColor flash = warningShade(fill, caption);
        m_shades = Shades{fill,
                          text,
                          toQColor(caption),
                          toQColor(progressShade(fill, caption)),
                          toQColor(flash),
                          toQColor(progressShade(flash, caption))};
    }
    return *m_shades;
}

void SlotButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    m_playedWidth = playedWidth();
}

QColor SlotButton::captionColor() const
{
    return shades().caption;
}

QSize SlotButton::sizeHint() const
{
    return {225, 33};
}

void SlotButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
    paintPlayedPart(painter);
    // Chosen on the state colour alone, so that it stays put while the
    // played part grows and the warning flashes: both shades keep it legible.
    painter.setPen(captionColor());
    painter.setFont(font());
    // drawText() with a plain string never interprets markup.
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextDontClip, displayText(m_caption));
    // Slots never take the focus; a button that does (a sample in the
    // colour chooser) shows it.
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(2, 2, -2, -2);
        option.backgroundColor = m_fill;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
    if (m_preListenMark)
        paintPreListenMark(painter);
    if (m_dropMark != DropMark::None) {
        // Readable on every state colour: a light wash and a white frame
        // where a file will land, a red frame where it will not.
        constexpr int kFrame = 3;
        const bool lands = m_dropMark == DropMark::Lands;
        if (lands)
            painter.fillRect(rect(), QColor(255, 255, 255, 70));
        painter.setPen(QPen(lands ? QColor(Qt::white) : QColor(0xd0, 0x10, 0x10), kFrame));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(kFrame / 2.0, kFrame / 2.0, -kFrame / 2.0, -kFrame / 2.0));
    }
}

void SlotButton::paintPlayedPart(QPainter& painter) const
{
    const int played = playedWidth();
    if (played <= 0)
        return;
    painter.fillRect(QRect(0, 0, played, height()), m_end.warningShade ? shades().playedInFlash : shades().played);
}

void SlotButton::paintPreListenMark(QPainter& painter) const
{
    // No state colour: a dashed frame in a violet none of them uses by
    // default, light and dark together so that it reads on every fill,
    // and a headphone sign in the top left corner.
    constexpr int kFrame = 3;
    const QRectF frame = QRectF(rect()).adjusted(kFrame / 2.0, kFrame / 2.0, -kFrame / 2.0, -kFrame / 2.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(Qt::white), kFrame));
    painter.drawRect(frame);
    QPen dash(QColor(0x7a, 0x1f, 0xd0), kFrame, Qt::DashLine);
    painter.setPen(dash);
    painter.drawRect(frame);

    const qreal size = std::clamp(height() * 0.4, 9.0, 22.0);
    const QRectF sign(kFrame + 2, kFrame + 2, size, size);
    painter.setPen(QPen(QColor(0x7a, 0x1f, 0xd0), std::max(1.5, size / 8)));
    // The band over the head, then the two ear cups.
    QPainterPath band;
    band.moveTo(sign.left() + size * 0.15, sign.top() + size * 0.65);
    band.arcTo(QRectF(sign.left() + size * 0.15, sign.top() + size * 0.1, size * 0.7, size * 0.9), 180, -180);
    painter.drawPath(band);
    painter.setBrush(QColor(0x7a, 0x1f, 0xd0));
    painter.drawRoundedRect(QRectF(sign.left() + size * 0.05, sign.top() + size * 0.55, size * 0.25, size * 0.4), 1.5,
                            1.5);
    painter.drawRoundedRect(QRectF(sign.left() + size * 0.7, sign.top() + size * 0.55, size * 0.25, size * 0.4), 1.5,
                            1.5);
    painter.restore();
}

void SlotButton::contextMenuEvent(QContextMenuEvent* event)
{
    emit slotContextMenuRequested(m_slot, event->globalPos());
    event->accept();
}

}  // namespace tafelton
