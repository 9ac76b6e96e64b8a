#include "models/soundoutput/prelistenoutput.h"

#include "models/base/errors.h"
#include "models/soundoutput/outputsettings.h"
#include "models/soundoutput/soundoutputstatus.h"

namespace tafelton {

namespace {

// One channel: a single slot is pre-listened at a time.
constexpr int kPreListenChannels = 1;
// Long enough to be read after a glance; a failed pre-listen is not a
// state to keep showing.
constexpr int kFailureNoticeMs = 10000;

}  // namespace

PreListenOutput::PreListenOutput(const AudioEngine::Options& base, SettingsStore& store, const LanguageLines& lines,
                                 QObject* parent)
    : QObject(parent), m_base(base), m_store(store), m_lines(lines)
{
    m_base.choice = OutputChoice{};
    // Nothing is prepared ahead on this engine: a pre-listen opens its file.
    m_base.wholeClipBudgetBytes = 0;
    m_failureEnd.setSingleShot(true);
    m_failureEnd.setInterval(kFailureNoticeMs);
    connect(&m_failureEnd, &QTimer::timeout, this, [this] {
        m_failure.clear();
        emit indicatorChanged();
    });
    // A damaged value is reported by the window once it is up; pre-listen
    // stays off rather than opening a device on a guess.
    try {
        m_device = readPreListenDevice(store);
    } catch (const Error&) {
        m_device.reset();
    }
    if (!m_device)
        return;
    // The main output's latency, read only when there is a pre-listen to
    // open: without one, start-up reads the settings no more than before.
    OutputChoice mainChoice;
    try {
        mainChoice = readOutputChoice(store);
    } catch (const Error&) {
        mainChoice = OutputChoice{};
    }
    open(*m_device, mainChoice.latency);
}

PreListenOutput::~PreListenOutput()
{
    close();
}

void PreListenOutput::open(const std::string& device, LatencyPreset latency)
{
    AudioEngine::Options options = m_base;
    options.choice.device = device;
    options.choice.latency = latency;
    m_lost = false;
    m_engine = std::make_unique<AudioEngine>();
    // Runs on the pre-listen engine's watchdog thread: only hands the news over.
    m_outputListener = m_engine->addOutputListener([this] {
        QMetaObject::invokeMethod(
            this, [this] { outputChanged(); }, Qt::QueuedConnection);
    });
    m_engine->init(44100, kPreListenChannels, options);
}

void PreListenOutput::close()
{
    if (!m_engine)
        return;
    m_engine->removeOutputListener(m_outputListener);
    m_engine.reset();
    m_lost = false;
}

void PreListenOutput::choose(const std::optional<std::string>& device, LatencyPreset latency)
{
    writePreListenDevice(m_store, device);
    if (!device) {
        m_device.reset();
        if (m_engine) {
            emit engineAboutToChange();
            close();
            emit engineChanged();
        }
        emit indicatorChanged();
        return;
    }
    m_device = device;
    const OutputChoice wanted{*device, latency};
    if (m_engine) {
        if (wanted == m_engine->outputChoice() && m_engine->outputAvailable())
            return;
        m_lost = false;
        m_engine->chooseOutput(wanted);
    } else {
        open(*device, latency);
        emit engineChanged();
    }
    emit indicatorChanged();
}

void PreListenOutput::outputChanged()
{
    if (!m_engine)
        return;
    // Once lost, "lost, retrying" until it is back, even when the attempts
    // to reopen it fail for reasons of their own.
    m_lost = !m_engine->outputAvailable() && (m_lost || m_engine->outputProblem().kind == OutputProblem::Kind::Lost);
    emit indicatorChanged();
}

void PreListenOutput::tellFailure(const QString& what)
{
    m_failure = what;
    m_failureEnd.start();
    emit indicatorChanged();
}

QString PreListenOutput::line(LanguageLine n, const char* fallback) const
{
    const QString text = m_lines[n];
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

QString PreListenOutput::indicatorText() const
{
    if (!m_engine)
        return {};
    if (!m_engine->outputAvailable())
        return m_lost ? line(LanguageLine::PreListenOutputLost, "Pre-listen output lost \u2014 retrying")
                      : line(LanguageLine::NoPreListenOutput, "No pre-listen output");
    if (!m_failure.isEmpty())
        return QString(line(LanguageLine::PreListenFailed, "Pre-listen failed: %1"))
            .replace(QStringLiteral("%1"), m_failure);
    return {};
}

QString PreListenOutput::indicatorDetail() const
{
    if (!m_engine || m_engine->outputAvailable())
        return indicatorText();
    const QString why =
        outputProblemReason(m_engine->outputProblem(), line(LanguageLine::DeviceNotFound, "%1 (not found)"));
    return why.isEmpty() ? indicatorText() : indicatorText() + QLatin1Char('\n') + why;
}

}  // namespace tafelton
