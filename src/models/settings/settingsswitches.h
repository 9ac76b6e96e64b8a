#pragma once

#include <QObject>
#include <QString>

namespace tafelton {

class SettingsStore;

// The two switches of the Options menu: Autostop (every clip plays once to
// its end; a press on a playing slot is ignored) and always on top. Each is
// read from the settings store when the window is created and stored the
// moment it changes; the window shows them as check marks. GUI thread only.
class SettingsSwitches : public QObject {
    Q_OBJECT

public:
    explicit SettingsSwitches(SettingsStore& store, QObject* parent = nullptr);

    // Reads "alwaysontop", then "autostop": on for the stored value 1, off
    // for any other; an absent value leaves its switch as it is. A value of
    // the wrong type leaves its switch as it is and, once the other has been
    // read, throws Error naming it.
    void readAtStart();

    bool autostop() const { return m_autostop; }
    bool alwaysOnTop() const { return m_alwaysOnTop; }

    // Switch, then store 1 or 0. A key that cannot be written leaves the
    // switch switched for the running program, without a word.
    void setAutostop(bool on);
    void setAlwaysOnTop(bool on);

signals:
    // Whenever a switch changes, at start as well as by the user.
    void autostopChanged(bool on);
    void alwaysOnTopChanged(bool on);

private:
    SettingsStore& m_store;
    bool m_autostop = false;
    bool m_alwaysOnTop = false;
};

}  // namespace tafelton
