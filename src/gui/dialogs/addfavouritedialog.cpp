#include "gui/dialogs/addfavouritedialog.h"

#include "models/base/dialogservice.h"
#include "wall/slottable.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tafelton {

AddFavouriteDialog::AddFavouriteDialog(QWidget* parent)
    : ProgramDialog(parent, QSize(426, 133))
{
    setObjectName(QStringLiteral("AddFavouriteDialog"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 409, 73);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Wider than designed: "Nombre" and "Naam" must fit beside the field.
    Label2 = new QLabel(Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(8, 8, 52, 25);
    Label2->setTextFormat(Qt::PlainText);
    NameEdit = new QLineEdit(Panel1);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setGeometry(64, 8, 337, 25);
    NameEdit->setMaxLength(32767);
    Label2->setBuddy(NameEdit);
    FileEdit = new QLineEdit(Panel1);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    // The browse button is wider than designed: "Durchsuchen..." must fit.
    FileEdit->setGeometry(8, 40, 283, 25);
    FileEdit->setReadOnly(true);
    FileEdit->setFocusPolicy(Qt::NoFocus);
    FileEdit->setBackgroundRole(QPalette::Button);
    FileEdit->setAutoFillBackground(true);
    BtnSearch = new QPushButton(Panel1);
    BtnSearch->setObjectName(QStringLiteral("BtnSearch"));
    BtnSearch->setGeometry(298, 40, 105, 25);
    BtnSearch->setAutoDefault(false);

    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(344, 96, 75, 25);
    Button2->setDefault(true);
    Button3 = new QPushButton(this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setGeometry(264, 96, 75, 25);
    Button3->setAutoDefault(false);
    connect(BtnSearch, &QPushButton::clicked, this, &AddFavouriteDialog::BtnSearchClick);
    connect(Button2, &QPushButton::clicked, this, &AddFavouriteDialog::accept);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
}

void AddFavouriteDialog::showFile(const QString& path)
{
    FileEdit->setText(path);
    FileEdit->setCursorPosition(0);
    NameEdit->setText(BaseName(path));
    Button2->setEnabled(!path.isEmpty());
}

void AddFavouriteDialog::prepare(const QString& currentCartFile)
{
    m_chooserFile = currentCartFile;
    showFile(currentCartFile);
}

void AddFavouriteDialog::BtnSearchClick()
{
    const QString picked = dialogs().openFile(this, {m_openDialogTitle, m_openDialogFilter, m_chooserFile});
    if (picked.isEmpty())
        return;
    m_chooserFile = picked;
    showFile(picked);
}

void AddFavouriteDialog::accept()
{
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
