/*
 * Checks the window arithmetic for the button grid and the lookup from typed character to slot.
 * Worked sizes pin down button positions and font size, and further tests cover the minimum window
 * size, widening and the shared font size table. Buttons are stored column by column, ten to a
 * column.
 */
#include "buttonfontsizes.h"
#include "models/window/gridlayout.h"

#include <gtest/gtest.h>

using namespace tafelton;

TEST(GridLayout, WorkedExamples)
{
    const struct {
        QSize outer;
        QSize button;
        int columnLefts[3];
        // The rows are evenly spaced: at height 545 the step is 84 - 38 = 46, and row 10 starts at
        // 38 + 9 * 46 = 452.
        int rowTops[3];  // rows 1, 2 and 10
        // Fractions are dropped: against a width of 710, 708 gives 12 * 708 / 710 = 11.97 and 11
        // is expected.
        int fontSize;
    } cases[] = {
        {{710, 545}, {225, 38}, {8, 240, 472}, {38, 84, 452}, 12},
        {{708, 578}, {224, 40}, {7, 237, 467}, {38, 86, 470}, 11},
        {{1024, 768}, {324, 53}, {11, 345, 679}, {41, 105, 617}, 16},
        {{1420, 1090}, {450, 76}, {16, 480, 944}, {46, 138, 874}, 24},
        {correctedOuterSize({500, 400}), {190, 36}, {6, 201, 396}, {37, 80, 424}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.outer.width()).arg(c.outer.height()).toStdString());
        const GridLayout layout = computeGridLayout(c.outer, 12);
        EXPECT_EQ(layout.fontSize, c.fontSize);
        for (int n = 1; n <= kSlotCount; ++n)
            EXPECT_EQ(layout.buttons[n - 1].size(), c.button) << n;
        for (int col = 0; col < 3; ++col) {
            EXPECT_EQ(layout.buttons[col * 10].left(), c.columnLefts[col]);
            EXPECT_EQ(layout.buttons[col * 10 + 0].top(), c.rowTops[0]);
            EXPECT_EQ(layout.buttons[col * 10 + 1].top(), c.rowTops[1]);
            EXPECT_EQ(layout.buttons[col * 10 + 9].top(), c.rowTops[2]);
        }
    }
}

TEST(GridLayout, MinimumSize)
{
    // Width and height are corrected separately. A height of 480 is accepted, but 479 or 470
    // becomes 520, not 480; a width below 600 becomes 600.
    const struct {
        QSize in, out;
    } cases[] = {
        {{700, 470}, {700, 520}}, {{590, 600}, {600, 600}}, {{600, 480}, {600, 480}},
        {{500, 400}, {600, 520}}, {{599, 479}, {600, 520}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(correctedOuterSize(c.in), c.out);
}

TEST(GridLayout, WideningKeepsHeightsAndTops)
{
    const GridLayout narrow = computeGridLayout({710, 545}, 12);
    const GridLayout wide = computeGridLayout({1420, 545}, 12);
    EXPECT_EQ(wide.buttons[4].top(), narrow.buttons[4].top());
    EXPECT_EQ(wide.buttons[4].height(), narrow.buttons[4].height());
    EXPECT_GT(wide.buttons[4].width(), narrow.buttons[4].width());
    // Index 10 is the top of the second column, so this compares the gap between columns, which
    // must grow too.
    EXPECT_GT(wide.buttons[10].left() - wide.buttons[0].right(), narrow.buttons[10].left() - narrow.buttons[0].right());
    EXPECT_EQ(wide.fontSize, 12);                                // height factor is the smaller one
    EXPECT_EQ(computeGridLayout({650, 1090}, 12).fontSize, 10);  // width factor is the smaller one
}

TEST(GridLayout, ButtonFontSizeFollowsTheWindow)
{
    for (const auto& c : test::kButtonFontSizes) {
        // The standalone function and the full layout must agree on the size for the same window
        // and base.
        EXPECT_EQ(scaledFontSize(c.outer, c.base), c.shown) << c.outer.width() << "x" << c.outer.height();
        EXPECT_EQ(computeGridLayout(c.outer, c.base).fontSize, c.shown);
    }
}

TEST(KeyMap, FirstOccurrenceOfTheTypedCharacter)
{
    const QString map = QStringLiteral("1234567890qwertzuiopasdfghjklö");
    const struct {
        QString keyMap;
        char32_t key;
        // Position of the first match counted from 1, or 0 for none: "abca" gives 1 for a, not 4.
        // In the last case x is the 31st character, past the last slot, so it gives 0.
        int slot;
    } cases[] = {
        {map, U'1', 1},
        {map, U'0', 10},
        {map, U'q', 11},
        {map, U'Q', 0},  // case matters
        {map, U'ö', 30},
        {QStringLiteral("abca"), U'a', 1},
        {QStringLiteral("123456789012"), U'2', 2},
        {QStringLiteral("123456789012"), U'x', 0},
        {QString(), U'1', 0},
        {map + QStringLiteral("xyz"), U'x', 0},  // beyond slot 30
    };
    for (const auto& c : cases)
        EXPECT_EQ(slotForKey(c.keyMap, c.key), c.slot) << c.keyMap.toStdString() << " " << uint(c.key);
}
