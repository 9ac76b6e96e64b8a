/*
 * Builds the text from a slot's loudness state: one fixed line for the states without figures,
 * otherwise a line of figures and a line for the gain, their numbers formatted by decibels().
 */
#include "models/loudness/loudnesstip.h"

#include <cmath>

namespace tafelton {

namespace {
QString decibels(double value, const QLocale& locale, bool sign)
{
    // -0.04 reads as 0.0, not as -0.0.
    const double shown = std::round(value * 10.0) / 10.0;
    const QString number = locale.toString(shown == 0.0 ? 0.0 : shown, 'f', 1);
    // A minus already comes from toString, so only a plus is added. The rounded value decides:
    // 0.04 shows as 0.0 without a sign.
    return sign && shown > 0.0 ? locale.positiveSign() + number : number;
}
}  // namespace

QString loudnessTip(const SlotLoudness& loudness, const LanguageLines& lines, const QLocale& locale)
{
    switch (loudness.state) {
    case LoudnessState::NotMeasured: return lines[LanguageLine::LoudnessMeasuring];
    case LoudnessState::Silent: return lines[LanguageLine::LoudnessSilent];
    case LoudnessState::Failed: return lines[LanguageLine::LoudnessFailed];
    case LoudnessState::Measured: break;
    }
    // Both optionals are dereferenced below, so a measured state lacking either one reads as
    // failed.
    if (!loudness.integratedLufs || !loudness.truePeakDbtp)
        return lines[LanguageLine::LoudnessFailed];
    const QString figures = lines[LanguageLine::LoudnessFigures].arg(decibels(*loudness.integratedLufs, locale, false),
                                                                     decibels(*loudness.truePeakDbtp, locale, false));
    const QString gain = lines[loudness.gain.capped ? LanguageLine::GainAppliedCapped : LanguageLine::GainApplied].arg(
        decibels(loudness.gain.db, locale, true));
    return figures + QLatin1Char('\n') + gain;
}

}  // namespace tafelton
