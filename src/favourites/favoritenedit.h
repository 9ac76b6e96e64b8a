#pragma once

#include <QDialog>

class QPushButton;
class QTableWidget;

namespace tafelton {

// Edits the list of favourites: a grid of cart file and name.
class TFavoritenEdit : public QDialog {
    Q_OBJECT
public:
    explicit TFavoritenEdit(QWidget* parent = nullptr);

    QTableWidget* StringGrid1 = nullptr;
    QPushButton* Button1 = nullptr;  // change the file of the selected favourite
    QPushButton* Button5 = nullptr;  // OK
    QPushButton* Button6 = nullptr;  // Cancel
    QString openDialogTitle;
    QString openDialogFilter;
};

}  // namespace tafelton
