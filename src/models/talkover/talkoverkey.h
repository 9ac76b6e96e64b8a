#pragma once

#include <QObject>
#include <QTimer>
#include <QtGlobal>

namespace tafelton {

class TalkOver;

// The held talk-over key (the space bar) as the window system reports it.
// X11 repeats a held key as a release and a press with the same time stamp,
// and the toolkit marks the pair as a repeat only when both are queued
// together, which a busy machine does not promise. So a release takes
// effect only once no press at its time stamp followed it for a moment
// (kRepeatPairMs): a held key never lets the level up and down with every
// repeat, and a real release brings it back a few milliseconds later.
// GUI thread only.
class TalkOverKey : public QObject {
    Q_OBJECT

public:
    static constexpr int kRepeatPairMs = 40;

    explicit TalkOverKey(TalkOver& talkOver, QObject* parent = nullptr);

    // timestamp 0 (an event made by a program) is never taken for half of
    // a repeat pair.
    void press(quint64 timestamp, bool autoRepeat);
    void release(quint64 timestamp, bool autoRepeat);
    // The keyboard went to another program: its release may never come.
    void clear();

private:
    void letGo();

    TalkOver& m_talkOver;
    QTimer m_release;
    bool m_down = false;
    quint64 m_releasedAt = 0;
};

}  // namespace tafelton
