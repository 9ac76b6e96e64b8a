/*
 * Holds two on/off settings, takes them from the store at start and writes them back when set. All
 * changes go through change(), which updates the field before it emits, so a directly connected
 * slot already finds the new value, and which stays silent when nothing changes.
 */
#include "settings/settingsswitches.h"

#include "settings/storedsettings.h"

namespace tafelton {

namespace {
const QString kAutostop = QStringLiteral("autostop");
const QString kAlwaysOnTop = QStringLiteral("alwaysontop");

void change(bool& value, bool on, SettingsSwitches* switches, void (SettingsSwitches::*changed)(bool))
{
    if (value == on)
        return;
    value = on;
    emit(switches->*changed)(on);
}
}  // namespace

SettingsSwitches::SettingsSwitches(SettingsStore& store, QObject* parent) : QObject(parent), m_store(store) {}

void SettingsSwitches::readAtStart()
{
    if (const std::optional<bool> on = readSwitch(m_store, kAlwaysOnTop))
        change(m_alwaysOnTop, *on, this, &SettingsSwitches::alwaysOnTopChanged);
    if (const std::optional<bool> on = readSwitch(m_store, kAutostop))
        change(m_autostop, *on, this, &SettingsSwitches::autostopChanged);
}

void SettingsSwitches::setAutostop(bool on)
{
    change(m_autostop, on, this, &SettingsSwitches::autostopChanged);
    // Written even when the value did not change, so a choice equal to the default is recorded
    // too.
    storeInteger(m_store, kAutostop, on ? 1 : 0);
}

void SettingsSwitches::setAlwaysOnTop(bool on)
{
    change(m_alwaysOnTop, on, this, &SettingsSwitches::alwaysOnTopChanged);
    storeInteger(m_store, kAlwaysOnTop, on ? 1 : 0);
}

}  // namespace tafelton
