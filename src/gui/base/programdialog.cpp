/*
 * Sets up a modal dialog of fixed size, with its font in pixels so that screen resolution does not
 * scale the text.
 */
#include "gui/base/programdialog.h"

#include <QFont>

namespace tafelton {

ProgramDialog::ProgramDialog(QWidget* parent, const QSize& clientSize)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setModal(true);
    setFixedSize(clientSize);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
}

}  // namespace tafelton
