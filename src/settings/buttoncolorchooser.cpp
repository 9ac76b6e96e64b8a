/*
 * Builds a modal dialog with one row of buttons and reports the outcome through the dialog's
 * result: accepted for OK, rejected for Cancel.
 */
#include "settings/buttoncolorchooser.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace tafelton {

Tbuttoncolorchooser::Tbuttoncolorchooser(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tbuttoncolorchooser"));
    setModal(true);
    auto* layout = new QHBoxLayout(this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    // Added first, the stretch takes the spare width and keeps both buttons together at the row's
    // end.
    layout->addStretch();
    layout->addWidget(CancelBtn);
    layout->addWidget(OKBtn);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace tafelton
