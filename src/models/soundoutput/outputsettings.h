#pragma once

#include <QString>

#include "audio/common/audiotypes.h"

namespace tafelton {

class SettingsStore;

// Names of the stored output choice in the settings key.
inline const QString kAudioDeviceValue = QStringLiteral("audiodevice");    // string; empty: the default device
inline const QString kAudioLatencyValue = QStringLiteral("audiolatency");  // integer; a LatencyPreset

// The stored choice of output device and latency. What is missing reads as
// the default device and the default preset, as does a preset number that
// is none of the three and a key that cannot be opened. Throws Error (which
// names the value) when a value has the wrong type. GUI thread.
OutputChoice readOutputChoice(SettingsStore& store);
// Stores both values, creating the key when needed; a key that cannot be
// opened is skipped without a word, as every setting is. GUI thread.
void writeOutputChoice(SettingsStore& store, const OutputChoice& choice);

}  // namespace tafelton
