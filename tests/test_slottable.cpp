/*
 * Checks the caption builders, the slot table and BaseName on plain values, without a window or
 * sound. Slots are numbered from 1, and an unassigned slot carries its own number as title.
 */
#include "wall/slottable.h"

#include <gtest/gtest.h>

using namespace tafelton;

namespace {
// Gives an assigned slot with no file path, which is enough for captions; the table test adds a
// path itself.
SlotRecord item(const char* title, std::int32_t ms, std::int16_t loop)
{
    SlotRecord i;
    i.title = QString::fromUtf8(title);
    i.lengthMs = ms;
    i.assigned = 1;
    i.loop = loop;
    return i;
}
}  // namespace

TEST(Captions, FourFormsWithLoopSuffix)
{
    // Times are cut to whole seconds: 59999 ms shows 0:59, not 1:00. A playing caption shows the
    // time passed in instead of the slot's length, and a failure's reason takes the place of the
    // loop mark.
    const struct {
        QString caption;
        const char* expected;
    } cases[] = {
        {emptyCaption(7), "7\r\n--:--"},
        {idleCaption(item("Opener", 4000, 0)), "Opener\r\n0:04"},
        {idleCaption(item("Bed", 61000, -1)), "Bed\r\n1:01 (L)"},
        {idleCaption(item("Odd", 1000, 2)), "Odd\r\n0:01 (L)"},  // any non-zero flag loops
        {playingCaption(item("Bed", 61000, -1), 59999), "Bed\r\n0:59 (L)"},
        {playingCaption(item("Opener", 4000, 0), 0), "Opener\r\n0:00"},
        {failureCaption(item("Gone", 4000, -1), QStringLiteral("missing")), "Gone\r\n0:04 (missing)"},
        {idleCaption(item("", 0, 0)), "\r\n0:00"},
        {idleCaption(item("<b>x</b> & y", 0, 0)), "<b>x</b> & y\r\n0:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.caption.toStdString(), c.expected);
}

TEST(SlotTable, StartsAsAnEmptyWallAndClearsOneSlot)
{
    SlotTable table;
    for (int n = 1; n <= kSlotCount; ++n) {
        EXPECT_EQ(table[n].title, QString::number(n));
        EXPECT_FALSE(table[n].isAssigned());
        EXPECT_TRUE(table[n].filePath.isEmpty());
    }
    // Fills the fields checked below with other values first, so that clear has something to
    // reset.
    table[5] = item("Jingle", 3000, -1);
    table[5].filePath = QStringLiteral("/a/jingle.mp3");
    table.clear(5);
    EXPECT_EQ(table[5].title, QStringLiteral("5"));
    EXPECT_EQ(table[5].lengthMs, 0);
    EXPECT_EQ(table[5].loop, 0);
    EXPECT_TRUE(table[5].filePath.isEmpty());
    EXPECT_THROW(table[0], std::out_of_range);
    EXPECT_THROW(table[31], std::out_of_range);
}

TEST(BaseName, TitleFromFileName)
{
    // The title ends at the last dot of the file name, so "a.b.mp3" gives "a.b". Without a dot it
    // is empty, not the whole name.
    const struct {
        const char* path;
        const char* title;
    } cases[] = {
        {"/music/intro.mp3", "intro"},
        {"/music/a.b.mp3", "a.b"},
        {"/music/noext", ""},
        {"/my.folder/noext", ""},  // a dot in a folder does not count
        {"plain.wav", "plain"},
        {"/music/.hidden", ""},
        {"/music/trailing.", "trailing"},
        {"/music/ Blank .ogg", " Blank "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BaseName(QString::fromUtf8(c.path)).toStdString(), c.title) << c.path;
}
