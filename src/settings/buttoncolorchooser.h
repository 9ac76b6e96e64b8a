#pragma once

#include <QDialog>

class QPushButton;

namespace tafelton {

// Chooses the four state colours.
class Tbuttoncolorchooser : public QDialog {
    Q_OBJECT
public:
    explicit Tbuttoncolorchooser(QWidget* parent = nullptr);

private:
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

}  // namespace tafelton
