#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tafelton {

// Shows the program's name, version and terms.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* ProductName = nullptr;
    QLabel* Comments = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* Button1 = nullptr;  // readme
    QPushButton* Button2 = nullptr;  // licence
};

}  // namespace tafelton
