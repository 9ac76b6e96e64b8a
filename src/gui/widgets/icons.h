#pragma once

#include <QIcon>

namespace tafelton {

// The pictures of the menus and the tool bar, by index: 0 New, 1 Open,
// 2 Save, 3 Delete, 4 Add favourite, 5 Save as; and the favourites editor's
// picture buttons below. Taken from the desktop's icon theme, else the
// program's own drawings; both are scalable, so they stay sharp at any size
// and scale factor.
QIcon pictureIcon(int index);

inline constexpr int kPictureMoveUp = 6;
inline constexpr int kPictureMoveDown = 7;
inline constexpr int kPictureRemove = 8;
inline constexpr int kPictureAdd = 9;
// The tool bar's Stop all.
inline constexpr int kPictureStopAll = 10;
// The tool bar's talk-over.
inline constexpr int kPictureTalkOver = 11;
// The tool bar's pre-listen switch and Stop pre-listen.
inline constexpr int kPicturePreListen = 12;
inline constexpr int kPictureStopPreListen = 13;

// The program's icon, for its windows and the About box: the desktop's copy
// when the program is installed, else the one built into the program.
QIcon applicationIcon();

}  // namespace tafelton
