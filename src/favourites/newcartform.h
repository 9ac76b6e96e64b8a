#pragma once

#include <QDialog>

namespace tafelton {

// Asks for the name of a new favourite.
class Tnewcartform : public QDialog {
    Q_OBJECT
public:
    explicit Tnewcartform(QWidget* parent = nullptr);
};

}  // namespace tafelton
