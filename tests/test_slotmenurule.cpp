#include "wall/slotmenurule.h"
#include "wall/slottable.h"

#include <gtest/gtest.h>

using namespace tafelton;

TEST(SlotMenuRule, ItemsOfferedByTheSlotsState)
{
    const struct {
        const char* name;
        bool assigned, loops, playing, showsPlayed;
        SlotMenuItems expected;  // delete, assign, reset colour, rename, loop, loop mark
    } cases[] = {
        // An empty slot can only be assigned; the loop mark stays as it was.
        {"empty", false, false, false, false, {false, true, false, false, false, std::nullopt}},
        {"empty, looping record", false, true, false, false, {false, true, false, false, false, std::nullopt}},
        {"ready", true, false, false, false, {true, true, false, true, true, false}},
        {"played", true, false, false, true, {true, true, true, true, true, false}},
        {"ready, looping", true, true, false, false, {true, true, false, true, true, true}},
        // A playing slot keeps its file: no delete, no new assignment.
        {"playing", true, false, true, false, {false, false, false, true, true, false}},
        // Ready and played colours set alike: the button shows both at once.
        {"playing, shows the played colour", true, true, true, true, {false, false, true, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SlotRecord item;
        item.assigned = c.assigned ? 1 : 0;
        item.loop = c.loops ? -1 : 0;
        const SlotMenuItems got = slotMenuItems(item, c.playing, c.showsPlayed);
        EXPECT_EQ(got.deleteItem, c.expected.deleteItem);
        EXPECT_EQ(got.assignItem, c.expected.assignItem);
        EXPECT_EQ(got.resetColorItem, c.expected.resetColorItem);
        EXPECT_EQ(got.renameItem, c.expected.renameItem);
        EXPECT_EQ(got.loopItem, c.expected.loopItem);
        EXPECT_EQ(got.loopChecked, c.expected.loopChecked);
    }
}
