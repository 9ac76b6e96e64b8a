#include "gui/menus/talkoveritems.h"

#include "models/remote/livecontrol.h"
#include "models/talkover/talkover.h"

#include <QAction>

namespace tafelton {

TalkOverItems::TalkOverItems(TalkOver& talkOver, LiveControl& live, QAction* button, QAction* item, QObject* parent)
    : QObject(parent), m_talkOver(talkOver), m_live(live), m_button(button), m_item(item)
{
    connect(button, &QAction::triggered, this, &TalkOverItems::clicked);
    connect(item, &QAction::triggered, this, &TalkOverItems::clicked);
    connect(&talkOver, &TalkOver::engagedChanged, this, &TalkOverItems::show);
    show();
}

void TalkOverItems::clicked(bool on)
{
    m_live.latchTalkOver(on);
    // A click that MIDI learn took, or one that changed nothing, must not
    // leave the check mark saying otherwise.
    show();
}

void TalkOverItems::show()
{
    m_button->setChecked(m_talkOver.isEngaged());
    m_item->setChecked(m_talkOver.isEngaged());
}

}  // namespace tafelton
