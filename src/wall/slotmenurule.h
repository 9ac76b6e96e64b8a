#pragma once

#include <optional>

namespace tafelton {

struct SlotRecord;

// Which items of the slot context menu are offered, for the state of the
// slot the menu opens on.
struct SlotMenuItems {
    bool deleteItem = false;
    bool assignItem = false;
    bool resetColorItem = false;
    bool renameItem = false;
    bool loopItem = false;
    std::optional<bool> loopChecked;  // none: the check mark stays as it was
};

// showsPlayedColor: the button's colour equals the played colour (it may
// equal the ready colour too). A playing slot can be neither deleted nor
// assigned anew; an empty slot can only be assigned, as a click on it would.
SlotMenuItems slotMenuItems(const SlotRecord& item, bool playing, bool showsPlayedColor);

}  // namespace tafelton
