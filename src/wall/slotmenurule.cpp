/*
 * Turns a slot's record and two facts about its button into menu flags; for an unassigned slot the
 * rest stay off and loopChecked holds no value.
 */
#include "wall/slotmenurule.h"

#include "wall/slottable.h"

namespace tafelton {

SlotMenuItems slotMenuItems(const SlotRecord& item, bool playing, bool showsPlayedColor)
{
    SlotMenuItems items;
    if (!item.isAssigned()) {
        items.assignItem = true;
        return items;
    }
    items.deleteItem = !playing;
    items.assignItem = !playing;
    items.resetColorItem = showsPlayedColor;
    items.renameItem = true;
    items.loopItem = true;
    items.loopChecked = item.loops();
    return items;
}

}  // namespace tafelton
