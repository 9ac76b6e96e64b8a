/*
 * Names the dialog and makes it block the application's other windows.
 */
#include "mainwindow/renameform.h"

namespace tafelton {

TRenameForm::TRenameForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TRenameForm"));
    setModal(true);
}

}  // namespace tafelton
