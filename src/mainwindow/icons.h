#pragma once

#include <QIcon>

namespace tafelton {

// The pictures of the menus and the tool bar, by index: 0 New, 1 Open,
// 2 Save, 3 Delete, 4 Add favourite, 5 Save as. Taken from the desktop's icon
// theme, with drawn stand-ins where the desktop has none.
QIcon pictureIcon(int index);

}  // namespace tafelton
