/*
 * run() carries the whole exchange: it fills the widgets from the settings, adds the OSC and MIDI
 * figures, lets the dialog service show the dialog and, after OK only, writes the choices back.
 * Until then the widgets and m_resetAsked hold everything the user chose. The write-back order
 * matters, with the OSC choice last.
 */
#include "gui/dialogs/livecontroldialog.h"

#include "models/base/dialogservice.h"
#include "models/i18n/languagelines.h"
#include "models/remote/livecontrol.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace tafelton {

namespace {
QFrame* rule(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel* plainLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Texts are shown literally, so a port name containing markup characters is not taken for rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}
}  // namespace

LiveControlDialog::LiveControlDialog(QWidget* parent) : ProgramDialog(parent, QSize(440, 380))
{
    setObjectName(QStringLiteral("LiveControlDialog"));

    FadeLabel = plainLabel(this, "FadeLabel");
    FadeSeconds = new QDoubleSpinBox(this);
    FadeSeconds->setObjectName(QStringLiteral("FadeSeconds"));
    // One decimal makes 100 ms the finest step: the spin box rounds a value set from finer
    // milliseconds.
    FadeSeconds->setDecimals(1);
    FadeSeconds->setSingleStep(0.1);
    // The limits are kept in milliseconds and shown in seconds; dividing by 1000.0 rather than
    // 1000 keeps the fraction.
    FadeSeconds->setRange(LiveSettings::kMinFadeMs / 1000.0, LiveSettings::kMaxFadeMs / 1000.0);
    FadeLabel->setBuddy(FadeSeconds);

    OscEnabled = new QCheckBox(this);
    OscEnabled->setObjectName(QStringLiteral("OscEnabled"));
    OscPortLabel = plainLabel(this, "OscPortLabel");
    OscPort = new QSpinBox(this);
    OscPort->setObjectName(QStringLiteral("OscPort"));
    // Port 0 is left out, since binding to it means "any free port" and a sender could not know
    // which one to use.
    OscPort->setRange(1, 65535);
    OscPortLabel->setBuddy(OscPort);
    OscAllInterfaces = new QCheckBox(this);
    OscAllInterfaces->setObjectName(QStringLiteral("OscAllInterfaces"));
    OscWarning = plainLabel(this, "OscWarning");
    OscWarning->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; }"));
    // The hidden warning keeps its room in the grid, so the rows below do not jump when the box is
    // ticked or cleared.
    QSizePolicy keepPlace = OscWarning->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    OscWarning->setSizePolicy(keepPlace);
    OscStatus = plainLabel(this, "OscStatus");
    RemoteDropped = plainLabel(this, "RemoteDropped");
    MidiStatus = plainLabel(this, "MidiStatus");
    ResetMidiMap = new QPushButton(this);
    ResetMidiMap->setObjectName(QStringLiteral("ResetMidiMap"));
    ResetMidiMap->setAutoDefault(false);

    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(FadeLabel, 0, 0);
    grid->addWidget(FadeSeconds, 0, 1);
    grid->addWidget(rule(this), 1, 0, 1, 2);
    grid->addWidget(OscEnabled, 2, 0, 1, 2);
    grid->addWidget(OscPortLabel, 3, 0);
    grid->addWidget(OscPort, 3, 1);
    grid->addWidget(OscAllInterfaces, 4, 0, 1, 2);
    grid->addWidget(OscWarning, 5, 0, 1, 2);
    grid->addWidget(OscStatus, 6, 0, 1, 2);
    grid->addWidget(rule(this), 7, 0, 1, 2);
    grid->addWidget(MidiStatus, 8, 0, 1, 2);
    grid->addWidget(ResetMidiMap, 9, 0, Qt::AlignLeft);
    grid->addWidget(rule(this), 10, 0, 1, 2);
    grid->addWidget(RemoteDropped, 11, 0, 1, 2);
    // Spare width goes to the first column, which leaves the two number fields at their own width
    // on the right.
    grid->setColumnStretch(0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto* page = new QVBoxLayout(this);
    page->addLayout(grid);
    page->addStretch();
    page->addLayout(buttons);

    connect(OscAllInterfaces, &QCheckBox::toggled, OscWarning, &QWidget::setVisible);
    // A click only notes the wish and greys the button to show that it was taken; run() resets the
    // map after OK. Cancel thus leaves the map as it was.
    connect(ResetMidiMap, &QPushButton::clicked, this, [this] {
        m_resetAsked = true;
        ResetMidiMap->setEnabled(false);
    });
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void LiveControlDialog::setChoices(int fadeMs, const LiveSettings::OscChoice& osc)
{
    FadeSeconds->setValue(fadeMs / 1000.0);
    OscEnabled->setChecked(osc.enabled);
    OscPort->setValue(osc.port);
    OscAllInterfaces->setChecked(osc.allInterfaces);
    // Set directly as well, because toggled comes only when the state changes: a box that is
    // already clear and is given false sends nothing, and a warning never hidden before would stay
    // in sight.
    OscWarning->setVisible(osc.allInterfaces);
    // Forgets a reset asked for in an earlier showing that was cancelled; otherwise the next OK
    // would carry it out.
    m_resetAsked = false;
    ResetMidiMap->setEnabled(true);
}

int LiveControlDialog::fadeMs() const
{
    // Tenths have no exact binary form, so a product may fall just short of the whole number. A
    // bare cast would then lose a millisecond; rounding does not.
    return static_cast<int>(std::lround(FadeSeconds->value() * 1000.0));
}

LiveSettings::OscChoice LiveControlDialog::osc() const
{
    // Filled by position, so the order here must stay that of OscChoice's members.
    return {OscEnabled->isChecked(), OscPort->value(), OscAllInterfaces->isChecked()};
}

void LiveControlDialog::run(LiveSettings& settings, LiveControl& live, const LanguageLines& lines,
                            DialogService& dialogs)
{
    // Comes first, so that nothing left over from an earlier showing is seen or stored.
    setChoices(settings.fadeMs(), settings.osc());
    // These figures are read once and stand still while the dialog is open.
    OscStatus->setText(lines[LanguageLine::OscIgnored].arg(live.oscIgnored()));
    const QString port = live.midiPort();
    // An empty port name means there is no MIDI input to name, so another line takes its place.
    MidiStatus->setText(port.isEmpty() ? lines[LanguageLine::NoMidiSystem]
                                       : lines[LanguageLine::MidiInputPort].arg(port));
    RemoteDropped->setText(lines[LanguageLine::RemoteDropped].arg(live.remoteDropped()));
    // Any result but Accepted, closing the window included, leaves before the first setting is
    // touched.
    if (dialogs.exec(this) != QDialog::Accepted)
        return;
    settings.setFadeMs(fadeMs());
    if (m_resetAsked)
        live.learn().resetMap();
    // Last: a port that cannot be had is reported, after the rest is kept;
    // OK on an unchanged choice tries such a port again.
    settings.setOsc(osc());
}

}  // namespace tafelton
