#pragma once

#include <QObject>

namespace tafelton {

class AudioEngine;
class LiveSettings;
class TalkOver;

// Puts talk-over into effect: while it is engaged the engine plays every
// slot lowered by the live settings' amount, ramped over their ramp time,
// and an amount changed meanwhile applies at once. GUI thread only.
class TalkOverLowering : public QObject {
    Q_OBJECT

public:
    TalkOverLowering(TalkOver& talkOver, const LiveSettings& settings, AudioEngine& engine, QObject* parent = nullptr);

private:
    void apply();

    TalkOver& m_talkOver;
    const LiveSettings& m_settings;
    AudioEngine& m_engine;
};

}  // namespace tafelton
