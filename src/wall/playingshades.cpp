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

// The contrast the caption must keep on any shade of fill.
double contrastToKeep(StoredColor fill, StoredColor caption)
{
    return std::min(kReadableContrast, contrastRatio(fill, caption));
}

}  // namespace

StoredColor progressShade(StoredColor fill, StoredColor caption)
{
    const double keep = contrastToKeep(fill, caption);
    const StoredColor darkest = mixed(fill, kBlack, kProgressStep);
    if (contrastRatio(darkest, caption) >= keep)
        return darkest;
    // A dark caption: the darkest shade it still reads on, found by halving
    // the step (contrast falls steadily as the shade darkens).
    double low = 0, high = kProgressStep;
    for (int i = 0; i < 16; ++i) {
        const double mid = (low + high) / 2;
        (contrastRatio(mixed(fill, kBlack, mid), caption) >= keep ? low : high) = mid;
    }
    const StoredColor darker = mixed(fill, kBlack, low);
    if (contrastRatio(darker, fill) >= kVisibleStep)
        return darker;
    // Lighter gives a dark caption only more contrast.
    return mixed(fill, kWhite, kProgressStep);
}

StoredColor warningShade(StoredColor fill, StoredColor caption)
{
    const bool darkCaption = relativeLuminance(caption) <= relativeLuminance(fill);
    const StoredColor away = mixed(fill, darkCaption ? kWhite : kBlack, kWarningStep);
    if (contrastRatio(away, fill) >= kVisibleStep)
        return away;
    // fill is near white under a dark caption, or near black under a light
    // one: the flash goes the other way, only as far as the caption allows.
    const double keep = contrastToKeep(fill, caption);
    const StoredColor target = darkCaption ? kBlack : kWhite;
    double low = 0, high = kWarningStep;
    for (int i = 0; i < 16; ++i) {
        const double mid = (low + high) / 2;
        (contrastRatio(mixed(fill, target, mid), caption) >= keep ? low : high) = mid;
    }
    return mixed(fill, target, low);
}

}  // namespace tafelton
