#include "mainwindow/slotbutton.h"

#include <QContextMenuEvent>
#include <QPainter>

namespace tafelton {

namespace {
QString displayText(const QString& caption)
{
    QString text = caption;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}
}  // namespace

QColor toQColor(StoredColor color)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

SlotButton::SlotButton(int slot, QWidget* parent) : QAbstractButton(parent), m_slot(slot)
{
    // Keys belong to the key map, which the window handles; a slot never
    // takes the focus away from the favourites list.
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("Label%1").arg(slot));
    connect(this, &QAbstractButton::clicked, this, [this] { emit slotClicked(m_slot); });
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

QSize SlotButton::sizeHint() const
{
    return {225, 33};
}

void SlotButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_fill);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.setFont(font());
    // drawText() with a plain string never interprets markup.
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextDontClip, displayText(m_caption));
}

void SlotButton::contextMenuEvent(QContextMenuEvent* event)
{
    emit slotContextMenuRequested(m_slot, event->globalPos());
    event->accept();
}

}  // namespace tafelton
