/*
 * Checks that SecToString turns milliseconds into minutes and two-digit seconds, without hours and
 * with small negative times as 0:00.
 */
#include "wall/timetext.h"

#include <gtest/gtest.h>

using tafelton::SecToString;

TEST(SecToString, DropsFractionsAndPadsSecondsOnly)
{
    // 754000 ms are 754 s, or 12 * 60 + 34, hence 12:34.
    const struct {
        std::int32_t ms;
        const char* text;
    } cases[] = {
        {0, "0:00"},
        {999, "0:00"},
        {1000, "0:01"},
        {9999, "0:09"},
        {10000, "0:10"},
        {59500, "0:59"},
        {59999, "0:59"},
        {60000, "1:00"},
        {61000, "1:01"},
        {754000, "12:34"},
        {3599999, "59:59"},
        {3600000, "60:00"},
        {6000000, "100:00"},
        {-1, "0:00"},
        {-500, "0:00"},
        {-999, "0:00"},
        {2147483647, "35791:23"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SecToString(c.ms).toStdString(), c.text) << c.ms << " ms";
}
