#pragma once

#include "gui/base/programdialog.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tafelton {

// Asks for a slot's new title.
class RenameDialog : public ProgramDialog {
    Q_OBJECT
public:
    explicit RenameDialog(QWidget* parent = nullptr);

    // Puts a slot's title into both fields before the dialog is shown.
    void setNames(const QString& title);
    // What the user left in the new name's field, exactly as typed.
    QString newName() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QGroupBox* NamesGroup = nullptr;
    QLabel* OldNameLabel = nullptr;
    QLabel* NewNameLabel = nullptr;
    QLineEdit* OldName = nullptr;
    QLineEdit* NewName = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
};

}  // namespace tafelton
