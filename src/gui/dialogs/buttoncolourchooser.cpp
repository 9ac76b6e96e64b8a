/*
 * Lets the user set the four state colours of the slot buttons on live samples, with a warning
 * beside each one whose caption would be hard to read. setSamples() supplies colours, font and
 * texts; clicking a sample opens the colour dialog, and Standard brings back the default colours.
 * Each change goes into m_colors and then through showColors(), which repaints the samples and
 * judges the contrast again. Cancel doesn't turn m_colors back, so the dialog's result decides
 * whether the colours count.
 */
#include "gui/dialogs/buttoncolourchooser.h"
#include "gui/base/qtdialogs.h"

#include "gui/widgets/slotbutton.h"
#include "models/base/dialogservice.h"
#include "wall/captioncontrast.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tafelton {

ButtonColourChooser::ButtonColourChooser(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ButtonColourChooser"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    // Ties the dialog to its layout's size hint, so it resizes itself when setSamples() enlarges
    // the samples or a warning appears or goes.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* group = new QGroupBox(this);
    auto* samples = new QVBoxLayout(group);
    for (int n = 1; n <= 4; ++n) {
        // Named Slot1 to Slot4, as the slot buttons they stand for.
        auto* sample = new SlotButton(n, group);
        sample->setFixedSize(249, 41);
        sample->setFocusPolicy(Qt::StrongFocus);  // a sample is chosen by key too
        connect(sample, &SlotButton::slotClicked, this, &ButtonColourChooser::chooseSampleColour);
        auto* warning = new QLabel(group);
        warning->setObjectName(QStringLiteral("ContrastWarning%1").arg(n));
        warning->setTextFormat(Qt::PlainText);
        warning->setWordWrap(true);
        warning->setFixedWidth(180);
        warning->hide();
        auto* row = new QHBoxLayout;
        row->addWidget(sample);
        row->addWidget(warning);
        samples->addLayout(row);
        // Samples are numbered from 1 but stored from 0. Their order is empty, ready, playing,
        // played, and the colour arrays in chooseSampleColour() and showColors() must list the
        // states the same way.
        m_samples[static_cast<std::size_t>(n - 1)] = sample;
        m_warnings[static_cast<std::size_t>(n - 1)] = warning;
    }
    layout->addWidget(group);

    auto* buttons = new QHBoxLayout;
    m_standardButton = new QPushButton(QStringLiteral("Standard"), this);
    m_standardButton->setObjectName(QStringLiteral("StandardButton"));
    m_standardButton->setAutoDefault(false);
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_cancelButton->setAutoDefault(false);
    buttons->addWidget(m_standardButton);
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons);

    connect(m_standardButton, &QPushButton::clicked, this, &ButtonColourChooser::useStandardColours);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    showColors();
}

void ButtonColourChooser::setSamples(const StateColors& colors, const QFont& font, const QColor& textColor,
                                     const std::array<QString, 4>& stateNames, const QString& contrastWarning)
{
    for (QLabel* warning : m_warnings)
        warning->setText(contrastWarning);
    m_colors = colors;
    // The font of a large window does not fit the designed size: the samples
    // grow with it, and the dialog with them.
    const QFontMetrics metrics(font);
    // The width is that of the widest text plus 16, the height two lines plus 2, and neither falls
    // below the designed 249 by 41. A text 300 wide with a line spacing of 25 gives 316 by 52; one
    // 200 wide with a spacing of 15 stays at 249 by 41.
    int textWidth = metrics.horizontalAdvance(QStringLiteral("99:99"));
    for (const QString& name : stateNames)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(name));
    const QSize size(std::max(249, textWidth + 16), std::max(41, 2 * metrics.lineSpacing() + 2));
    for (std::size_t i = 0; i < m_samples.size(); ++i) {
        SlotButton* sample = m_samples[i];
        sample->setFont(font);
        QPalette palette = sample->palette();
        palette.setColor(QPalette::ButtonText, textColor);
        sample->setPalette(palette);
        sample->setCaption(stateNames[i] + QStringLiteral("\r\n99:99"));
        sample->setFixedSize(size);
    }
    // Last, because showColors() asks the samples for their caption colour, and the palette is set
    // only in the loop above.
    showColors();
}

void ButtonColourChooser::chooseSampleColour(int sample)
{
    // Pointers, so that the colour picked lands in m_colors itself and not in a copy.
    StoredColor* colors[4] = {&m_colors.empty, &m_colors.ready, &m_colors.playing, &m_colors.played};
    if (sample < 1 || sample > 4)
        return;
    StoredColor& color = *colors[sample - 1];
    // No value means that no colour was chosen, and the sample keeps the one it has.
    if (const std::optional<StoredColor> chosen = dialogs().chooseColor(this, color, QString())) {
        color = *chosen;
        showColors();
    }
}

void ButtonColourChooser::useStandardColours()
{
    m_colors = StateColors{};
    showColors();
}

void ButtonColourChooser::showColors()
{
    const StoredColor colors[4] = {m_colors.empty, m_colors.ready, m_colors.playing, m_colors.played};
    for (std::size_t i = 0; i < m_samples.size(); ++i) {
        m_samples[i]->setFillColor(toQColor(colors[i]));
        // The caption colour is read back from the sample after its new fill is set, so the ratio
        // is for the pair on show. A ratio exactly at the limit counts as legible and brings no
        // warning.
        const double contrast = contrastRatio(colors[i], toStoredColor(m_samples[i]->captionColor()));
        m_warnings[i]->setVisible(contrast < kLegibleContrast);
    }
}

}  // namespace tafelton
