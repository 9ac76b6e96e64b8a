#include "models/talkover/talkover.h"

namespace tafelton {

namespace {
// A controller that sends note-ons and never their note-offs cannot hold
// talk-over by more than this: the notes a keyboard can hold at once.
constexpr int kMostNotesHeld = 128;
}  // namespace

TalkOver::TalkOver(QObject* parent) : QObject(parent) {}

void TalkOver::setEngaged(bool on)
{
    const bool wasEngaged = isEngaged();
    const bool wasLatched = m_latched;
    m_latched = on;
    if (!on) {
        m_keyHeld = false;
        m_notesHeld = 0;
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

void TalkOver::holdNote()
{
    const bool wasEngaged = isEngaged();
    if (m_notesHeld < kMostNotesHeld)
        ++m_notesHeld;
    update(wasEngaged, m_latched);
}

void TalkOver::releaseNote()
{
    const bool wasEngaged = isEngaged();
    if (m_notesHeld > 0)
        --m_notesHeld;
    update(wasEngaged, m_latched);
}

void TalkOver::update(bool wasEngaged, bool wasLatched)
{
    if (m_latched != wasLatched)
        emit latchedChanged(m_latched);
    if (isEngaged() != wasEngaged)
        emit engagedChanged(isEngaged());
}

}  // namespace tafelton
