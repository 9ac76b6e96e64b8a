/*
 * Lets the user edit a proposed name and browse for a file, then keeps both when OK is pressed.
 * Callers run prepare first, which passes the file to showFile; browse does the same with a newly
 * picked file. The edit fields hold the working values, and only accept copies them to the members
 * behind favouriteName and favouriteFile, so Cancel leaves the previous result in place.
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

    FieldsPanel = new QFrame(this);
    FieldsPanel->setObjectName(QStringLiteral("FieldsPanel"));
    FieldsPanel->setGeometry(8, 8, 409, 73);
    FieldsPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Wider than designed: "Nombre" and "Naam" must fit beside the field.
    NameLabel = new QLabel(FieldsPanel);
    NameLabel->setObjectName(QStringLiteral("NameLabel"));
    NameLabel->setGeometry(8, 8, 52, 25);
    NameLabel->setTextFormat(Qt::PlainText);
    NameEdit = new QLineEdit(FieldsPanel);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setGeometry(64, 8, 337, 25);
    NameEdit->setMaxLength(32767);
    NameLabel->setBuddy(NameEdit);
    FileEdit = new QLineEdit(FieldsPanel);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    // The browse button is wider than designed: "Durchsuchen..." must fit.
    FileEdit->setGeometry(8, 40, 283, 25);
    FileEdit->setReadOnly(true);
    // The path changes only through showFile, so Tab passes over this field.
    FileEdit->setFocusPolicy(Qt::NoFocus);
    FileEdit->setBackgroundRole(QPalette::Button);
    FileEdit->setAutoFillBackground(true);
    BrowseButton = new QPushButton(FieldsPanel);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    BrowseButton->setGeometry(298, 40, 105, 25);
    BrowseButton->setAutoDefault(false);

    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(344, 96, 75, 25);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(264, 96, 75, 25);
    CancelButton->setAutoDefault(false);
    connect(BrowseButton, &QPushButton::clicked, this, &AddFavouriteDialog::browse);
    connect(OKButton, &QPushButton::clicked, this, &AddFavouriteDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Keeps the path, the proposed name and the state of OK in step. A name typed earlier is
// overwritten, and an empty path disables OK.
void AddFavouriteDialog::showFile(const QString& path)
{
    FileEdit->setText(path);
    // Setting the text leaves the cursor at the end; moving it back shows the start of a long
    // path.
    FileEdit->setCursorPosition(0);
    NameEdit->setText(BaseName(path));
    OKButton->setEnabled(!path.isEmpty());
}

void AddFavouriteDialog::prepare(const QString& currentCartFile)
{
    m_chooserFile = currentCartFile;
    showFile(currentCartFile);
}

void AddFavouriteDialog::browse()
{
    const QString picked = dialogs().openFile(this, {m_openDialogTitle, m_openDialogFilter, m_chooserFile});
    // An empty result means nothing was picked: file, name and chooser start all stay as they
    // were.
    if (picked.isEmpty())
        return;
    // The next browse starts from this file, even if the dialog has not been accepted yet.
    m_chooserFile = picked;
    showFile(picked);
}

void AddFavouriteDialog::accept()
{
    // Copied before the base call, because that emits accepted and ends the dialog, after which
    // callers may read the result.
    m_favName = NameEdit->text();
    m_favFile = FileEdit->text();
    QDialog::accept();
}

void AddFavouriteDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    NameEdit->setFocus();
}

}  // namespace tafelton
