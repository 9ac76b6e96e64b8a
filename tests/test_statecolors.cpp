#include "wall/captioncontrast.h"
#include "wall/statecolors.h"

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

TEST(CaptionContrast, RatiosFollowTheRelativeLuminance)
{
    EXPECT_NEAR(contrastRatio(0x000000, 0xFFFFFF), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(0xFFFFFF, 0x000000), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(0x777777, 0x777777), 1.0, 1e-9);
    // Green weighs most, blue least: the three primaries on black.
    EXPECT_NEAR(contrastRatio(0x0000FF, 0x000000), 5.25, 0.01);  // red
    EXPECT_NEAR(contrastRatio(0x00FF00, 0x000000), 15.3, 0.01);  // green
    EXPECT_NEAR(contrastRatio(0xFF0000, 0x000000), 2.44, 0.01);  // blue
    // The pale standard played colour under white text: what was hard to read.
    EXPECT_LT(contrastRatio(StateColors{}.played, 0xFFFFFF), kLegibleContrast);
}

// With the standard colours every caption reads well, whatever text colour
// was chosen; on a colour of the user's the chosen text colour stays.
TEST(CaptionContrast, StandardStateColoursAlwaysReadWell)
{
    const StateColors standard;
    const StoredColor texts[] = {0xFFFFFF,       0x000000,       0x00FFFF,         0x808080,
                                 standard.empty, standard.ready, standard.playing, standard.played};
    for (const StoredColor fill : {standard.empty, standard.ready, standard.playing, standard.played}) {
        for (const StoredColor text : texts) {
            const StoredColor caption = captionColor(fill, text);
            EXPECT_GE(contrastRatio(fill, caption), kReadableContrast) << std::hex << fill << " " << text;
            if (contrastRatio(fill, text) >= kReadableContrast) {
                EXPECT_EQ(caption, text) << std::hex << fill << " " << text;  // a good choice is kept
            }
        }
    }
    EXPECT_EQ(captionColor(0xEEEEEE, 0xFFFFFF), 0xFFFFFFu);  // the user's colours are theirs
    EXPECT_EQ(captionColor(0x123456, 0x123456), 0x123456u);
}
