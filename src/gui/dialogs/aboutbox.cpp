/*
 * Builds the box once in the constructor and refreshes only its icon at each showing. The panel
 * holds labels and two manual buttons in a grid, with OK below it. OK ends the dialog through
 * QDialog::accept, while both manual buttons go to requestManual, which passes the stored language
 * on as a signal. The comment label and the manual buttons start without text and are found by
 * object name when their texts are set.
 */
#include "gui/dialogs/aboutbox.h"

#include "models/base/version.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tafelton {

namespace {
// The parent owns the label. Plain text is forced because QLabel would otherwise guess the format
// and could render a text that looks like markup.
QLabel* plainLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}
}  // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setModal(true);
    // This call replaces the whole flag set, so Qt::Dialog has to be repeated to keep the box a
    // window of its own.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    // The box follows its layout's size hint, so it resizes itself when a text set later is longer
    // or shorter.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("AboutPanel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    auto* grid = new QGridLayout(panel);
    ProgramIcon = new QLabel(panel);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setFixedSize(65, 57);
    ProgramIcon->setAlignment(Qt::AlignCenter);
    ProductName = plainLabel(QStringLiteral("Dravonel Software Tafelton"), "ProductName", panel);
    ProductName->setWordWrap(true);
    QFont bold = ProductName->font();
    bold.setBold(true);
    ProductName->setFont(bold);
    // The one configured version, as the window caption shows it.
    Version =
        plainLabel(QStringLiteral("Version ") + kProgramVersion + QLatin1Char(' ') + kReleaseStage, "Version", panel);
    Rights = plainLabel(QStringLiteral("Copyright © 2003–2025 Dravonel Software"), "Rights", panel);
    Comments = plainLabel(QString(), "Comments", panel);
    Comments->setWordWrap(true);
    // With the width fixed, a longer text wraps and adds height instead of widening the box.
    Comments->setFixedWidth(241);
    ReadmeButton = new QPushButton(panel);
    ReadmeButton->setObjectName(QStringLiteral("ReadmeButton"));
    // Buttons in a dialog are auto-default unless told otherwise; with focus, this one would take
    // Enter away from OK.
    ReadmeButton->setAutoDefault(false);
    LicenceButton = new QPushButton(panel);
    LicenceButton->setObjectName(QStringLiteral("LicenceButton"));
    LicenceButton->setAutoDefault(false);

    auto* names = new QVBoxLayout;
    names->addWidget(ProductName);
    names->addWidget(Version);
    names->addStretch();
    grid->addWidget(ProgramIcon, 0, 0);
    grid->addLayout(names, 0, 1);
    grid->addWidget(Rights, 1, 0, 1, 2);
    grid->addWidget(Comments, 2, 0, 1, 2);
    auto* manualButtons = new QHBoxLayout;
    manualButtons->addWidget(ReadmeButton);
    manualButtons->addWidget(LicenceButton);
    grid->addLayout(manualButtons, 3, 0, 1, 2);
    layout->addWidget(panel);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(OKButton);
    bottom->addStretch();
    layout->addLayout(bottom);

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ReadmeButton, &QPushButton::clicked, this, &AboutBox::requestManual);
    connect(LicenceButton, &QPushButton::clicked, this, &AboutBox::requestManual);
}

void AboutBox::showEvent(QShowEvent* event)
{
    // The main window's icon, whatever the desktop integration gave it.
    const QIcon icon = parentWidget() ? parentWidget()->windowIcon() : windowIcon();
    // The pixmap is at most 48 by 48, which fits the 65 by 57 label. A null icon clears the label.
    ProgramIcon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(QSize(48, 48)));
    QDialog::showEvent(event);
    // Enter closes the box at once.
    OKButton->setFocus();
}

}  // namespace tafelton
