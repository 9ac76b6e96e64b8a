#pragma once

#include <QIcon>

namespace tafelton {

// The pictures of the menus and the tool bar, by index: 0 New, 1 Open,
// 2 Save, 3 Delete, 4 Add favourite, 5 Save as; and the favourites editor's
// picture buttons below. Taken from the desktop's icon theme, with drawn
// stand-ins where the desktop has none.
QIcon pictureIcon(int index);

inline constexpr int kPictureMoveUp = 6;
inline constexpr int kPictureMoveDown = 7;
inline constexpr int kPictureRemove = 8;
inline constexpr int kPictureAdd = 9;

}  // namespace tafelton
