/*
 * Builds the modal dialog for the favourites grid, which starts with two columns and no rows. The
 * constructor creates the widgets, names them and leaves their texts empty; the header accessors
 * read and write the grid's own header items, so no second copy of those texts is kept. Accept and
 * reject only end the dialog with a result.
 */
#include "favourites/favoritenedit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tafelton {

TFavoritenEdit::TFavoritenEdit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFavoritenEdit"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    StringGrid1 = new QTableWidget(0, 2, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    // A header item is null until one is set, and the accessors below use items 0 and 1 unchecked,
    // so both must exist from here on.
    StringGrid1->setHorizontalHeaderItem(0, new QTableWidgetItem);
    StringGrid1->setHorizontalHeaderItem(1, new QTableWidgetItem);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(StringGrid1);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button5 = new QPushButton(this);
    Button5->setObjectName(QStringLiteral("Button5"));
    // Enter presses this button, which accepts.
    Button5->setDefault(true);
    Button6 = new QPushButton(this);
    Button6->setObjectName(QStringLiteral("Button6"));
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(Button6);
    buttons->addWidget(Button5);
    layout->addLayout(buttons);
    connect(Button5, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button6, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFavoritenEdit::fileColumnHeader() const
{
    return StringGrid1->horizontalHeaderItem(0)->text();
}

void TFavoritenEdit::setFileColumnHeader(const QString& text)
{
    StringGrid1->horizontalHeaderItem(0)->setText(text);
}

QString TFavoritenEdit::nameColumnHeader() const
{
    return StringGrid1->horizontalHeaderItem(1)->text();
}

void TFavoritenEdit::setNameColumnHeader(const QString& text)
{
    StringGrid1->horizontalHeaderItem(1)->setText(text);
}

}  // namespace tafelton
