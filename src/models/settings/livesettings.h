#pragma once

#include "wall/endwarning.h"

#include <QObject>
#include <QString>

namespace tafelton {

class SettingsStore;

// The choices for playing live: fade-out on stop and the fade time, the
// talk-over amount and ramp, the warning before a playing button's end, the
// OSC listener (on or off, its
// port, loopback only or every interface) and the MIDI map as text. Each is
// read from the settings store when the window is created and stored the
// moment it changes; all are off or at their defaults until the user
// changes them. GUI thread only.
class LiveSettings : public QObject {
    Q_OBJECT

public:
    static constexpr int kMinFadeMs = 100;
    static constexpr int kMaxFadeMs = 5000;
    static constexpr int kDefaultFadeMs = 1000;
    static constexpr int kDefaultOscPort = 9000;
    // Talk-over: how far every playing slot is lowered, and how long the
    // way down and back takes.
    static constexpr int kMinTalkOverDb = 3;
    static constexpr int kMaxTalkOverDb = 40;
    static constexpr int kDefaultTalkOverDb = 12;
    static constexpr int kMinTalkOverRampMs = 100;
    static constexpr int kMaxTalkOverRampMs = 300;
    static constexpr int kDefaultTalkOverRampMs = 200;

    // Where the OSC listener takes messages from.
    struct OscChoice {
        bool enabled = false;
        int port = kDefaultOscPort;
        bool allInterfaces = false;  // false: this computer only (loopback)
        bool operator==(const OscChoice&) const = default;
    };

    explicit LiveSettings(SettingsStore& store, QObject* parent = nullptr);

    // Reads every value that exists; an absent one keeps its default. A value
    // of the wrong type, or out of range, throws Error naming it, and keeps
    // its default; what was read before it stays.
    void readAtStart();

    bool fadeOnStop() const { return m_fadeOnStop; }
    int fadeMs() const { return m_fadeMs; }
    // The fade a press that stops a slot uses: 0 (the short de-click) unless
    // fade-out on stop is on.
    int stopFadeMs() const { return m_fadeOnStop ? m_fadeMs : 0; }
    // The warning before a playing button's end, in seconds from 0 (none)
    // to kMaxEndWarningSeconds (wall/endwarning.h).
    int endWarningSeconds() const { return m_endWarningSeconds; }
    const OscChoice& osc() const { return m_osc; }
    int talkOverDb() const { return m_talkOverDb; }
    int talkOverRampMs() const { return m_talkOverRampMs; }
    // The stored MIDI map; empty text when none was ever stored.
    const QString& midiMapText() const { return m_midiMap; }
    bool midiMapStored() const { return m_midiMapStored; }

    // Each changes its value (the fade time kept within its range) and
    // stores it; a key that cannot be written leaves the change in force for
    // the running program, without a word.
    void setFadeOnStop(bool on);
    void setFadeMs(int ms);
    void setEndWarningSeconds(int seconds);
    void setOsc(const OscChoice& choice);
    void setTalkOver(int db, int rampMs);
    void setMidiMapText(const QString& text);

signals:
    // Whenever a value changes, at start as well as by the user; the OSC
    // choice at every setOsc(), so that a port that could not be had is
    // tried again.
    void fadeOnStopChanged(bool on);
    void stopFadeChanged(int ms);
    void endWarningChanged(int seconds);
    void oscChanged(const OscChoice& choice);
    void talkOverChanged(int db, int rampMs);

private:
    void applyFadeOnStop(bool on);
    void applyFadeMs(int ms);
    void applyTalkOver(int db, int rampMs);
    void applyEndWarningSeconds(int seconds);

    SettingsStore& m_store;
    bool m_fadeOnStop = false;
    int m_fadeMs = kDefaultFadeMs;
    int m_endWarningSeconds = kDefaultEndWarningSeconds;
    OscChoice m_osc;
    int m_talkOverDb = kDefaultTalkOverDb;
    int m_talkOverRampMs = kDefaultTalkOverRampMs;
    QString m_midiMap;
    bool m_midiMapStored = false;
};

}  // namespace tafelton
