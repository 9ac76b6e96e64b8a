/*
 * Holds the current MIDI map and lets the user rebind it by playing a note and then choosing a
 * target. noteOn() either looks the note up or, while learning, parks it in m_pending; the three
 * public take methods share take(), which binds the parked note and announces the new map.
 * midiLearnCaption() turns the same state into the text to show.
 */
#include "models/remote/midilearn.h"

#include "models/i18n/languagelines.h"

namespace tafelton {

MidiLearn::MidiLearn(QObject* parent) : QObject(parent) {}

void MidiLearn::setMap(const MidiMap& map)
{
    m_map = map;
    emit mapInUse(m_map);
}

void MidiLearn::resetMap()
{
    m_map = MidiMap::standard();
    emit mapChanged(m_map.toText());
    emit mapInUse(m_map);
}

void MidiLearn::setLearning(bool on)
{
    // Setting the same state again returns early, so a waiting note survives and no signal goes
    // out.
    if (m_learning == on)
        return;
    m_learning = on;
    m_pending.reset();
    m_learnt.reset();
    emit learnStateChanged();
}

std::optional<int> MidiLearn::noteOn(int channel, int note)
{
    if (m_learning) {
        // The latest note wins: a pad hit by mistake is put right by the next.
        m_pending = Note{channel, note};
        m_learnt.reset();
        emit learnStateChanged();
        return std::nullopt;
    }
    return m_map.target(channel, note);
}

bool MidiLearn::takeSlot(int slot)
{
    return take(slot);
}

bool MidiLearn::takeStopAll()
{
    return take(MidiMap::kStopAll);
}

bool MidiLearn::takeTalkOver()
{
    return take(MidiMap::kTalkOver);
}

bool MidiLearn::take(int target)
{
    if (!m_learning || !m_pending)
        return false;
    // Copied out before the reset, and all state is updated before the first signal, so a directly
    // connected slot sees the finished binding. With channel 0 and note 40 pending, take(5) puts
    // "1:40=5" into the stored text.
    const Note note = *m_pending;
    m_pending.reset();
    m_map.bind(note.channel, note.note, target);
    m_learnt = MidiMap::Binding{note.channel, note.note, target};
    emit mapChanged(m_map.toText());
    emit mapInUse(m_map);
    emit learnStateChanged();
    return true;
}

namespace {
// "C2 (36)": the name a controller prints, and the number.
QString noteText(int note)
{
    return QStringLiteral("%1 (%2)").arg(midiNoteName(note)).arg(note);
}
}  // namespace

QString midiLearnCaption(const MidiLearn& learn, const LanguageLines& lines)
{
    if (!learn.learning())
        return {};
    // A waiting note takes precedence over the last binding. Channels are kept as 0..15 and shown
    // as 1..16, hence the + 1.
    if (const std::optional<MidiLearn::Note> note = learn.pendingNote())
        return lines[LanguageLine::MidiLearnNoteHeard].arg(noteText(note->note)).arg(note->channel + 1);
    if (const std::optional<MidiMap::Binding> learnt = learn.lastLearnt()) {
        if (learnt->target == MidiMap::kStopAll)
            return lines[LanguageLine::MidiLearnStopAllBound].arg(noteText(learnt->note)).arg(learnt->channel + 1);
        if (learnt->target == MidiMap::kTalkOver)
            return lines[LanguageLine::MidiLearnTalkOverBound].arg(noteText(learnt->note)).arg(learnt->channel + 1);
        // Only slot numbers get here; the special targets, 0 and -2, were handled above and would
        // make no sense as a slot.
        return lines[LanguageLine::MidiLearnSlotBound]
            .arg(noteText(learnt->note))
            .arg(learnt->channel + 1)
            .arg(learnt->target);
    }
    return lines[LanguageLine::MidiLearnWaiting];
}

}  // namespace tafelton
