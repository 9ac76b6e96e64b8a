#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tafelton {

// Shows the program's name, version and terms. Its texts come from the
// language table by the components' object names.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

private:
    QLabel* ProductName = nullptr;
    QLabel* Comments = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* Button1 = nullptr;  // readme
    QPushButton* Button2 = nullptr;  // licence
};

}  // namespace tafelton
