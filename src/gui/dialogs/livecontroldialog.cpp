/*
 * Edits the live control settings in one dialog and writes them back only after OK. run drives it
 * all: it fills the widgets through the setters, shows the figures, executes the dialog and stores
 * what the getters read from the widgets. The web remote part depends on the pointers given to
 * setWebRemote, which has to be called before run; without settings its controls are disabled.
 * showWebRemote draws the state of the remote and is called again while the dialog is open,
 * whenever listeningChanged arrives.
 */
#include "gui/dialogs/livecontroldialog.h"

#include "gui/widgets/qrcodepicture.h"
#include "models/base/dialogservice.h"
#include "models/i18n/languagelines.h"
#include "models/remote/livecontrol.h"
#include "models/webremote/webremote.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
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

// Plain text format shows a port name or an address as it stands, even if it contains characters
// that would otherwise be read as markup.
QLabel* plainLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}
}  // namespace

// Builds and connects the widgets but gives them no settings; the setters do that before each
// showing. Qt's tab order follows the order of creation unless set otherwise, so moving a block
// here also moves its place in the tab order.
LiveControlDialog::LiveControlDialog(QWidget* parent) : ProgramDialog(parent, QSize(520, 700))
{
    setObjectName(QStringLiteral("LiveControlDialog"));

    m_fadeLabel = plainLabel(this, "FadeLabel");
    m_fadeSeconds = new QDoubleSpinBox(this);
    m_fadeSeconds->setObjectName(QStringLiteral("FadeSeconds"));
    m_fadeSeconds->setDecimals(1);
    m_fadeSeconds->setSingleStep(0.1);
    // The limits are in milliseconds and the box is in seconds. Dividing by 1000.0 keeps the
    // fraction that an integer division would drop.
    m_fadeSeconds->setRange(LiveSettings::kMinFadeMs / 1000.0, LiveSettings::kMaxFadeMs / 1000.0);
    m_fadeLabel->setBuddy(m_fadeSeconds);

    m_talkOverLabel = plainLabel(this, "TalkOverLabel");
    m_talkOverDb = new QSpinBox(this);
    m_talkOverDb->setObjectName(QStringLiteral("TalkOverDb"));
    // The amount is held as a positive number. value() leaves the prefix out, so a box that reads
    // −12 hands back 12.
    m_talkOverDb->setRange(LiveSettings::kMinTalkOverDb, LiveSettings::kMaxTalkOverDb);
    m_talkOverDb->setPrefix(QStringLiteral("\u2212"));  // a lowering: shown as the minus it is
    m_talkOverRamp = new QSpinBox(this);
    m_talkOverRamp->setObjectName(QStringLiteral("TalkOverRamp"));
    m_talkOverRamp->setRange(LiveSettings::kMinTalkOverRampMs, LiveSettings::kMaxTalkOverRampMs);
    m_talkOverRamp->setSingleStep(10);
    m_talkOverLabel->setBuddy(m_talkOverDb);
    auto* talkOverValues = new QHBoxLayout;
    talkOverValues->addWidget(m_talkOverDb);
    talkOverValues->addWidget(m_talkOverRamp);
    m_endWarningLabel = plainLabel(this, "EndWarningLabel");
    m_endWarningSeconds = new QSpinBox(this);
    m_endWarningSeconds->setObjectName(QStringLiteral("EndWarningSeconds"));
    m_endWarningSeconds->setRange(0, kMaxEndWarningSeconds);
    m_endWarningLabel->setBuddy(m_endWarningSeconds);

    m_oscEnabled = new QCheckBox(this);
    m_oscEnabled->setObjectName(QStringLiteral("OscEnabled"));
    m_oscPortLabel = plainLabel(this, "OscPortLabel");
    m_oscPort = new QSpinBox(this);
    m_oscPort->setObjectName(QStringLiteral("OscPort"));
    // Port 0 is left out because binding to it asks the system for a port of its own choice, which
    // a sender could not know beforehand.
    m_oscPort->setRange(1, 65535);
    m_oscPortLabel->setBuddy(m_oscPort);
    m_oscAllInterfaces = new QCheckBox(this);
    m_oscAllInterfaces->setObjectName(QStringLiteral("OscAllInterfaces"));
    m_oscWarning = plainLabel(this, "OscWarning");
    m_oscWarning->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; }"));
    // A hidden warning keeps its space, so ticking the box does not shift the rows below it. The
    // same policy is given to the web remote's warning further down.
    QSizePolicy keepPlace = m_oscWarning->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_oscWarning->setSizePolicy(keepPlace);
    m_oscStatus = plainLabel(this, "OscStatus");
    m_remoteDropped = plainLabel(this, "RemoteDropped");
    m_midiStatus = plainLabel(this, "MidiStatus");
    m_resetMidiMap = new QPushButton(this);
    m_resetMidiMap->setObjectName(QStringLiteral("ResetMidiMap"));
    // Keeps Enter from pressing this button when it has the focus.
    m_resetMidiMap->setAutoDefault(false);

    m_webEnabled = new QCheckBox(this);
    m_webEnabled->setObjectName(QStringLiteral("WebRemoteEnabled"));
    m_webPortLabel = plainLabel(this, "WebRemotePortLabel");
    m_webPort = new QSpinBox(this);
    m_webPort->setObjectName(QStringLiteral("WebRemotePort"));
    m_webPort->setRange(1, 65535);
    m_webPortLabel->setBuddy(m_webPort);
    m_webAllInterfaces = new QCheckBox(this);
    m_webAllInterfaces->setObjectName(QStringLiteral("WebRemoteAllInterfaces"));
    m_webWarning = plainLabel(this, "WebRemoteWarning");
    m_webWarning->setStyleSheet(QStringLiteral("QLabel { color: #b00000; font-weight: bold; }"));
    m_webWarning->setSizePolicy(keepPlace);
    m_webAddressLabel = plainLabel(this, "WebRemoteAddressLabel");
    m_webAddress = plainLabel(this, "WebRemoteAddress");
    // Lets the user select the address and copy it.
    m_webAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_webCode = new QLabel(this);
    m_webCode->setObjectName(QStringLiteral("WebRemoteCode"));
    m_webStatus = plainLabel(this, "WebRemoteStatus");
    m_webNewToken = new QPushButton(this);
    m_webNewToken->setObjectName(QStringLiteral("WebRemoteNewToken"));
    m_webNewToken->setAutoDefault(false);

    m_okButton = new QPushButton(this);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(this);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_cancelButton->setAutoDefault(false);

    // Labels go in column 0 and their fields in column 1; check boxes, status texts and rules span
    // both. The QR code covers rows 21 and 22 of column 1, beside the address and the token
    // button, so its height is shared by the two rows. Column 0 takes the spare width.
    auto* grid = new QGridLayout;
    grid->addWidget(m_fadeLabel, 0, 0);
    grid->addWidget(m_fadeSeconds, 0, 1);
    grid->addWidget(m_talkOverLabel, 1, 0);
    grid->addLayout(talkOverValues, 1, 1);
    grid->addWidget(m_endWarningLabel, 2, 0);
    grid->addWidget(m_endWarningSeconds, 2, 1);
    grid->addWidget(rule(this), 3, 0, 1, 2);
    grid->addWidget(m_oscEnabled, 4, 0, 1, 2);
    grid->addWidget(m_oscPortLabel, 5, 0);
    grid->addWidget(m_oscPort, 5, 1);
    grid->addWidget(m_oscAllInterfaces, 6, 0, 1, 2);
    grid->addWidget(m_oscWarning, 7, 0, 1, 2);
    grid->addWidget(m_oscStatus, 8, 0, 1, 2);
    grid->addWidget(rule(this), 9, 0, 1, 2);
    grid->addWidget(m_midiStatus, 10, 0, 1, 2);
    grid->addWidget(m_resetMidiMap, 11, 0, Qt::AlignLeft);
    grid->addWidget(rule(this), 12, 0, 1, 2);
    grid->addWidget(m_remoteDropped, 13, 0, 1, 2);
    grid->addWidget(rule(this), 14, 0, 1, 2);
    grid->addWidget(m_webEnabled, 15, 0, 1, 2);
    grid->addWidget(m_webPortLabel, 16, 0);
    grid->addWidget(m_webPort, 16, 1);
    grid->addWidget(m_webAllInterfaces, 17, 0, 1, 2);
    grid->addWidget(m_webWarning, 18, 0, 1, 2);
    grid->addWidget(m_webStatus, 19, 0, 1, 2);
    grid->addWidget(m_webAddressLabel, 20, 0, 1, 2);
    grid->addWidget(m_webAddress, 21, 0);
    grid->addWidget(m_webCode, 21, 1, 2, 1, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(m_webNewToken, 22, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->setColumnStretch(0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto* page = new QVBoxLayout(this);
    page->addLayout(grid);
    page->addStretch();
    page->addLayout(buttons);

    connect(m_oscAllInterfaces, &QCheckBox::toggled, m_oscWarning, &QWidget::setVisible);
    // Only notes the wish; run resets the map after OK, so Cancel drops it. The disabled button
    // shows that the request has been taken.
    connect(m_resetMidiMap, &QPushButton::clicked, this, [this] {
        m_resetAsked = true;
        m_resetMidiMap->setEnabled(false);
    });
    connect(m_webAllInterfaces, &QCheckBox::toggled, m_webWarning, &QWidget::setVisible);
    // Takes effect at once, and Cancel does not bring the old token back. The address and code are
    // not redrawn here but by showWebRemote, when listeningChanged arrives.
    connect(m_webNewToken, &QPushButton::clicked, this, [this] {
        if (m_webSettings)
            m_webSettings->renewToken();
    });
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Also forgets a reset asked for in an earlier showing, which would otherwise be carried out at
// the next OK.
void LiveControlDialog::setChoices(int fadeMs, int endWarningSeconds, const LiveSettings::OscChoice& osc)
{
    m_fadeSeconds->setValue(fadeMs / 1000.0);
    m_endWarningSeconds->setValue(endWarningSeconds);
    m_oscEnabled->setChecked(osc.enabled);
    m_oscPort->setValue(osc.port);
    m_oscAllInterfaces->setChecked(osc.allInterfaces);
    // Set directly because toggled comes only on a change: a box that is already unticked emits
    // nothing, and its warning would stay visible.
    m_oscWarning->setVisible(osc.allInterfaces);
    m_resetAsked = false;
    m_resetMidiMap->setEnabled(true);
}

void LiveControlDialog::setTalkOver(int db, int rampMs)
{
    m_talkOverDb->setValue(db);
    m_talkOverRamp->setValue(rampMs);
}

int LiveControlDialog::talkOverDb() const
{
    return m_talkOverDb->value();
}

int LiveControlDialog::talkOverRampMs() const
{
    return m_talkOverRamp->value();
}

// Either pointer may be null, and the code tests each before use. The dialog stores them without
// taking ownership, so both objects must remain valid while it uses them.
void LiveControlDialog::setWebRemote(WebRemoteSettings* settings, WebRemote* remote)
{
    m_webSettings = settings;
    m_webRemote = remote;
}

void LiveControlDialog::setWebChoice(const WebRemoteSettings::Choice& choice)
{
    m_webEnabled->setChecked(choice.enabled);
    m_webPort->setValue(choice.port);
    m_webAllInterfaces->setChecked(choice.allInterfaces);
    // Needed for the same reason as in setChoices: an unchanged box sends no signal.
    m_webWarning->setVisible(choice.allInterfaces);
}

WebRemoteSettings::Choice LiveControlDialog::webChoice() const
{
    return {m_webEnabled->isChecked(), m_webPort->value(), m_webAllInterfaces->isChecked()};
}

// Needs no settings to run: with no remote, or one that is not listening, it shows the "off" line,
// an empty address and no code.
void LiveControlDialog::showWebRemote(const LanguageLines& lines)
{
    const bool listening = m_webRemote && m_webRemote->isListening();
    // Each arg call fills the lowest-numbered place marker left in the text, so a translated line
    // must use %1 for the port, %2 for the clients and %3 for the refused.
    m_webStatus->setText(listening ? lines[LanguageLine::WebRemoteListening]
                                         .arg(m_webRemote->port())
                                         .arg(m_webRemote->clients())
                                         .arg(m_webRemote->refused())
                                   : lines[LanguageLine::WebRemoteOff]);
    const QString address = listening ? m_webRemote->pageAddress() : QString();
    m_webAddress->setText(address);
    m_webAddressLabel->setVisible(listening);
    // Depends on the settings alone, so a new token can also be made while the remote is not
    // listening.
    m_webNewToken->setEnabled(m_webSettings != nullptr);
    const QImage code = address.isEmpty() ? QImage() : qrCodePicture(address);
    // Covers both an empty address and an address for which no picture was made; clearing removes
    // the code of an earlier address.
    if (code.isNull()) {
        m_webCode->clear();
        return;
    }
    // Whole pixels per module, so that a camera reads sharp edges.
    const int scale = std::max(1, 168 / code.width());
    // A picture 33 pixels wide gets 168 / 33 = 5 and is drawn 165 wide. One wider than 168 would
    // get 0, which max raises to 1. scaled uses its fast mode by default, which repeats pixels and
    // does not blur them.
    m_webCode->setPixmap(QPixmap::fromImage(code.scaled(code.size() * scale)));
}

// Most tenths have no exact binary form, so the product can fall just below the whole number;
// rounding avoids losing a millisecond. The box keeps one decimal: 2345 ms, if within the range,
// is shown as 2.3 and comes back as 2300, even if the user did not touch it.
int LiveControlDialog::fadeMs() const
{
    return static_cast<int>(std::lround(m_fadeSeconds->value() * 1000.0));
}

int LiveControlDialog::endWarningSeconds() const
{
    return m_endWarningSeconds->value();
}

LiveSettings::OscChoice LiveControlDialog::osc() const
{
    // The values follow the order of the struct's members: enabled, port, all interfaces.
    return {m_oscEnabled->isChecked(), m_oscPort->value(), m_oscAllInterfaces->isChecked()};
}

void LiveControlDialog::run(LiveSettings& settings, LiveControl& live, const LanguageLines& lines,
                            DialogService& dialogs)
{
    setChoices(settings.fadeMs(), settings.endWarningSeconds(), settings.osc());
    setTalkOver(settings.talkOverDb(), settings.talkOverRampMs());
    // This count and the dropped count below are read once and stand still while the dialog is
    // open.
    m_oscStatus->setText(lines[LanguageLine::OscIgnored].arg(live.oscIgnored()));
    const QString port = live.midiPort();
    m_midiStatus->setText(port.isEmpty() ? lines[LanguageLine::NoMidiSystem]
                                         : lines[LanguageLine::MidiInputPort].arg(port));
    m_remoteDropped->setText(lines[LanguageLine::RemoteDropped].arg(live.remoteDropped()));
    const bool hasWeb = m_webSettings != nullptr;
    for (QWidget* part : std::initializer_list<QWidget*>{m_webEnabled, m_webPortLabel, m_webPort, m_webAllInterfaces,
                                                         m_webStatus, m_webNewToken})
        part->setEnabled(hasWeb);
    // Without settings there is no choice to show, and none is stored after OK.
    if (hasWeb)
        setWebChoice(m_webSettings->choice());
    showWebRemote(lines);
    // Stays empty when there is no remote; disconnecting an empty connection does nothing.
    QMetaObject::Connection shown;
    if (m_webRemote)
        shown = connect(m_webRemote, &WebRemote::listeningChanged, this, [this, &lines] { showWebRemote(lines); });
    const int result = dialogs.exec(this);
    // The lambda holds a reference to lines, which is only certain to exist during this call,
    // while the dialog can live on. The connection therefore has to end before any return.
    disconnect(shown);
    // Leaving here on Cancel skips every store below, including the MIDI reset.
    if (result != QDialog::Accepted)
        return;
    if (hasWeb)
        m_webSettings->setChoice(webChoice());
    settings.setFadeMs(fadeMs());
    settings.setTalkOver(talkOverDb(), talkOverRampMs());
    settings.setEndWarningSeconds(endWarningSeconds());
    if (m_resetAsked)
        live.learn().resetMap();
    // Last: a port that cannot be had is reported, after the rest is kept;
    // OK on an unchanged choice tries such a port again.
    settings.setOsc(osc());
}

}  // namespace tafelton
