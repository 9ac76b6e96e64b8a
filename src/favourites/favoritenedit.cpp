#include "favourites/favoritenedit.h"

namespace tafelton {

TFavoritenEdit::TFavoritenEdit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFavoritenEdit"));
    setModal(true);
}

}  // namespace tafelton
