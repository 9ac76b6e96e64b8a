#pragma once

#include <QObject>

class QAction;

namespace tafelton {

class SettingsSwitches;

// The Options menu's Autostop and Always on top items: a click stores the
// item's new check mark as the switch, and the items show the switches as
// they are, however they were set. GUI thread only.
class SwitchItems : public QObject {
    Q_OBJECT

public:
    SwitchItems(SettingsSwitches& switches, QAction* autostop, QAction* alwaysOnTop, QObject* parent = nullptr);

    // Once an item has switched its check mark.
    void autostopClicked();
    void alwaysOnTopClicked();

private:
    SettingsSwitches& m_switches;
    QAction* m_autostop;
    QAction* m_alwaysOnTop;
};

}  // namespace tafelton
