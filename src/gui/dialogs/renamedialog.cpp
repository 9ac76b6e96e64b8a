/*
 * Asks for a new name, showing the old one above it. A caller sets both fields with setNames,
 * shows the dialog and, if it was accepted, reads newName; nothing is renamed here.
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

    m_namesGroup = new QGroupBox(this);
    m_namesGroup->setGeometry(8, 8, 465, 89);
    m_oldNameLabel = new QLabel(m_namesGroup);
    m_oldNameLabel->setObjectName(QStringLiteral("OldNameLabel"));
    m_oldNameLabel->setGeometry(8, 24, 57, 25);
    m_newNameLabel = new QLabel(m_namesGroup);
    m_newNameLabel->setObjectName(QStringLiteral("NewNameLabel"));
    m_newNameLabel->setGeometry(8, 56, 65, 25);
    // Keeps characters in the captions from being read as markup.
    for (QLabel* label : {m_oldNameLabel, m_newNameLabel})
        label->setTextFormat(Qt::PlainText);
    m_oldName = new QLineEdit(m_namesGroup);
    m_oldName->setObjectName(QStringLiteral("OldName"));
    m_oldName->setGeometry(80, 16, 369, 21);
    // Read-only still allows focus, so the policy below also takes the field out of the tab order
    // and leaves the new name as the one to type in.
    m_oldName->setReadOnly(true);
    m_oldName->setFocusPolicy(Qt::NoFocus);
    m_oldName->setBackgroundRole(QPalette::Window);
    m_newName = new QLineEdit(m_namesGroup);
    m_newName->setObjectName(QStringLiteral("NewName"));
    m_newName->setGeometry(80, 48, 369, 21);
    m_newName->setMaxLength(32767);  // as long as a line edit takes

    m_okButton = new QPushButton(this);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    m_okButton->setGeometry(400, 112, 75, 25);
    m_okButton->setDefault(true);
    m_okButton->setAutoDefault(true);
    m_cancelButton = new QPushButton(this);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_cancelButton->setGeometry(320, 112, 75, 25);
    m_cancelButton->setAutoDefault(false);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Both fields start with the same title, so OK without typing returns the old name.
void RenameDialog::setNames(const QString& title)
{
    m_oldName->setText(title);
    m_newName->setText(title);
}

// Returns the text as typed: it is not trimmed and may be empty or unchanged, which is left to the
// caller.
QString RenameDialog::newName() const
{
    return m_newName->text();
}

// Selecting the whole text at each showing lets the first key typed replace the old name.
void RenameDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_newName->setFocus();
    m_newName->selectAll();
}

}  // namespace tafelton
