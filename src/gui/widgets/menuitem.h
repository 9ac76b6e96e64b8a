#pragma once

#include <QKeySequence>
#include <QString>

class QAction;
class QMenu;

namespace tafelton {

// Appends an item named as designed (the name the language table and the
// tests find it by), with its picture of the image list (-1: none) and its
// shortcut, which works wherever the focus is in the window.
QAction* addMenuItem(QMenu* menu, const char* name, const QString& text, int picture = -1,
                     const QKeySequence& shortcut = {});

}  // namespace tafelton
