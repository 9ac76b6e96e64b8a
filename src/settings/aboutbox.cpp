#include "settings/aboutbox.h"

namespace tafelton {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAboutBox"));
    setModal(true);
}

}  // namespace tafelton
