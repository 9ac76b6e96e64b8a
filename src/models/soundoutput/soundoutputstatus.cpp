#include "models/soundoutput/soundoutputstatus.h"

#include "models/base/dialogservice.h"
#include "models/i18n/languagelines.h"
#include "models/soundoutput/outputsettings.h"
#include "wall/cartwall.h"

namespace tafelton {

namespace {

// Long enough for the engine to try the new device (a sound server that
// hangs included), short enough that a later loss is never taken for it.
constexpr int kChoiceOutcomeMs = 5000;

// Long enough to be read after a glance back at the screen; the usual
// output's return is good news, not a state to keep showing.
constexpr int kReturnNoticeMs = 15000;

}  // namespace

QString outputProblemReason(const OutputProblem& problem, const QString& notFound)
{
    QString detail = QString::fromLocal8Bit(problem.detail).trimmed();
    if (problem.kind == OutputProblem::Kind::DeviceNotFound && !detail.isEmpty())
        return QString(notFound).replace(QStringLiteral("%1"), detail);
    return detail;
}

SoundOutputStatus::SoundOutputStatus(AudioEngine& engine, CartWall& wall, SettingsStore& store,
                                     const LanguageLines& lines, DialogService& dialogs, QWidget* dialogParent,
                                     QObject* parent)
    : QObject(parent),
      m_engine(engine),
      m_wall(wall),
      m_store(store),
      m_lines(lines),
      m_dialogs(dialogs),
      m_dialogParent(dialogParent),
      m_choiceReport(QDeadlineTimer(0))
{
    m_state = currentState();
    m_wall.setNoOutputText(line(LanguageLine::NoOutputWord, "no output"));
    m_route = QString::fromStdString(m_engine.outputRoute());
    m_routeNoticeEnd.setSingleShot(true);
    m_routeNoticeEnd.setInterval(kReturnNoticeMs);
    connect(&m_routeNoticeEnd, &QTimer::timeout, this, [this] {
        m_routeNotice.clear();
        emit indicatorChanged();
    });
    // Runs on the engine's watchdog thread: only hands the news over.
    m_outputListener = m_engine.addOutputListener([this] {
        QMetaObject::invokeMethod(
            this, [this] { outputChanged(); }, Qt::QueuedConnection);
    });
}

SoundOutputStatus::~SoundOutputStatus()
{
    m_engine.removeOutputListener(m_outputListener);
}

void SoundOutputStatus::refresh()
{
    m_wall.setNoOutputText(line(LanguageLine::NoOutputWord, "no output"));
    emit indicatorChanged();
}

void SoundOutputStatus::followRoute()
{
    if (m_state != State::Sounding)
        return;
    const QString route = QString::fromStdString(m_engine.outputRoute());
    const bool standIn = m_engine.outputOnFallback();
    const bool moved = route != m_route && !m_route.isEmpty();
    m_route = route;
    if (!moved)
        return;
    m_routeNotice = route;
    // A stand-in is named for as long as it plays; a return for a while.
    if (standIn)
        m_routeNoticeEnd.stop();
    else
        m_routeNoticeEnd.start();
}

SoundOutputStatus::State SoundOutputStatus::currentState() const
{
    if (m_engine.outputAvailable())
        return m_engine.outputKind() == AudioOutputKind::RealTimeNull ? State::Silent : State::Sounding;
    // Once lost, the output stays "lost, retrying" until it is back, even
    // when the attempts to reopen it fail for reasons of their own.
    if (m_engine.outputProblem().kind == OutputProblem::Kind::Lost || m_state == State::Lost)
        return State::Lost;
    return State::Missing;
}

void SoundOutputStatus::outputChanged()
{
    m_state = currentState();
    followRoute();
    const bool choiceFailed = !m_choiceReport.hasExpired() && !m_engine.outputAvailable();
    m_choiceReport = QDeadlineTimer(0);
    // The indicator goes up before a box could hold the event loop.
    emit indicatorChanged();
    if (choiceFailed)
        m_dialogs.information(m_dialogParent, message());
}

QString SoundOutputStatus::line(LanguageLine n, const char* fallback) const
{
    // A language file from before these lines must not leave the user
    // without the warning.
    const QString text = m_lines[n];
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

QString SoundOutputStatus::reason() const
{
    if (m_state == State::Silent)
        return QStringLiteral("TAFELTON_AUDIO_OUTPUT=null");
    return outputProblemReason(m_engine.outputProblem(), line(LanguageLine::DeviceNotFound, "%1 (not found)"));
}

QString SoundOutputStatus::message() const
{
    // What is missing in the user's words first; the sound system's own
    // words ("No such file or directory") only help whoever fixes it.
    const OutputProblem problem = m_engine.outputProblem();
    QString what;
    if (m_state != State::Silent) {
        switch (problem.kind) {
        case OutputProblem::Kind::NoDevice:
            what = line(LanguageLine::NothingAnswers,
                        "No sound output: no sound server answers and no sound card was found.");
            break;
        case OutputProblem::Kind::OpenFailed:
            what = line(LanguageLine::OutputOpenFailed, "No sound output: the sound device could not be opened.");
            break;
        case OutputProblem::Kind::Lost:
            what = line(LanguageLine::OutputStopped, "No sound output: the sound device stopped taking sound.");
            break;
        case OutputProblem::Kind::None:
        case OutputProblem::Kind::DeviceNotFound:
        case OutputProblem::Kind::NotStarted: break;
        }
    }
    if (!what.isEmpty()) {
        const QString systemReason = QString::fromLocal8Bit(problem.detail).trimmed();
        if (!systemReason.isEmpty())
            what += QLatin1Char('\n')
                + line(LanguageLine::SystemSays, "The system says: %1").replace(QStringLiteral("%1"), systemReason);
        return what;
    }
    const QString why = reason();
    if (why.isEmpty())
        return line(LanguageLine::NoSoundOutput, "No sound output");
    return QString(line(LanguageLine::NoSoundOutputBecause, "No sound output: %1")).replace(QStringLiteral("%1"), why);
}

QString SoundOutputStatus::indicatorText() const
{
    switch (m_state) {
    case State::Sounding:
        if (m_routeNotice.isEmpty())
            return {};
        return QString(line(LanguageLine::OutputRouteChanged, "Sound output changed: %1"))
            .replace(QStringLiteral("%1"), m_routeNotice);
    case State::Lost: return line(LanguageLine::SoundOutputLost, "Sound output lost \u2014 retrying");
    case State::Missing:
    case State::Silent: break;
    }
    return line(LanguageLine::NoSoundOutput, "No sound output");
}

QString SoundOutputStatus::indicatorDetail() const
{
    if (m_state == State::Sounding)
        return indicatorText();
    return message();
}

void SoundOutputStatus::announceAtStart()
{
    if (m_announced)
        return;
    m_announced = true;
    // The silent output was asked for: the indicator says it, a box would
    // only be in the way of a demonstration.
    if (m_state == State::Missing || m_state == State::Lost)
        m_dialogs.information(m_dialogParent, message());
}

OutputChoice SoundOutputStatus::choice() const
{
    return m_engine.outputChoice();
}

void SoundOutputStatus::choose(const OutputChoice& choice)
{
    writeOutputChoice(m_store, choice);
    if (choice == m_engine.outputChoice() && m_engine.outputAvailable())
        return;
    // What is wrong from now on is the new choice's, not the old loss.
    if (m_state == State::Lost) {
        m_state = State::Missing;
        emit indicatorChanged();
    }
    m_choiceReport = QDeadlineTimer(kChoiceOutcomeMs);
    m_engine.chooseOutput(choice);
}

}  // namespace tafelton
