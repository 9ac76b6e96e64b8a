#pragma once

#include <QIcon>

namespace tafelton {

// The pictures of the menus and the tool bar, by index: 0 New, 1 Open,
// 2 Save, 3 Delete, 4 Add favourite, 5 Save as. Taken from the desktop's icon
// theme, else the program's own drawings; both are scalable, so they stay
// sharp at any scale factor.
QIcon pictureIcon(int index);

// The program's icon, for its windows and the About box: the desktop's copy
// when the program is installed, else the one built into the program.
QIcon applicationIcon();

}  // namespace tafelton
