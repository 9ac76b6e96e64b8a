/*
 * Collects the name and cart file of a new favourite. prepare seeds both fields and browse may
 * replace them, each through showFile, which also decides whether OK is available. Only accept
 * copies the fields into the results, so cancelling leaves the earlier results untouched. Call
 * prepare before showing the dialog, because OK starts enabled and an empty path disables it only
 * in showFile.
 */
#include "gui/dialogs/addfavouritedialog.h"
#include "gui/base/qtdialogs.h"

#include "models/base/dialogservice.h"
#include "wall/slottable.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tafelton {

AddFavouriteDialog::AddFavouriteDialog(QWidget* parent) : ProgramDialog(parent, QSize(426, 133))
{
    setObjectName(QStringLiteral("AddFavouriteDialog"));

    m_fieldsPanel = new QFrame(this);
    m_fieldsPanel->setObjectName(QStringLiteral("FieldsPanel"));
    m_fieldsPanel->setGeometry(8, 8, 409, 73);
    m_fieldsPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Wider than designed: "Nombre" and "Naam" must fit beside the field.
    m_nameLabel = new QLabel(m_fieldsPanel);
    m_nameLabel->setObjectName(QStringLiteral("NameLabel"));
    m_nameLabel->setGeometry(8, 8, 52, 25);
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameEdit = new QLineEdit(m_fieldsPanel);
    m_nameEdit->setObjectName(QStringLiteral("NameEdit"));
    m_nameEdit->setGeometry(64, 8, 337, 25);
    m_nameEdit->setMaxLength(32767);
    // The buddy lets an ampersand shortcut in the label's text move the focus to the name field.
    m_nameLabel->setBuddy(m_nameEdit);
    m_fileEdit = new QLineEdit(m_fieldsPanel);
    m_fileEdit->setObjectName(QStringLiteral("FileEdit"));
    // The browse button is wider than designed: "Durchsuchen..." must fit.
    m_fileEdit->setGeometry(8, 40, 283, 25);
    m_fileEdit->setReadOnly(true);
    // Keeps the field out of the Tab order too, so the path changes only through showFile.
    m_fileEdit->setFocusPolicy(Qt::NoFocus);
    m_fileEdit->setBackgroundRole(QPalette::Button);
    m_fileEdit->setAutoFillBackground(true);
    m_browseButton = new QPushButton(m_fieldsPanel);
    m_browseButton->setObjectName(QStringLiteral("BrowseButton"));
    // The file field ends at 8 + 283 = 291, leaving 7 pixels before this button, which ends at 403
    // inside the 409 wide panel. Widen one only by narrowing the other.
    m_browseButton->setGeometry(298, 40, 105, 25);
    m_browseButton->setAutoDefault(false);

    m_okButton = new QPushButton(this);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    m_okButton->setGeometry(344, 96, 75, 25);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(this);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_cancelButton->setGeometry(264, 96, 75, 25);
    m_cancelButton->setAutoDefault(false);
    connect(m_browseButton, &QPushButton::clicked, this, &AddFavouriteDialog::browse);
    connect(m_okButton, &QPushButton::clicked, this, &AddFavouriteDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Replaces the name as well as the path, so a name typed before browsing gives way to the one
// derived from the picked file.
void AddFavouriteDialog::showFile(const QString& path)
{
    m_fileEdit->setText(path);
    // setText leaves the cursor at the end, which would scroll a long path to its tail.
    m_fileEdit->setCursorPosition(0);
    m_nameEdit->setText(BaseName(path));
    m_okButton->setEnabled(!path.isEmpty());
}

void AddFavouriteDialog::prepare(const QString& currentCartFile)
{
    m_chooserFile = currentCartFile;
    showFile(currentCartFile);
}

void AddFavouriteDialog::browse()
{
    const QString picked = dialogs().openFile(this, {m_openDialogTitle, m_openDialogFilter, m_chooserFile});
    // An empty result means nothing was picked: path, typed name and the chooser's starting file
    // all stay.
    if (picked.isEmpty())
        return;
    m_chooserFile = picked;
    showFile(picked);
}

void AddFavouriteDialog::accept()
{
    // Copied before the base call, which emits accepted and ends a running exec, so whoever reacts
    // finds the new values.
    m_favName = m_nameEdit->text();
    m_favFile = m_fileEdit->text();
    QDialog::accept();
}

void AddFavouriteDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_nameEdit->setFocus();
}

}  // namespace tafelton
