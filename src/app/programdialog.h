#pragma once

#include <QDialog>
#include <QSize>

namespace tafelton {

// One of the program's own modal forms as designed: a fixed client size, a
// close box only, the designed font. Enter presses the default button; the
// close box is Cancel; Escape does nothing, so that a stray key never throws
// away what the user typed.
class ProgramDialog : public QDialog {
    Q_OBJECT
public:
    ProgramDialog(QWidget* parent, const QSize& clientSize);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tafelton
