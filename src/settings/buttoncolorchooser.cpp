#include "settings/buttoncolorchooser.h"

namespace tafelton {

Tbuttoncolorchooser::Tbuttoncolorchooser(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tbuttoncolorchooser"));
    setModal(true);
}

}  // namespace tafelton
