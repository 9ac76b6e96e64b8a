#pragma once

#include <QDialog>

namespace tafelton {

// Chooses the four state colours.
class Tbuttoncolorchooser : public QDialog {
    Q_OBJECT
public:
    explicit Tbuttoncolorchooser(QWidget* parent = nullptr);
};

}  // namespace tafelton
