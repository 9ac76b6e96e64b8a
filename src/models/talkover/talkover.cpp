/*
 * Combines a latch, one key and a set of held notes into one engaged state. The calls that change
 * a holder note the state before, alter their own holder and pass the old values to update(),
 * which signals only a real difference.
 */
#include "models/talkover/talkover.h"

namespace tafelton {

namespace {
// The note's place among every note of every channel; -1 for no note.
int noteIndex(int channel, int note)
{
    if (channel < 0 || channel > 15 || note < 0 || note > 127)
        return -1;
    // Channel 1, note 5 gives 133; channel 15, note 127 gives 2047, the last bit of the set.
    return channel * 128 + note;
}
}  // namespace

TalkOver::TalkOver(QObject* parent) : QObject(parent) {}

void TalkOver::setEngaged(bool on)
{
    const bool wasEngaged = isEngaged();
    const bool wasLatched = m_latched;
    m_latched = on;
    if (!on) {
        m_keyHeld = false;
        m_notesHeld.reset();
    }
    update(wasEngaged, wasLatched);
}

void TalkOver::holdKey()
{
    const bool wasEngaged = isEngaged();
    m_keyHeld = true;
    update(wasEngaged, m_latched);
}

void TalkOver::releaseKey()
{
    const bool wasEngaged = isEngaged();
    m_keyHeld = false;
    update(wasEngaged, m_latched);
}

void TalkOver::holdNote(int channel, int note)
{
    const int index = noteIndex(channel, note);
    if (index < 0)
        return;
    const bool wasEngaged = isEngaged();
    m_notesHeld.set(static_cast<std::size_t>(index));
    update(wasEngaged, m_latched);
}

void TalkOver::releaseNote(int channel, int note)
{
    const int index = noteIndex(channel, note);
    if (index < 0)
        return;
    const bool wasEngaged = isEngaged();
    m_notesHeld.reset(static_cast<std::size_t>(index));
    update(wasEngaged, m_latched);
}

void TalkOver::update(bool wasEngaged, bool wasLatched)
{
    // Emitted after the holders changed, so a receiver asking isEngaged() sees the new state.
    // Latching while the key is down changes the latch alone.
    if (m_latched != wasLatched)
        emit latchedChanged(m_latched);
    if (isEngaged() != wasEngaged)
        emit engagedChanged(isEngaged());
}

}  // namespace tafelton
