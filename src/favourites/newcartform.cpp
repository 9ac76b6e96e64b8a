/*
 * Builds the modal dialog for a new favourite: a file row with its search button, a name row with
 * its label, and the two closing buttons. Texts are left empty here, and the object names identify
 * the widgets that receive them.
 */
#include "favourites/newcartform.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tafelton {

Tnewcartform::Tnewcartform(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tnewcartform"));
    setModal(true);
    auto* layout = new QGridLayout(this);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextFormat(Qt::PlainText);
    // Created before FileEdit, so Tab reaches the name first although the file row is shown above
    // it; Qt's default tab order follows creation.
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    FileEdit = new QLineEdit(this);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    BtnSearch = new QPushButton(this);
    BtnSearch->setObjectName(QStringLiteral("BtnSearch"));
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    Button3 = new QPushButton(this);
    Button3->setObjectName(QStringLiteral("Button3"));
    // Spans columns 0 and 1, leaving column 2 to the search button.
    layout->addWidget(FileEdit, 0, 0, 1, 2);
    layout->addWidget(BtnSearch, 0, 2);
    layout->addWidget(Label2, 1, 0);
    layout->addWidget(NameEdit, 1, 1, 1, 2);
    layout->addWidget(Button3, 2, 1);
    layout->addWidget(Button2, 2, 2);
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace tafelton
