#include "cartwall/statecolors.h"

#include <gtest/gtest.h>

using namespace tafelton;

// A slot is known by the colour it shows: the first old state colour it
// equals decides, and any other colour stays.
TEST(StateColors, RecolouredByThePresentColour)
{
    const StateColors standard;
    const StateColors chosen{0x000001, 0x000002, 0x000003, 0x000004};
    const StateColors readyLikeEmpty{0x111111, 0x111111, 0x333333, 0x444444};
    const StateColors allEqual{0x555555, 0x555555, 0x555555, 0x555555};
    const struct {
        const char* what;
        StoredColor shown;
        StateColors old;
        StoredColor expected;
    } cases[] = {
        {"empty", standard.empty, standard, chosen.empty},
        {"ready", standard.ready, standard, chosen.ready},
        {"playing", standard.playing, standard, chosen.playing},
        {"played", standard.played, standard, chosen.played},
        {"no state colour", 0x123456, standard, 0x123456},
        {"ready made equal to empty counts as empty", 0x111111, readyLikeEmpty, chosen.empty},
        {"all equal: empty wins", 0x555555, allEqual, chosen.empty},
        {"played when the others differ", 0x444444, readyLikeEmpty, chosen.played},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recoloured(c.shown, c.old, chosen), c.expected) << c.what;
    // Unchanged colours change nothing.
    for (StoredColor shown : {standard.empty, standard.played, StoredColor{0x123456}})
        EXPECT_EQ(recoloured(shown, standard, standard), shown);
}
