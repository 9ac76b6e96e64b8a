#pragma once

#include <QDialog>

namespace tafelton {

// Edits the list of favourites.
class TFavoritenEdit : public QDialog {
    Q_OBJECT
public:
    explicit TFavoritenEdit(QWidget* parent = nullptr);
};

}  // namespace tafelton
