/*
 * Chooses the caption colour for a fill: the wanted text colour stays unless the fill is a
 * standard state colour and the contrast too low.
 */
#include "wall/captioncontrast.h"

#include <algorithm>
#include <cmath>

namespace tafelton {

namespace {

constexpr StoredColor kBlack = 0x000000;
constexpr StoredColor kWhite = 0xFFFFFF;

// Undoes the sRGB curve, since luminance adds up only in linear light.
double linear(unsigned channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double relativeLuminance(StoredColor color)
{
    // Red sits in the lowest byte: 0x0000FF gives 0.2126.
    return 0.2126 * linear(color & 0xFF) + 0.7152 * linear((color >> 8) & 0xFF) + 0.0722 * linear((color >> 16) & 0xFF);
}

double contrastRatio(StoredColor a, StoredColor b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    // The 0.05 keeps the divisor above zero; white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool isStandardStateColor(StoredColor color)
{
    const StateColors standard;
    return color == standard.empty || color == standard.ready || color == standard.playing || color == standard.played;
}

StoredColor captionColor(StoredColor fill, StoredColor text)
{
    if (!isStandardStateColor(fill) || contrastRatio(fill, text) >= kReadableContrast)
        return text;
    return contrastRatio(fill, kBlack) >= contrastRatio(fill, kWhite) ? kBlack : kWhite;
}

}  // namespace tafelton
