#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tafelton {

// Asks for the name and file of a new favourite.
class Tnewcartform : public QDialog {
    Q_OBJECT
public:
    explicit Tnewcartform(QWidget* parent = nullptr);

    QLabel* Label2 = nullptr;  // before the name
    QLineEdit* NameEdit = nullptr;
    QLineEdit* FileEdit = nullptr;
    QPushButton* BtnSearch = nullptr;
    QPushButton* Button2 = nullptr;  // OK
    QPushButton* Button3 = nullptr;  // Cancel
    // Title and filter of its cart open dialog.
    QString openDialogTitle;
    QString openDialogFilter;
};

}  // namespace tafelton
