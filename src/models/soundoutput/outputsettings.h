#pragma once

#include <QString>
#include <optional>
#include <string>

#include "audio/common/audiotypes.h"

namespace tafelton {

class SettingsStore;

// Names of the stored output choice in the settings key.
inline const QString kAudioDeviceValue = QStringLiteral("audiodevice");    // string; empty: the default device
inline const QString kAudioLatencyValue = QStringLiteral("audiolatency");  // integer; a LatencyPreset
// The pre-listen output: on (1) or off (0, also when missing), and its
// device as audiodevice names one (empty: the default device). It takes
// the main output's latency preset.
inline const QString kPreListenValue = QStringLiteral("prelisten");              // integer
inline const QString kPreListenDeviceValue = QStringLiteral("prelistendevice");  // string

// The stored choice of output device and latency. What is missing reads as
// the default device and the default preset, as does a preset number that
// is none of the three and a key that cannot be opened. Throws Error (which
// names the value) when a value has the wrong type. GUI thread.
OutputChoice readOutputChoice(SettingsStore& store);
// Stores both values, creating the key when needed; a key that cannot be
// opened is skipped without a word, as every setting is. GUI thread.
void writeOutputChoice(SettingsStore& store, const OutputChoice& choice);

// The stored pre-listen device; none when pre-listen is off (the default).
// Throws Error for a value of the wrong type, as readOutputChoice does.
// GUI thread.
std::optional<std::string> readPreListenDevice(SettingsStore& store);
// Stores it as writeOutputChoice stores the main output. GUI thread.
void writePreListenDevice(SettingsStore& store, const std::optional<std::string>& device);

}  // namespace tafelton
