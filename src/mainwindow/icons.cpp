#include "mainwindow/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tafelton {

namespace {

const char* const kThemeNames[] = {"document-new", "document-open", "document-save",
                                   "edit-delete",  "bookmark-new",  "document-save-as"};

void drawPage(QPainter& p)
{
    QPainterPath page;
    page.moveTo(4, 1);
    page.lineTo(11, 1);
    page.lineTo(14, 4);
    page.lineTo(14, 15);
    page.lineTo(4, 15);
    page.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(page);
}

void drawDisk(QPainter& p)
{
    p.setBrush(QColor(0x35, 0x5f, 0xa8));
    p.drawRect(2, 2, 12, 12);
    p.setBrush(Qt::white);
    p.drawRect(4, 2, 8, 5);
}

QPixmap drawn(int index)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    switch (index) {
    case 0:
        drawPage(p);
        break;
    case 1:
        p.setBrush(QColor(0xe8, 0xb9, 0x4a));
        p.drawRect(1, 4, 14, 10);
        p.drawRect(1, 2, 6, 2);
        break;
    case 2:
        drawDisk(p);
        break;
    case 3:
        p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 2.5));
        p.drawLine(3, 3, 13, 13);
        p.drawLine(13, 3, 3, 13);
        break;
    case 4: {
        QPainterPath mark;
        mark.moveTo(4, 1);
        mark.lineTo(12, 1);
        mark.lineTo(12, 15);
        mark.lineTo(8, 11);
        mark.lineTo(4, 15);
        mark.closeSubpath();
        p.setBrush(QColor(0xd0, 0x40, 0x40));
        p.drawPath(mark);
        break;
    }
    case 5:
        drawDisk(p);
        p.setPen(QPen(QColor(0x20, 0x90, 0x20), 2));
        p.drawLine(9, 14, 15, 8);
        break;
    default:
        break;
    }
    return pixmap;
}

}  // namespace

QIcon pictureIcon(int index)
{
    if (index < 0 || index > 5)
        return {};
    return QIcon::fromTheme(QString::fromLatin1(kThemeNames[index]), QIcon(drawn(index)));
}

}  // namespace tafelton
