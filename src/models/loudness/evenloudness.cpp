/*
 * Keeps an on/off switch and a loudness target in memory and carries them to and from the settings
 * store. readAtStart fills the members from the store, while the setters change the member first
 * and then write it back. Both ways emit changed() only when a value really differs, and a target
 * reaches m_target only after offered() accepts it.
 */
#include "models/loudness/evenloudness.h"

#include "models/base/errors.h"
#include "models/settings/settingsstore.h"
#include "models/settings/storedsettings.h"

#include <QStringList>
#include <algorithm>

namespace tafelton {

namespace {
const QString kEvenLoudness = QStringLiteral("evenloudness");
const QString kLoudnessTarget = QStringLiteral("loudnesstarget");

bool offered(int lufs)
{
    return std::find(EvenLoudness::kTargets.begin(), EvenLoudness::kTargets.end(), lufs)
        != EvenLoudness::kTargets.end();
}
}  // namespace

EvenLoudness::EvenLoudness(SettingsStore& store, QObject* parent) : QObject(parent), m_store(store) {}

void EvenLoudness::readAtStart()
{
    if (!m_store.openKey(kSettingsKey, true))
        return;
    // Failures are collected rather than thrown at once, so that the second value is still read
    // and the key is closed.
    QStringList problems;
    bool on = m_on;
    int target = m_target;
    try {
        if (m_store.valueExists(kEvenLoudness))
            on = m_store.readInteger(kEvenLoudness) == 1;
    } catch (const Error& e) {
        problems << e.message();
    }
    try {
        if (m_store.valueExists(kLoudnessTarget)) {
            const int stored = m_store.readInteger(kLoudnessTarget);
            if (!offered(stored))
                throw Error(QStringLiteral("The setting \"%1\" holds %2, which is not -23, -18 or -16.")
                                .arg(kLoudnessTarget)
                                .arg(stored));
            target = stored;
        }
    } catch (const Error& e) {
        problems << e.message();
    }
    m_store.closeKey();
    // One signal covers both values and comes before the throw: with 1 and -20 stored,
    // changed(true, -18) is emitted, then the Error about -20 follows.
    if (on != m_on || target != m_target) {
        m_on = on;
        m_target = target;
        emit changed(m_on, m_target);
    }
    if (!problems.isEmpty())
        throw Error(problems.join(QLatin1Char('\n')));
}

void EvenLoudness::setOn(bool on)
{
    if (on != m_on) {
        m_on = on;
        emit changed(m_on, m_target);
    }
    storeInteger(m_store, kEvenLoudness, on ? 1 : 0);
}

void EvenLoudness::setTargetLufs(int lufs)
{
    if (!offered(lufs))
        return;
    if (lufs != m_target) {
        m_target = lufs;
        emit changed(m_on, m_target);
    }
    storeInteger(m_store, kLoudnessTarget, lufs);
}

}  // namespace tafelton
