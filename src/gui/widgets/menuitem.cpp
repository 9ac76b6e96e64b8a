/*
 * Creates a menu item and gives it its name, picture and shortcut in one call.
 */
#include "gui/widgets/menuitem.h"

#include "gui/widgets/icons.h"

#include <QAction>
#include <QMenu>

namespace tafelton {

QAction* addMenuItem(QMenu* menu, const char* name, const QString& text, int picture, const QKeySequence& shortcut)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    // Index 0 is a real picture, so only negative numbers mean none.
    if (picture >= 0)
        action->setIcon(pictureIcon(picture));
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    return action;
}

}  // namespace tafelton
