#pragma once

#include <QDialog>

namespace tafelton {

// Asks for a slot's new title.
class TRenameForm : public QDialog {
    Q_OBJECT
public:
    explicit TRenameForm(QWidget* parent = nullptr);
};

}  // namespace tafelton
