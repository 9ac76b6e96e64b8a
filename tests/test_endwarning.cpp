// What a playing slot shows of its pass at a moment (wall/endwarning) and
// the shades it is drawn in (wall/playingshades).

#include "wall/captioncontrast.h"
#include "wall/endwarning.h"
#include "wall/playingshades.h"
#include "wall/statecolors.h"

#include <gtest/gtest.h>

using namespace tafelton;

// A 30-second clip with the standard 10-second warning: the warning begins
// with the shade, turns every quarter second counted back from the end, and
// is gone at the end; nothing warns of an end that will not come.
TEST(EndWarning, FlashesInTheLastSecondsOfTheLastPassOnly)
{
    constexpr int kLength = 30000, kWarning = 10000;
    const struct {
        const char* what;
        int position;
        int length;
        bool repeats;
        int warning;
        EndDisplay expected;
    } cases[] = {
        {"at the start", 0, kLength, false, kWarning, {0.0, false, false}},
        {"a millisecond before the warning", 19999, kLength, false, kWarning, {19999.0 / kLength, false, false}},
        {"the warning begins with the shade", 20000, kLength, false, kWarning, {20000.0 / kLength, true, true}},
        {"last moment of the first phase", 20249, kLength, false, kWarning, {20249.0 / kLength, true, true}},
        {"second phase: the playing colour", 20250, kLength, false, kWarning, {20250.0 / kLength, true, false}},
        {"third phase: the shade again", 20500, kLength, false, kWarning, {20500.0 / kLength, true, true}},
        {"a whole second on: in step", 21000, kLength, false, kWarning, {21000.0 / kLength, true, true}},
        {"the last phase shows the playing colour", 29800, kLength, false, kWarning, {29800.0 / kLength, true, false}},
        {"the phase before it the shade", 29700, kLength, false, kWarning, {29700.0 / kLength, true, true}},
        {"at the end the warning stops", kLength, kLength, false, kWarning, {1.0, false, false}},
        {"past a length that stood in for the count", 30500, kLength, false, kWarning, {1.0, false, false}},
        {"a loop that goes on never warns", 29000, kLength, true, kWarning, {29000.0 / kLength, false, false}},
        {"a loop shows its pass", 45000, kLength, true, kWarning, {15000.0 / kLength, false, false}},
        {"a loop at a pass boundary reads full", 60000, kLength, true, kWarning, {1.0, false, false}},
        {"warning off", 29000, kLength, false, 0, {29000.0 / kLength, false, false}},
        {"a clip shorter than the warning warns from the start", 0, 4000, false, kWarning, {0.0, true, true}},
        {"and flashes in step with its end", 250, 4000, false, kWarning, {250.0 / 4000, true, false}},
        {"length not known: nothing to show", 5000, 0, false, kWarning, {}},
        {"a negative position reads as the start", -20, kLength, false, kWarning, {0.0, false, false}},
    };
    for (const auto& c : cases) {
        const EndDisplay shown = endDisplay(c.position, c.length, c.repeats, c.warning);
        EXPECT_DOUBLE_EQ(shown.progress, c.expected.progress) << c.what;
        EXPECT_EQ(shown.warning, c.expected.warning) << c.what;
        EXPECT_EQ(shown.warningShade, c.expected.warningShade) << c.what;
    }
}

// Twice a second, every second of the warning: two quarter seconds of the
// shade in each second, whatever the warning time.
TEST(EndWarning, TwoFlashesEverySecondOfTheWarning)
{
    for (const int seconds : {1, 3, 10, kMaxEndWarningSeconds}) {
        const int length = (seconds + 5) * 1000;
        int turnsOn = 0, shadeMs = 0;
        bool before = false;
        for (int position = 0; position <= length; ++position) {
            const EndDisplay shown = endDisplay(position, length, false, seconds * 1000);
            EXPECT_EQ(shown.warning, position >= length - seconds * 1000 && position < length) << position;
            turnsOn += shown.warningShade && !before ? 1 : 0;
            shadeMs += shown.warningShade ? 1 : 0;
            before = shown.warningShade;
        }
        EXPECT_EQ(turnsOn, 2 * seconds) << seconds;
        EXPECT_EQ(shadeMs, seconds * 1000 / 2) << seconds;
    }
}

// The caption keeps the colour it has on the playing colour; on the played
// part and on the warning shade it reads as well as it did there up to
// kReadableContrast, giving some up (down to kLegibleContrast) only on
// colours the user chose with little to spare; and both shades are told
// apart from the colour they are drawn over wherever the caption had
// contrast to spare for it.
TEST(PlayingShades, KeepTheCaptionReadableAndStandOut)
{
    const StateColors standard;
    const StoredColor fills[] = {standard.playing, standard.empty, standard.ready, standard.played,
                                 0xFFFFFF,         0x000000,       0x2040C0,       0x20E0E0};
    const StoredColor texts[] = {0x000000, 0xFFFFFF, 0x00FFFF, 0x808080, standard.playing};
    for (const StoredColor fill : fills) {
        for (const StoredColor text : texts) {
            const StoredColor caption = captionColor(fill, text);
            const double own = contrastRatio(fill, caption);
            const double keep =
                (isStandardStateColor(fill) ? std::min(kReadableContrast, own) : std::min(kLegibleContrast, own))
                - 1e-9;
            SCOPED_TRACE(testing::Message() << std::hex << "fill " << fill << " caption " << caption);
            // Below kLegibleContrast the caption's contrast wins over the step.
            const double step = own >= kLegibleContrast ? 1.25 : 1.0;
            const StoredColor played = progressShade(fill, caption);
            EXPECT_GE(contrastRatio(played, caption), keep);
            EXPECT_GE(contrastRatio(played, fill), step);
            const StoredColor warning = warningShade(fill, caption);
            EXPECT_GE(contrastRatio(warning, caption), keep);
            EXPECT_GE(contrastRatio(warning, fill), step);
            // The played part stays visible while the warning flashes.
            const StoredColor playedInFlash = progressShade(warning, caption);
            EXPECT_GE(contrastRatio(playedInFlash, caption), std::min(keep, kLegibleContrast));
            EXPECT_GE(contrastRatio(playedInFlash, warning), step);
        }
    }
    // Under the standard black caption the played part is darker and the
    // flash lighter.
    const StoredColor caption = captionColor(standard.playing, 0x000000);
    EXPECT_LT(relativeLuminance(progressShade(standard.playing, caption)), relativeLuminance(standard.playing));
    EXPECT_GT(relativeLuminance(warningShade(standard.playing, caption)), relativeLuminance(standard.playing));
}
