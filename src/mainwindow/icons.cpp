/*
 * Supplies the menu, tool bar and editor pictures, preferring the desktop's icon theme and
 * painting a substitute for each. pictureIcon() checks the index, then passes the theme name and
 * the result of drawn() to Qt, which chooses between them. The index ties three things together:
 * the order of kThemeNames, the cases in drawn() and the kPicture constants, so a new picture has
 * to be added to all of them.
 */
#include "mainwindow/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tafelton {

namespace {

// The position is the picture index: "go-up" is entry 6, which is kPictureMoveUp.
const char* const kThemeNames[] = {"document-new", "document-open", "document-save", "edit-delete",
                                   "bookmark-new", "document-save-as", "go-up", "go-down",
                                   "list-remove", "list-add"};
constexpr int kPictureCount = sizeof(kThemeNames) / sizeof(kThemeNames[0]);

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

// A green arrow; pointing up, or down when flipped.
void drawArrow(QPainter& p, bool down)
{
    // Together these map y to 16 - y, so the tip at y = 1 moves to y = 15. The translation has to
    // come first; after the flip it would move the arrow off the pixmap.
    if (down) {
        p.translate(0, 16);
        p.scale(1, -1);
    }
    const QPointF arrow[] = {{8, 1}, {15, 8}, {11, 8}, {11, 15}, {5, 15}, {5, 8}, {1, 8}};
    p.setBrush(QColor(0x2e, 0x9a, 0x3a));
    p.drawPolygon(arrow, 7);
}

// A disc with a white cross (turned: a plus).
void drawDisc(QPainter& p, const QColor& colour, bool plus)
{
    p.setBrush(colour);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    // The outline above still uses the caller's pen; from here on the pen is the white one for the
    // strokes.
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    if (plus) {
        p.drawLine(QPointF(8, 4.5), QPointF(8, 11.5));
        p.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
    } else {
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    }
}

QPixmap drawn(int index)
{
    // Drawn on a 16-unit square; the editor's picture buttons are twice that.
    const int size = index >= kPictureMoveUp ? 32 : 16;
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined, so it is cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A 32-pixel picture is scaled by 2, so the shapes and pen widths below stay in the same 16
    // units.
    p.scale(size / 16.0, size / 16.0);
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
        // Set after drawDisk(), so only the added stroke is green and the disk keeps its dark
        // outline.
        p.setPen(QPen(QColor(0x20, 0x90, 0x20), 2));
        p.drawLine(9, 14, 15, 8);
        break;
    case kPictureMoveUp:
    case kPictureMoveDown:
        drawArrow(p, index == kPictureMoveDown);
        break;
    case kPictureRemove:
        drawDisc(p, QColor(0xc8, 0x28, 0x28), false);
        break;
    case kPictureAdd:
        drawDisc(p, QColor(0x2e, 0x9a, 0x3a), true);
        break;
    default:
        break;
    }
    return pixmap;
}

}  // namespace

QIcon pictureIcon(int index)
{
    if (index < 0 || index >= kPictureCount)
        return {};
    // The substitute is an argument, so it is painted on each call, even when the theme has the
    // icon.
    return QIcon::fromTheme(QString::fromLatin1(kThemeNames[index]), QIcon(drawn(index)));
}

}  // namespace tafelton
