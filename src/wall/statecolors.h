#pragma once

#include <cstdint>

namespace tafelton {

// A colour as 0x00BBGGRR, the form the settings store keeps.
using StoredColor = std::uint32_t;

// The colours of the four slot states; the defaults are the standard set.
struct StateColors {
    StoredColor empty = 0xC08000;
    StoredColor ready = 0x959500;
    StoredColor playing = 0x8080FF;
    StoredColor played = 0x9ADBE4;
    bool operator==(const StateColors&) const = default;
};

// The colour a slot shows once the state colours change from old to chosen.
// A played slot is known by its colour alone, so every slot is judged by the
// colour it shows: the first old state colour it equals, in the order empty,
// ready, playing, played, names its state, and it takes that state's new
// colour. A colour that is no state colour stays.
constexpr StoredColor recoloured(StoredColor shown, const StateColors& old, const StateColors& chosen)
{
    if (shown == old.empty)
        return chosen.empty;
    if (shown == old.ready)
        return chosen.ready;
    if (shown == old.playing)
        return chosen.playing;
    if (shown == old.played)
        return chosen.played;
    return shown;
}

}  // namespace tafelton
