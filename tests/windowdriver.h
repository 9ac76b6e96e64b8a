#pragma once

#include "gui/mainwindow/wallwindow.h"
#include "gui/widgets/slotbutton.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>
#include <vector>

// Drives the main window as a user does: its menu items and tool buttons by
// their object names, right-clicks on its slot buttons.
namespace tafelton::test {

// A part of a window by its object name; the test run stops when it is not
// there, since every later step would be meaningless.
template <typename T>
T* part(const QObject& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return found;
}

inline QAction* action(const QObject& window, const char* name)
{
    return part<QAction>(window, name);
}

// Whether Save is offered; its tool button and its menu item always agree.
inline bool saveOffered(const QObject& window)
{
    const bool offered = action(window, "SaveButton")->isEnabled();
    EXPECT_EQ(action(window, "SaveItem")->isEnabled(), offered);
    return offered;
}

// The items of the Language submenu, in catalogue order.
inline QList<QAction*> languageItems(const QObject& window)
{
    return part<QMenu>(window, "LanguagesMenu")->actions();
}

// A right-click on slot n's button: the slot context menu opens for it.
inline QMenu* rightClick(WallWindow& wallWindow, int slot)
{
    SlotButton* button = wallWindow.slotButton(slot);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(button, &event);
    QMenu* menu = part<QMenu>(wallWindow, "SlotMenu");
    EXPECT_TRUE(menu->isVisible());
    return menu;
}

// A right-click on slot n, then a click on one of the menu's items (which
// closes the menu before the item acts). An item not offered does nothing.
inline void chooseFromContextMenu(WallWindow& wallWindow, int slot, const char* item)
{
    rightClick(wallWindow, slot)->hide();
    action(wallWindow, item)->trigger();
}

// Files dragged from a file manager: local paths become file URLs, anything
// with a scheme is passed on as it is.
inline QList<QUrl> fileUrls(const QStringList& files)
{
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << (file.contains(QStringLiteral("://")) ? QUrl(file) : QUrl::fromLocalFile(file));
    return urls;
}

// Where a drag over slot n's button points, in the window.
inline QPoint slotCentre(WallWindow& wallWindow, int slot)
{
    SlotButton* button = wallWindow.slotButton(slot);
    return button->mapTo(&wallWindow, button->rect().center());
}

// Files dragged into the window at the first point and on over the others,
// as the toolkit delivers them: an entry the window refuses gets no moves
// after it. Returns whether the window takes the files at the last point,
// and with which action.
inline bool dragAlong(WallWindow& wallWindow, const std::vector<QPoint>& path, const QStringList& files,
                      Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction, Qt::DropAction* action = nullptr)
{
    QMimeData data;
    data.setUrls(fileUrls(files));
    QDragEnterEvent enter(path.front(), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&wallWindow, &enter);
    if (!enter.isAccepted())
        return false;
    bool taken = false;
    // The entry is followed by a move to the same point.
    for (const QPoint& pos : path) {
        QDragMoveEvent move(pos, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&wallWindow, &move);
        taken = move.isAccepted();
        if (action)
            *action = move.dropAction();
    }
    return taken;
}

inline bool dragOver(WallWindow& wallWindow, const QPoint& pos, const QStringList& files,
                     Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction, Qt::DropAction* action = nullptr)
{
    return dragAlong(wallWindow, {pos}, files, offered, action);
}

// The drag ends over a point: what the drop does has run when this returns.
inline void dropAt(WallWindow& wallWindow, const QPoint& pos, const QStringList& files)
{
    dragOver(wallWindow, pos, files);
    QMimeData data;
    data.setUrls(fileUrls(files));
    QDropEvent drop(QPointF(pos), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&wallWindow, &drop);
    // The drop's work runs once the file manager has its answer.
    QCoreApplication::processEvents();
}

inline void dropOnSlot(WallWindow& wallWindow, int slot, const QStringList& files)
{
    dropAt(wallWindow, slotCentre(wallWindow, slot), files);
}

}  // namespace tafelton::test
