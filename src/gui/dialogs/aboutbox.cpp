/*
 * Builds the about box once in the constructor and refreshes its icon at each showing. Product
 * name, version and rights get their texts here; the comments label and the two manual buttons
 * start blank and carry object names through which texts can reach them later. OK closes the
 * dialog through accept, while both manual buttons share requestManual, which passes on whatever
 * language was set last.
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
// Forces plain text because QLabel otherwise guesses the format and would render a text that looks
// like markup. The parent owns the label, so the caller only keeps a pointer.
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
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    // Ties the dialog to its layout's size hint, so it resizes itself when a longer text arrives
    // after construction.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("AboutPanel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    auto* grid = new QGridLayout(panel);
    m_programIcon = new QLabel(panel);
    m_programIcon->setObjectName(QStringLiteral("ProgramIcon"));
    m_programIcon->setFixedSize(65, 57);
    m_programIcon->setAlignment(Qt::AlignCenter);
    m_productName = plainLabel(QStringLiteral("Dravonel Software Tafelton"), "ProductName", panel);
    m_productName->setWordWrap(true);
    // font() gives a copy: the bold flag reaches the label only through setFont below.
    QFont bold = m_productName->font();
    bold.setBold(true);
    m_productName->setFont(bold);
    // The one configured version, as the window caption shows it.
    m_version =
        plainLabel(QStringLiteral("Version ") + kProgramVersion + QLatin1Char(' ') + kReleaseStage, "Version", panel);
    m_rights = plainLabel(QStringLiteral("Copyright © 2003–2025 Dravonel Software"), "Rights", panel);
    m_comments = plainLabel(QString(), "Comments", panel);
    m_comments->setWordWrap(true);
    // With wrapping on, the fixed width makes a long text grow downwards instead of widening the
    // box.
    m_comments->setFixedWidth(241);
    m_readmeButton = new QPushButton(panel);
    m_readmeButton->setObjectName(QStringLiteral("ReadmeButton"));
    // Push buttons in a QDialog are auto-default and would take Enter while focused; switching
    // that off here and below leaves Enter to OK.
    m_readmeButton->setAutoDefault(false);
    m_licenceButton = new QPushButton(panel);
    m_licenceButton->setObjectName(QStringLiteral("LicenceButton"));
    m_licenceButton->setAutoDefault(false);

    auto* names = new QVBoxLayout;
    names->addWidget(m_productName);
    names->addWidget(m_version);
    names->addStretch();
    grid->addWidget(m_programIcon, 0, 0);
    grid->addLayout(names, 0, 1);
    grid->addWidget(m_rights, 1, 0, 1, 2);
    grid->addWidget(m_comments, 2, 0, 1, 2);
    auto* manualButtons = new QHBoxLayout;
    manualButtons->addWidget(m_readmeButton);
    manualButtons->addWidget(m_licenceButton);
    grid->addLayout(manualButtons, 3, 0, 1, 2);
    layout->addWidget(panel);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    m_okButton->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_okButton);
    bottom->addStretch();
    layout->addLayout(bottom);

    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_readmeButton, &QPushButton::clicked, this, &AboutBox::requestManual);
    connect(m_licenceButton, &QPushButton::clicked, this, &AboutBox::requestManual);
}

void AboutBox::showEvent(QShowEvent* event)
{
    // The main window's icon, whatever the desktop integration gave it.
    const QIcon icon = parentWidget() ? parentWidget()->windowIcon() : windowIcon();
    // Read at each showing, so an icon set on the parent after construction still appears. 48 by
    // 48 fits the 65 by 57 label, and a null icon clears the old picture.
    m_programIcon->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(QSize(48, 48)));
    QDialog::showEvent(event);
    // Enter closes the box at once.
    m_okButton->setFocus();
}

}  // namespace tafelton
