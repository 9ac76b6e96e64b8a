#include "wall/heldkeys.h"

namespace tafelton {

bool HeldKeys::press(Key key, quint64 timestamp, bool autoRepeat)
{
    const auto found = m_keys.find(key);
    if (found == m_keys.end()) {
        // A repeat of a key first pressed elsewhere (before the window had
        // the keyboard) is held all the same.
        m_keys.emplace(key, State{});
        return !autoRepeat;
    }
    State& state = found->second;
    const bool repeatPair = timestamp != 0 && state.releasedAt == timestamp;
    const bool fresh = state.released && !repeatPair && !autoRepeat;
    state = State{};
    return fresh;
}

void HeldKeys::release(Key key, quint64 timestamp, bool autoRepeat)
{
    // A release the toolkit knows to belong to a repeat leaves the key down.
    if (autoRepeat)
        return;
    m_keys[key] = State{true, timestamp};
}

}  // namespace tafelton
