#pragma once

#include "models/i18n/languagelines.h"
#include "wall/cartwall.h"

#include <QLocale>
#include <QString>

namespace tafelton {

// The tool tip of a slot's button: its file's loudness and true peak and the
// gain it plays with, or why it plays at unity gain (still being measured,
// could not be measured, silent). Empty for an empty slot. Numbers with one
// decimal in the language's own form (locale), a gain with its sign. Plain
// text. Any thread.
QString loudnessTip(const SlotLoudness& loudness, const LanguageLines& lines, const QLocale& locale);

}  // namespace tafelton
