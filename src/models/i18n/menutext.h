#pragma once

#include <QString>

namespace tafelton {

// A name the user or a catalogue gave, shown in a menu as it is: an "&" in it
// is never taken as an accelerator marker.
QString literalMenuText(const QString& text);

// A menu caption used where no accelerator applies (a grid header, a window
// title): its accelerator marker goes, a doubled "&" stays one.
QString withoutAccelerator(const QString& text);

}  // namespace tafelton
