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

}  // namespace tafelton
