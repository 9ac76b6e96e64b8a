#pragma once

#include "mainwindow/mainform.h"
#include "mainwindow/slotbutton.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <gtest/gtest.h>

// Drives the main window as a user does: its menu items and tool buttons by
// the names they were designed with, right-clicks on its slot buttons.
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
    EXPECT_EQ(action(window, "MenuSave")->isEnabled(), offered);
    return offered;
}

// The items of the Language submenu, in catalogue order.
inline QList<QAction*> languageItems(const QObject& window)
{
    return part<QMenu>(window, "Sprache1")->actions();
}

// A right-click on slot n's button: the slot context menu opens for it.
inline QMenu* rightClick(TMainForm& form, int slot)
{
    SlotButton* button = form.slotButton(slot);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(button, &event);
    QMenu* menu = part<QMenu>(form, "PopupMenu1");
    EXPECT_TRUE(menu->isVisible());
    return menu;
}

// A right-click on slot n, then a click on one of the menu's items (which
// closes the menu before the item acts). An item not offered does nothing.
inline void chooseFromContextMenu(TMainForm& form, int slot, const char* item)
{
    rightClick(form, slot)->hide();
    action(form, item)->trigger();
}

}  // namespace tafelton::test
