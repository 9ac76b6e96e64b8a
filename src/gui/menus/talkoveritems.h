#pragma once

#include <QObject>

class QAction;

namespace tafelton {

class LiveControl;
class TalkOver;

// The talk-over button of the tool bar and its Options item: a click
// latches talk-over or releases it (LiveControl::latchTalkOver, which lets
// MIDI learn take it first), and both show it checked while talk-over is
// on, however it is held. GUI thread only.
class TalkOverItems : public QObject {
    Q_OBJECT

public:
    TalkOverItems(TalkOver& talkOver, LiveControl& live, QAction* button, QAction* item, QObject* parent = nullptr);

private:
    void clicked(bool on);
    void show();

    TalkOver& m_talkOver;
    LiveControl& m_live;
    QAction* m_button;
    QAction* m_item;
};

}  // namespace tafelton
