#include "wall/playingshades.h"

#include "wall/captioncontrast.h"

#include <algorithm>
#include <cmath>

namespace tafelton {

namespace {

constexpr StoredColor kBlack = 0x000000;
constexpr StoredColor kWhite = 0xFFFFFF;

// Of the way from fill to the darkest shade the played part may take; a
// shade this far down still tells the hue.
constexpr double kProgressStep = 0.35;
// Of the way to white or black a warning flash goes: well apart from the
// playing colour even at a glance.
constexpr double kWarningStep = 0.6;
// Two colours closer than this in contrast look alike on a bright screen.
constexpr double kVisibleStep = 1.25;

// fill moved the given share of the way to target, channel by channel.
StoredColor mixed(StoredColor fill, StoredColor target, double share)
{
    StoredColor result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double from = (fill >> shift) & 0xFF;
        const double to = (target >> shift) & 0xFF;
        const auto channel = static_cast<StoredColor>(std::lround(from + (to - from) * share));
        result |= std::min<StoredColor>(channel, 0xFF) << shift;
    }
    return result;
}

// The farthest of fill towards target, at most share of the way there, on
// which the caption keeps the contrast keep. fill itself keeps it, and
// near fill the contrast changes steadily, so halving finds the edge.
StoredColor farthest(StoredColor fill, StoredColor target, double share, StoredColor caption, double keep)
{
    if (contrastRatio(mixed(fill, target, share), caption) >= keep)
        return mixed(fill, target, share);
    double low = 0, high = share;
    for (int i = 0; i < 16; ++i) {
        const double mid = (low + high) / 2;
        (contrastRatio(mixed(fill, target, mid), caption) >= keep ? low : high) = mid;
    }
    return mixed(fill, target, low);
}

// A shade of fill that the eye tells apart from it and the caption reads
// on: share of the way towards preferred if the caption allows; else as far
// as it allows, either way and up to the whole way. The caption keeps what
// it has up to kReadableContrast; only where that leaves no visible step
// may it give some of it up, down to kLegibleContrast. Where even that is
// not enough (colours of the user's with little contrast to begin with),
// the largest step that keeps it.
StoredColor shadeOf(StoredColor fill, StoredColor caption, StoredColor preferred, double share)
{
    const double own = contrastRatio(fill, caption);
    const StoredColor other = preferred == kBlack ? kWhite : kBlack;
    const struct {
        double keep;
        StoredColor target;
        double share;
    } tries[] = {
        {std::min(kReadableContrast, own), preferred, share}, {std::min(kReadableContrast, own), preferred, 1.0},
        {std::min(kReadableContrast, own), other, 1.0},       {std::min(kLegibleContrast, own), preferred, 1.0},
        {std::min(kLegibleContrast, own), other, 1.0},
    };
    StoredColor best = fill;
    for (const auto& attempt : tries) {
        const StoredColor shade = farthest(fill, attempt.target, attempt.share, caption, attempt.keep);
        if (contrastRatio(shade, fill) >= kVisibleStep)
            return shade;
        if (contrastRatio(shade, fill) > contrastRatio(best, fill) && attempt.keep >= std::min(kReadableContrast, own))
            best = shade;
    }
    return best;
}

}  // namespace

StoredColor progressShade(StoredColor fill, StoredColor caption)
{
    return shadeOf(fill, caption, kBlack, kProgressStep);
}

StoredColor warningShade(StoredColor fill, StoredColor caption)
{
    // Away from the caption: the flash only adds to its contrast.
    const bool darkCaption = relativeLuminance(caption) <= relativeLuminance(fill);
    return shadeOf(fill, caption, darkCaption ? kWhite : kBlack, kWarningStep);
}

}  // namespace tafelton
