#pragma once

#include <QDialog>

namespace tafelton {

// Shows the program's name and version.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
};

}  // namespace tafelton
