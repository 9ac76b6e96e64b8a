/*
 * Shows a slot's present title in a fixed field above an editable copy of it, so the user can
 * alter the title or replace it. The caller fills both with setNames(), runs the dialog and reads
 * newName() after OK; nothing is stored or checked here.
 */
#include "gui/dialogs/renamedialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tafelton {

RenameDialog::RenameDialog(QWidget* parent) : ProgramDialog(parent, QSize(483, 150))
{
    setObjectName(QStringLiteral("RenameDialog"));

    NamesGroup = new QGroupBox(this);
    NamesGroup->setGeometry(8, 8, 465, 89);
    OldNameLabel = new QLabel(NamesGroup);
    OldNameLabel->setObjectName(QStringLiteral("OldNameLabel"));
    OldNameLabel->setGeometry(8, 24, 57, 25);
    NewNameLabel = new QLabel(NamesGroup);
    NewNameLabel->setObjectName(QStringLiteral("NewNameLabel"));
    NewNameLabel->setGeometry(8, 56, 65, 25);
    for (QLabel* label : {OldNameLabel, NewNameLabel})
        label->setTextFormat(Qt::PlainText);
    OldName = new QLineEdit(NamesGroup);
    OldName->setObjectName(QStringLiteral("OldName"));
    OldName->setGeometry(80, 16, 369, 21);
    OldName->setReadOnly(true);
    // A read-only field can still take the focus; this keeps Tab and clicks from landing in a
    // field where typing does nothing.
    OldName->setFocusPolicy(Qt::NoFocus);
    OldName->setBackgroundRole(QPalette::Window);
    NewName = new QLineEdit(NamesGroup);
    NewName->setObjectName(QStringLiteral("NewName"));
    NewName->setGeometry(80, 48, 369, 21);
    NewName->setMaxLength(32767);  // as long as a line edit takes

    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(400, 112, 75, 25);
    // Enter in the name field presses the default button, so a new title can be typed and accepted
    // without the mouse.
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(320, 112, 75, 25);
    CancelButton->setAutoDefault(false);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void RenameDialog::setNames(const QString& title)
{
    OldName->setText(title);
    NewName->setText(title);
}

QString RenameDialog::newName() const
{
    // May be empty or still equal to the old title; telling those cases apart is left to the
    // caller.
    return NewName->text();
}

void RenameDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Done at each showing, since the focus may have stayed on a button. With the whole title
    // selected the first key typed replaces it, while an arrow key keeps it for editing.
    NewName->setFocus();
    NewName->selectAll();
}

}  // namespace tafelton
