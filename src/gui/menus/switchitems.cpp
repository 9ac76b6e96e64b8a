/*
 * Keeps two menu items' check marks and the stored switches in step: clicks go to the switches,
 * and the switches' change signals come back to the items.
 */
#include "gui/menus/switchitems.h"

#include "models/settings/settingsswitches.h"

#include <QAction>

namespace tafelton {

SwitchItems::SwitchItems(SettingsSwitches& switches, QAction* autostop, QAction* alwaysOnTop, QObject* parent)
    : QObject(parent), m_switches(switches), m_autostop(autostop), m_alwaysOnTop(alwaysOnTop)
{
    connect(autostop, &QAction::triggered, this, &SwitchItems::autostopClicked);
    connect(alwaysOnTop, &QAction::triggered, this, &SwitchItems::alwaysOnTopClicked);
    // setChecked() does not emit triggered(), so a change arriving this way does not run the click
    // handlers again.
    connect(&switches, &SettingsSwitches::autostopChanged, autostop, &QAction::setChecked);
    connect(&switches, &SettingsSwitches::alwaysOnTopChanged, alwaysOnTop, &QAction::setChecked);
}

void SwitchItems::autostopClicked()
{
    m_switches.setAutostop(m_autostop->isChecked());
}

void SwitchItems::alwaysOnTopClicked()
{
    m_switches.setAlwaysOnTop(m_alwaysOnTop->isChecked());
}

}  // namespace tafelton
