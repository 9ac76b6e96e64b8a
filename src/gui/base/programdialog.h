#pragma once

#include <QDialog>
#include <QSize>

namespace tafelton {

// One of the program's own modal dialogs as designed: a fixed client size, a
// close box only, the designed font. Enter presses the default button; the
// close box and Escape are Cancel, as in every other dialog of the desktop.
class ProgramDialog : public QDialog {
    Q_OBJECT
public:
    ProgramDialog(QWidget* parent, const QSize& clientSize);
};

}  // namespace tafelton
