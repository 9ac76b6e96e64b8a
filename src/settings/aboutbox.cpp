#include "settings/aboutbox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tafelton {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAboutBox"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    ProductName = new QLabel(QStringLiteral("Venlos Tafelton 2.2 Beta"), this);
    ProductName->setTextFormat(Qt::PlainText);
    Comments = new QLabel(this);
    Comments->setTextFormat(Qt::PlainText);
    Comments->setWordWrap(true);
    layout->addWidget(ProductName);
    layout->addWidget(Comments);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(this);
    Button2 = new QPushButton(this);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    buttons->addWidget(OKButton);
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace tafelton
