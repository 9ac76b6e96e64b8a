/*
 * Builds a modal dialog with two labels above a row of buttons. The dialog is the parent of each
 * widget, so Qt deletes them with it, and OK closes it through accept().
 */
#include "settings/aboutbox.h"

#include "app/version.h"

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
    ProductName = new QLabel(kApplicationTitle, this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    // Without a fixed format Qt guesses from the text whether it is markup, and could swallow
    // parts of it.
    ProductName->setTextFormat(Qt::PlainText);
    Comments = new QLabel(this);
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setTextFormat(Qt::PlainText);
    Comments->setWordWrap(true);
    layout->addWidget(ProductName);
    layout->addWidget(Comments);
    // Made without a parent; addLayout() below hands it to the outer layout, which then owns it.
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    // The stretch takes the spare width and so keeps OK apart from the other two.
    buttons->addStretch();
    buttons->addWidget(OKButton);
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace tafelton
