#include "favourites/newcartform.h"

namespace tafelton {

Tnewcartform::Tnewcartform(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tnewcartform"));
    setModal(true);
}

}  // namespace tafelton
