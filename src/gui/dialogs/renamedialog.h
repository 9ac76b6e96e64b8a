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
    QGroupBox* m_namesGroup = nullptr;
    QLabel* m_oldNameLabel = nullptr;
    QLabel* m_newNameLabel = nullptr;
    QLineEdit* m_oldName = nullptr;
    QLineEdit* m_newName = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

}  // namespace tafelton
