#pragma once

#include <QObject>
#include <QString>
#include <array>

namespace tafelton {

class SettingsStore;

// The Even loudness switch of the Options menu and its target, chosen in the
// Audio output dialog from the three usual ones: -23 LUFS (EBU R128 for
// broadcast), -18 and -16 (streams and podcasts). Off and -18 until the
// user changes them; each is read from the settings store when the window
// is created and stored the moment it changes. GUI thread only.
class EvenLoudness : public QObject {
    Q_OBJECT

public:
    static constexpr std::array<int, 3> kTargets{-23, -18, -16};
    static constexpr int kDefaultTarget = -18;

    explicit EvenLoudness(SettingsStore& store, QObject* parent = nullptr);

    // Reads "evenloudness" (on for 1) and "loudnesstarget"; an absent value
    // keeps its default. A value of the wrong type, or a target that is
    // none of the three, throws Error naming it and keeps its default; the
    // other is read all the same.
    void readAtStart();

    bool isOn() const { return m_on; }
    int targetLufs() const { return m_target; }

    // Each changes its value and stores it; a key that cannot be written
    // leaves the change in force for the running program, without a word.
    // A target that is none of the three is ignored.
    void setOn(bool on);
    void setTargetLufs(int lufs);

signals:
    // Whenever either changes, at start as well as by the user.
    void changed(bool on, int targetLufs);

private:
    SettingsStore& m_store;
    bool m_on = false;
    int m_target = kDefaultTarget;
};

}  // namespace tafelton
