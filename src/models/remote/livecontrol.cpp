#include "models/remote/livecontrol.h"

#include "models/base/dialogservice.h"
#include "models/base/errors.h"
#include "models/base/version.h"
#include "models/i18n/languagelines.h"
#include "wall/cartwall.h"

#include <QElapsedTimer>
#include <QMetaObject>

namespace tafelton {

LiveControl::LiveControl(LiveSettings& settings, CartWall& wall, const LanguageLines& lines, DialogService& dialogs,
                         QWidget* window, QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_lines(lines),
      m_dialogs(dialogs),
      m_window(window),
      // These run on the inputs' threads: they only hand over.
      m_inbox([this] { QMetaObject::invokeMethod(this, &LiveControl::takeWaiting, Qt::QueuedConnection); }),
      m_midi([this](const MidiNoteOn& note) { m_inbox.pushNote(note); }),
      m_osc([this](const RemoteCommand& command) { m_inbox.pushOsc(command); })
{
    connect(&m_settings, &LiveSettings::stopFadeChanged, &wall, &CartWall::setStopFadeMs);
    wall.setStopFadeMs(m_settings.stopFadeMs());
    connect(&m_learn, &MidiLearn::mapChanged, &m_settings, &LiveSettings::setMidiMapText);
}

void LiveControl::readAtStart()
{
    QString problem;
    try {
        m_settings.readAtStart();
    } catch (const Error& e) {
        problem = e.message();
    }
    if (m_settings.midiMapStored()) {
        QStringList bad;
        m_learn.setMap(MidiMap::fromText(m_settings.midiMapText(), &bad));
        if (!bad.isEmpty()) {
            if (!problem.isEmpty())
                problem += QLatin1Char('\n');
            problem += QStringLiteral("The setting \"midimap\" holds entries that are no MIDI binding: %1")
                           .arg(bad.join(QStringLiteral("; ")));
        }
    }
    if (!problem.isEmpty())
        throw Error(problem);
}

void LiveControl::start()
{
    m_midi.open(kProgramName);
    connect(&m_settings, &LiveSettings::oscChanged, this, &LiveControl::applyOsc, Qt::UniqueConnection);
    applyOsc(m_settings.osc());
}

QString LiveControl::midiPort() const
{
    if (!m_midi.isOpen())
        return {};
    return QStringLiteral("%1:%2").arg(m_midi.client()).arg(m_midi.port());
}

void LiveControl::applyOsc(const LiveSettings::OscChoice& choice)
{
    if (!choice.enabled) {
        m_osc.stop();
        return;
    }
    if (m_osc.isListening() && m_oscChoice == choice)
        return;  // already so: the port is not let go of for nothing
    m_oscChoice = choice;
    const QString problem = m_osc.start(choice.port, choice.allInterfaces);
    if (problem.isEmpty())
        return;
    // Never quietly deaf: the user expects the wall to answer.
    m_dialogs.error(m_window, kApplicationTitle, m_lines[LanguageLine::OscPortFailed].arg(choice.port).arg(problem));
}

void LiveControl::takeWaiting()
{
    // Each one may start a clip: one at a time, and back to the event loop
    // once a few milliseconds are used, so that a click or a key on the
    // window never waits more than a frame behind remote work.
    constexpr qint64 kTurnMs = 4;
    QElapsedTimer turn;
    turn.start();
    RemoteInbox::Taken taken;
    do {
        taken = m_inbox.take(1);
        if (taken.stopAll)
            run(RemoteCommand{RemoteCommand::Kind::StopAll, 0});
        for (const RemoteCommand& command : taken.commands)
            run(command);
        for (const MidiNoteOn& note : taken.notes)
            noteOn(note);
    } while (taken.more && turn.elapsed() < kTurnMs);
    if (taken.more)
        QMetaObject::invokeMethod(this, &LiveControl::takeWaiting, Qt::QueuedConnection);
}

void LiveControl::noteOn(const MidiNoteOn& note)
{
    const std::optional<int> target = m_learn.noteOn(note.channel, note.note);
    if (!target)
        return;
    if (*target == MidiMap::kStopAll)
        run(RemoteCommand{RemoteCommand::Kind::StopAll, 0, PressOrigin::Midi});
    else
        run(RemoteCommand{RemoteCommand::Kind::Press, *target, PressOrigin::Midi});
}

}  // namespace tafelton
