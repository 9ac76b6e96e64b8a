/*
 * Turns press and release events into one holdKey() and one releaseKey() for a hold. A release
 * only starts the single-shot timer; letGo() runs when it expires, unless a press stops it first.
 */
#include "models/talkover/talkoverkey.h"

#include "models/talkover/talkover.h"

namespace tafelton {

TalkOverKey::TalkOverKey(TalkOver& talkOver, QObject* parent) : QObject(parent), m_talkOver(talkOver)
{
    m_release.setSingleShot(true);
    m_release.setInterval(kRepeatPairMs);
    connect(&m_release, &QTimer::timeout, this, &TalkOverKey::letGo);
}

void TalkOverKey::press(quint64 timestamp, bool autoRepeat)
{
    if (autoRepeat)
        return;
    const bool repeatPair = m_release.isActive() && timestamp != 0 && timestamp == m_releasedAt;
    // m_down stays true until letGo(), so any press within the 40 ms carries the hold on without a
    // second holdKey().
    m_release.stop();
    if (repeatPair || m_down)
        return;
    m_down = true;
    m_talkOver.holdKey();
}

void TalkOverKey::release(quint64 timestamp, bool autoRepeat)
{
    if (autoRepeat || !m_down)
        return;
    m_releasedAt = timestamp;
    m_release.start();
}

void TalkOverKey::clear()
{
    m_release.stop();
    if (m_down)
        letGo();
}

void TalkOverKey::letGo()
{
    m_down = false;
    m_talkOver.releaseKey();
}

}  // namespace tafelton
