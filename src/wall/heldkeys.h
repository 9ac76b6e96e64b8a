#pragma once

#include <QtGlobal>
#include <unordered_map>

namespace tafelton {

// Which keys are down, so that a held key counts as one press however the
// window system reports it. X11 repeats a held key as a release and a press
// with the same time stamp; the toolkit marks such a press as a repeat only
// when both are already queued together, which a busy machine does not
// promise. So a key counts on its first press, and again only after a
// release that no press at its time stamp followed. GUI thread only.
class HeldKeys {
public:
    // A key on the keyboard: its scan code where the window system gives
    // one, else its key code, else its first character.
    using Key = quint64;

    // True when this press is a new one; false for a repeat of a held key.
    // timestamp 0 (an event made by a program) is never taken for a repeat
    // pair.
    bool press(Key key, quint64 timestamp, bool autoRepeat);
    void release(Key key, quint64 timestamp, bool autoRepeat);
    // The keyboard went to another program: a release may never come.
    void clear() { m_keys.clear(); }

private:
    struct State {
        bool released = false;
        quint64 releasedAt = 0;
    };
    std::unordered_map<Key, State> m_keys;
};

}  // namespace tafelton
