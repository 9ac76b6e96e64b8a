/*
 * Moves the live-playing choices between memory, their listeners and the settings key. At start
 * the stored values are checked one by one, and the fade, talk-over and warning values go to the
 * apply functions, which clamp, set the field and signal only a real change. Their setters take
 * the same way and then store the value now in force, so memory and key agree. The OSC choice and
 * the MIDI map are set directly, without an apply function.
 */
#include "models/settings/livesettings.h"

#include "models/base/errors.h"
#include "models/settings/settingsstore.h"
#include "models/settings/storedsettings.h"

#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <functional>

namespace tafelton {

namespace {
const QString kFadeOnStop = QStringLiteral("fadeonstop");
const QString kFadeTime = QStringLiteral("fadetime");
const QString kEndWarning = QStringLiteral("endwarning");
const QString kOscEnabled = QStringLiteral("oscenabled");
const QString kOscPort = QStringLiteral("oscport");
const QString kOscAllInterfaces = QStringLiteral("oscallinterfaces");
const QString kMidiMap = QStringLiteral("midimap");
const QString kTalkOverDb = QStringLiteral("talkoverdb");
const QString kTalkOverRamp = QStringLiteral("talkoverramp");

// Refuses where the apply functions would clamp: a stored fade time of 9000 is reported and the
// default kept, not quietly turned into 5000.
std::int32_t inRange(const QString& name, std::int32_t value, std::int32_t low, std::int32_t high)
{
    if (value < low || value > high)
        throw Error(QStringLiteral("The setting \"%1\" holds %2, which is not from %3 to %4.")
                        .arg(name)
                        .arg(value)
                        .arg(low)
                        .arg(high));
    return value;
}
}  // namespace

LiveSettings::LiveSettings(SettingsStore& store, QObject* parent) : QObject(parent), m_store(store) {}

void LiveSettings::readAtStart()
{
    // A key that cannot be opened leaves every default in force and raises no error here.
    if (!m_store.openKey(kSettingsKey, true))
        return;
    // One damaged value is reported without keeping the others from being read.
    QStringList problems;
    // The read happens inside apply, so a wrong type and a value out of range both end up in the
    // list, before anything was assigned or signalled for that name.
    const auto read = [&](const QString& name, const std::function<void()>& apply) {
        if (!m_store.valueExists(name))
            return;
        try {
            apply();
        } catch (const Error& e) {
            problems << e.message();
        }
    };
    // Gathered in a copy, so three stored values lead to one oscChanged at most, and a damaged
    // port does not keep the other two from counting.
    OscChoice osc = m_osc;
    // Only 1 means on; another integer, such as 2, reads as off and is not reported.
    read(kFadeOnStop, [&] { applyFadeOnStop(m_store.readInteger(kFadeOnStop) == 1); });
    read(kFadeTime, [&] { applyFadeMs(inRange(kFadeTime, m_store.readInteger(kFadeTime), kMinFadeMs, kMaxFadeMs)); });
    read(kEndWarning, [&] {
        applyEndWarningSeconds(inRange(kEndWarning, m_store.readInteger(kEndWarning), 0, kMaxEndWarningSeconds));
    });
    read(kOscEnabled, [&] { osc.enabled = m_store.readInteger(kOscEnabled) == 1; });
    read(kOscPort, [&] { osc.port = inRange(kOscPort, m_store.readInteger(kOscPort), 1, 65535); });
    read(kOscAllInterfaces, [&] { osc.allInterfaces = m_store.readInteger(kOscAllInterfaces) == 1; });
    // Gathered as a pair for a single signal. With 50 dB and 150 ms stored, the 50 is refused and
    // applyTalkOver gets 12 and 150.
    int talkOverDb = m_talkOverDb;
    int talkOverRampMs = m_talkOverRampMs;
    read(kTalkOverDb,
         [&] { talkOverDb = inRange(kTalkOverDb, m_store.readInteger(kTalkOverDb), kMinTalkOverDb, kMaxTalkOverDb); });
    read(kTalkOverRamp, [&] {
        talkOverRampMs =
            inRange(kTalkOverRamp, m_store.readInteger(kTalkOverRamp), kMinTalkOverRampMs, kMaxTalkOverRampMs);
    });
    read(kMidiMap, [&] {
        m_midiMap = m_store.readString(kMidiMap);
        // Set only once readString has returned, so a map of the wrong type counts as not stored,
        // while a stored empty text does count.
        m_midiMapStored = true;
    });
    m_store.closeKey();
    applyTalkOver(talkOverDb, talkOverRampMs);
    if (!(osc == m_osc)) {
        m_osc = osc;
        emit oscChanged(m_osc);
    }
    // Thrown last, when all readable values are in force and the key is closed.
    if (!problems.isEmpty())
        throw Error(problems.join(QLatin1Char('\n')));
}

void LiveSettings::applyFadeOnStop(bool on)
{
    if (m_fadeOnStop == on)
        return;
    m_fadeOnStop = on;
    emit fadeOnStopChanged(on);
    // The fade in use changes with the switch: at 1000 ms, turning it on sends 1000 and turning it
    // off sends 0.
    emit stopFadeChanged(stopFadeMs());
}

void LiveSettings::applyFadeMs(int ms)
{
    ms = std::clamp(ms, kMinFadeMs, kMaxFadeMs);
    if (m_fadeMs == ms)
        return;
    m_fadeMs = ms;
    // While fade-out on stop is off this sends 0, whatever the new time.
    emit stopFadeChanged(stopFadeMs());
}

void LiveSettings::applyTalkOver(int db, int rampMs)
{
    db = std::clamp(db, kMinTalkOverDb, kMaxTalkOverDb);
    rampMs = std::clamp(rampMs, kMinTalkOverRampMs, kMaxTalkOverRampMs);
    if (m_talkOverDb == db && m_talkOverRampMs == rampMs)
        return;
    m_talkOverDb = db;
    m_talkOverRampMs = rampMs;
    emit talkOverChanged(db, rampMs);
}

void LiveSettings::setTalkOver(int db, int rampMs)
{
    applyTalkOver(db, rampMs);
    if (m_store.openKey(kSettingsKey, true)) {
        // Stores the clamped fields, not the arguments: 50 dB goes in as 40, which readAtStart
        // accepts. One opening for both values means one write of the file.
        m_store.writeInteger(kTalkOverDb, m_talkOverDb);
        m_store.writeInteger(kTalkOverRamp, m_talkOverRampMs);
        m_store.closeKey();
    }
}

void LiveSettings::applyEndWarningSeconds(int seconds)
{
    seconds = std::clamp(seconds, 0, kMaxEndWarningSeconds);
    if (m_endWarningSeconds == seconds)
        return;
    m_endWarningSeconds = seconds;
    emit endWarningChanged(seconds);
}

void LiveSettings::setFadeOnStop(bool on)
{
    applyFadeOnStop(on);
    storeInteger(m_store, kFadeOnStop, on ? 1 : 0);
}

void LiveSettings::setFadeMs(int ms)
{
    applyFadeMs(ms);
    storeInteger(m_store, kFadeTime, m_fadeMs);
}

void LiveSettings::setEndWarningSeconds(int seconds)
{
    applyEndWarningSeconds(seconds);
    storeInteger(m_store, kEndWarning, m_endWarningSeconds);
}

void LiveSettings::setOsc(const OscChoice& choice)
{
    OscChoice wanted = choice;
    // Port 0 becomes 1: OscReceiver would take 0 as any free port, and readAtStart would refuse
    // it.
    wanted.port = std::clamp(wanted.port, 1, 65535);
    if (m_store.openKey(kSettingsKey, true)) {
        m_store.writeInteger(kOscEnabled, wanted.enabled ? 1 : 0);
        m_store.writeInteger(kOscPort, wanted.port);
        m_store.writeInteger(kOscAllInterfaces, wanted.allInterfaces ? 1 : 0);
        m_store.closeKey();
    }
    m_osc = wanted;
    emit oscChanged(m_osc);
}

void LiveSettings::setMidiMapText(const QString& text)
{
    storeString(m_store, kMidiMap, text);
    m_midiMapStored = true;
    m_midiMap = text;
}

}  // namespace tafelton
