#include "gui/dialogs/renamedialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tafelton {

RenameDialog::RenameDialog(QWidget* parent)
    : ProgramDialog(parent, QSize(483, 150))
{
    setObjectName(QStringLiteral("RenameDialog"));

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(8, 8, 465, 89);
    Label1 = new QLabel(GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 24, 57, 25);
    Label2 = new QLabel(GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(8, 56, 65, 25);
    for (QLabel* label : {Label1, Label2})
        label->setTextFormat(Qt::PlainText);
    OldName = new QLineEdit(GroupBox1);
    OldName->setObjectName(QStringLiteral("OldName"));
    OldName->setGeometry(80, 16, 369, 21);
    OldName->setReadOnly(true);
    OldName->setFocusPolicy(Qt::NoFocus);
    OldName->setBackgroundRole(QPalette::Window);
    NewName = new QLineEdit(GroupBox1);
    NewName->setObjectName(QStringLiteral("NewName"));
    NewName->setGeometry(80, 48, 369, 21);
    NewName->setMaxLength(32767);  // as long as a line edit takes

    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(400, 112, 75, 25);
    Button1->setDefault(true);
    Button1->setAutoDefault(true);
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(320, 112, 75, 25);
    Button2->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void RenameDialog::setNames(const QString& title)
{
    OldName->setText(title);
    NewName->setText(title);
}

QString RenameDialog::newName() const
{
    return NewName->text();
}

void RenameDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    NewName->setFocus();
    NewName->selectAll();
}

}  // namespace tafelton
