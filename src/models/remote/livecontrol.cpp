#include "models/remote/livecontrol.h"

#include "models/base/dialogservice.h"
#include "models/base/errors.h"
#include "models/base/version.h"
#include "models/i18n/languagelines.h"
#include "models/talkover/talkover.h"
#include "wall/cartwall.h"

#include <QElapsedTimer>
#include <QMetaObject>

namespace tafelton {

LiveControl::LiveControl(LiveSettings& settings, CartWall& wall, TalkOver& talkOver, const LanguageLines& lines,
                         DialogService& dialogs, QWidget* window, QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_lines(lines),
      m_dialogs(dialogs),
      m_window(window),
      m_talkOver(talkOver),
      // These run on the inputs' threads: they only hand over.
      m_inbox([this] { QMetaObject::invokeMethod(this, &LiveControl::takeWaiting, Qt::QueuedConnection); }),
      // Note-offs of every other pad would only take the presses' share.
      m_midi([this](const MidiNote& note) {
          if (note.on || isTalkOverNote(note))
              m_inbox.pushNote(note);
      }),
      m_osc([this](const RemoteCommand& command) { m_inbox.pushOsc(command); })
{
    connect(&m_settings, &LiveSettings::stopFadeChanged, &wall, &CartWall::setStopFadeMs);
    wall.setStopFadeMs(m_settings.stopFadeMs());
    connect(&m_settings, &LiveSettings::endWarningChanged, &wall, &CartWall::setEndWarningSeconds);
    wall.setEndWarningSeconds(m_settings.endWarningSeconds());
    connect(&m_learn, &MidiLearn::mapChanged, &m_settings, &LiveSettings::setMidiMapText);
    connect(&m_learn, &MidiLearn::mapInUse, this, &LiveControl::publishTalkOverNote);
    publishTalkOverNote(m_learn.map());
}

void LiveControl::publishTalkOverNote(const MidiMap& map)
{
    const std::optional<MidiMap::Binding> binding = map.talkOverBinding();
    m_talkOverNote.store(binding ? (binding->channel + 1) * 128 + binding->note : -1, std::memory_order_relaxed);
}

bool LiveControl::isTalkOverNote(const MidiNote& note) const
{
    const int bound = m_talkOverNote.load(std::memory_order_relaxed);
    if (bound < 0 || bound % 128 != note.note)
        return false;
    const int channel = bound / 128 - 1;
    return channel == MidiMap::kAnyChannel || channel == note.channel;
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
        for (const MidiNote& note : taken.notes)
            this->note(note);
    } while (taken.more && turn.elapsed() < kTurnMs);
    if (taken.more)
        QMetaObject::invokeMethod(this, &LiveControl::takeWaiting, Qt::QueuedConnection);
}

void LiveControl::run(const RemoteCommand& command)
{
    if (command.kind == RemoteCommand::Kind::TalkOver)
        m_talkOver.setEngaged(command.engaged);
    else
        emit this->command(command);
}

void LiveControl::latchTalkOver(bool on)
{
    if (m_learn.takeTalkOver())
        return;
    m_talkOver.setEngaged(on);
}

void LiveControl::note(const MidiNote& note)
{
    if (!note.on) {
        // Only talk-over listens for a pad let go of; a note it does not
        // hold (learnt meanwhile, or bound to a slot) lets go of nothing.
        m_talkOver.releaseNote(note.channel, note.note);
        return;
    }
    const std::optional<int> target = m_learn.noteOn(note.channel, note.note);
    if (!target)
        return;
    if (*target == MidiMap::kTalkOver)
        m_talkOver.holdNote(note.channel, note.note);
    else if (*target == MidiMap::kStopAll)
        run(RemoteCommand{RemoteCommand::Kind::StopAll, 0, PressOrigin::Midi});
    else
        run(RemoteCommand{RemoteCommand::Kind::Press, *target, PressOrigin::Midi});
}

}  // namespace tafelton
