/*
 * Gives the engine a level and a ramp time whenever the engaged state or the settings change.
 * apply() reads both sources afresh, so it does not matter which signal called it.
 */
#include "models/talkover/talkoverlowering.h"

#include "audio/engine/audioengine.h"
#include "models/settings/livesettings.h"
#include "models/talkover/talkover.h"

namespace tafelton {

TalkOverLowering::TalkOverLowering(TalkOver& talkOver, const LiveSettings& settings, AudioEngine& engine,
                                   QObject* parent)
    : QObject(parent), m_talkOver(talkOver), m_settings(settings), m_engine(engine)
{
    connect(&talkOver, &TalkOver::engagedChanged, this, &TalkOverLowering::apply);
    connect(&settings, &LiveSettings::talkOverChanged, this, &TalkOverLowering::apply);
    apply();
}

void TalkOverLowering::apply()
{
    // 0.0 means no lowering; the ramp time goes along then too.
    m_engine.setTalkOver(m_talkOver.isEngaged() ? m_settings.talkOverDb() : 0.0, m_settings.talkOverRampMs());
}

}  // namespace tafelton
