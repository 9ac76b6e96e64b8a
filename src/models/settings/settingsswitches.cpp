/*
 * Keeps two on/off switches in memory, fills them from the store at start and stores each one when
 * it is set. All changes pass through one helper that signals only a real change; the setters
 * store the value even when it was already the same.
 */
#include "models/settings/settingsswitches.h"

#include "models/base/errors.h"
#include "models/settings/storedsettings.h"

#include <QStringList>

namespace tafelton {

namespace {
const QString kAutostop = QStringLiteral("autostop");
const QString kAlwaysOnTop = QStringLiteral("alwaysontop");

void change(bool& value, bool on, SettingsSwitches* switches, void (SettingsSwitches::*changed)(bool))
{
    if (value == on)
        return;
    // Assigned before the signal, so a receiver that asks the getter sees the new value.
    value = on;
    emit(switches->*changed)(on);
}
}  // namespace

SettingsSwitches::SettingsSwitches(SettingsStore& store, QObject* parent) : QObject(parent), m_store(store) {}

void SettingsSwitches::readAtStart()
{
    // A damaged switch is reported without keeping the other from being read.
    QStringList problems;
    const auto read = [&](const QString& name, bool& value, void (SettingsSwitches::*changed)(bool)) {
        try {
            if (const std::optional<bool> on = readSwitch(m_store, name))
                change(value, *on, this, changed);
        } catch (const Error& e) {
            // Collected rather than passed on, so both reads run; two damaged switches give one
            // Error with a message on each line.
            problems << e.message();
        }
    };
    read(kAlwaysOnTop, m_alwaysOnTop, &SettingsSwitches::alwaysOnTopChanged);
    read(kAutostop, m_autostop, &SettingsSwitches::autostopChanged);
    if (!problems.isEmpty())
        throw Error(problems.join(QLatin1Char('\n')));
}

void SettingsSwitches::setAutostop(bool on)
{
    change(m_autostop, on, this, &SettingsSwitches::autostopChanged);
    storeInteger(m_store, kAutostop, on ? 1 : 0);
}

void SettingsSwitches::setAlwaysOnTop(bool on)
{
    change(m_alwaysOnTop, on, this, &SettingsSwitches::alwaysOnTopChanged);
    storeInteger(m_store, kAlwaysOnTop, on ? 1 : 0);
}

}  // namespace tafelton
