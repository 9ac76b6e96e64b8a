/*
 * Reads and writes the output device and latency preset as a pair. Reading starts from the
 * defaults and replaces each value it finds.
 */
#include "models/soundoutput/outputsettings.h"

#include "audio/output/latencypresets.h"
#include "models/settings/settingsstore.h"

namespace tafelton {

OutputChoice readOutputChoice(SettingsStore& store)
{
    OutputChoice choice;
    choice.latency = kDefaultLatency;
    // Opened without create, so reading alone makes no folder.
    if (!store.OpenKey(kSettingsKey, false))
        return choice;
    // Close the key however the reads end.
    struct Closer {
        SettingsStore& store;
        // Also runs when a read throws; with nothing written, CloseKey has nothing to save.
        ~Closer() { store.CloseKey(); }
    } closer{store};
    if (store.ValueExists(kAudioDeviceValue))
        choice.device = store.ReadString(kAudioDeviceValue).toStdString();
    if (store.ValueExists(kAudioLatencyValue)) {
        const std::int32_t preset = store.ReadInteger(kAudioLatencyValue);
        // Checked before the cast, so an unknown number keeps the default preset.
        if (isLatencyPreset(preset))
            choice.latency = static_cast<LatencyPreset>(preset);
    }
    return choice;
}

void writeOutputChoice(SettingsStore& store, const OutputChoice& choice)
{
    if (!store.OpenKey(kSettingsKey, true))
        return;
    store.WriteString(kAudioDeviceValue, QString::fromStdString(choice.device));
    store.WriteInteger(kAudioLatencyValue, static_cast<std::int32_t>(choice.latency));
    store.CloseKey();
}

}  // namespace tafelton
