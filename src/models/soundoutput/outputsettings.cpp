#include "models/soundoutput/outputsettings.h"

#include "audio/output/latencypresets.h"
#include "models/settings/settingsstore.h"

namespace tafelton {

OutputChoice readOutputChoice(SettingsStore& store)
{
    OutputChoice choice;
    choice.latency = kDefaultLatency;
    if (!store.openKey(kSettingsKey, false))
        return choice;
    // Close the key however the reads end.
    struct Closer {
        SettingsStore& store;
        ~Closer() { store.closeKey(); }
    } closer{store};
    if (store.valueExists(kAudioDeviceValue))
        choice.device = store.readString(kAudioDeviceValue).toStdString();
    if (store.valueExists(kAudioLatencyValue)) {
        const std::int32_t preset = store.readInteger(kAudioLatencyValue);
        if (isLatencyPreset(preset))
            choice.latency = static_cast<LatencyPreset>(preset);
    }
    return choice;
}

void writeOutputChoice(SettingsStore& store, const OutputChoice& choice)
{
    if (!store.openKey(kSettingsKey, true))
        return;
    store.writeString(kAudioDeviceValue, QString::fromStdString(choice.device));
    store.writeInteger(kAudioLatencyValue, static_cast<std::int32_t>(choice.latency));
    store.closeKey();
}

}  // namespace tafelton
