#pragma once

#include "models/settings/buttonfont.h"
#include "models/settings/settingsstore.h"
#include "wall/statecolors.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tafelton {

// The program's values in its settings key, each read or written as one
// group that opens the key and closes it again. A key that cannot be opened
// is skipped without a word; a value of the wrong type throws Error.

// The four state colours: read only when all four values exist, else the
// standard set (also when the key cannot be opened).
StateColors readStateColors(SettingsStore& store);
void writeStateColors(SettingsStore& store, const StateColors& colors);
// The base button font: only when "btnfontname", "btnfontsize" and
// "btnfontcolor" all exist; nullopt otherwise (also when the key cannot be
// opened). A size outside 1..kMaxButtonFontSize throws Error.
std::optional<ButtonFont> readButtonFont(SettingsStore& store);
void writeButtonFont(SettingsStore& store, const ButtonFont& font);
// An on/off switch: on only for the stored value 1; nullopt when the value is
// absent or the key cannot be opened.
std::optional<bool> readSwitch(SettingsStore& store, const QString& name);
// Opens the key, writes one value and closes it.
void storeInteger(SettingsStore& store, const QString& name, std::int32_t value);
void storeString(SettingsStore& store, const QString& name, const QString& value);

}  // namespace tafelton
