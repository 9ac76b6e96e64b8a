/*
 * Reads and writes the main output's device and latency, and the pre-listen switch with its
 * device, in the settings key. The readers open the key with false and the writers with true, so
 * reading does not create it. Both readers close it through a local guard, because a read may
 * throw.
 */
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
        // The number is tested before the cast, so one that is no preset leaves the default set
        // above in place.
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

std::optional<std::string> readPreListenDevice(SettingsStore& store)
{
    if (!store.openKey(kSettingsKey, false))
        return std::nullopt;
    struct Closer {
        SettingsStore& store;
        ~Closer() { store.closeKey(); }
    } closer{store};
    // Any stored number but 0 counts as on. While off, the device value is not read, so a wrong
    // type there goes unnoticed until pre-listen is on.
    if (!store.valueExists(kPreListenValue) || store.readInteger(kPreListenValue) == 0)
        return std::nullopt;
    // Stays empty when no device is stored, which means on with the default device, whereas
    // nullopt means off.
    std::string device;
    if (store.valueExists(kPreListenDeviceValue))
        device = store.readString(kPreListenDeviceValue).toStdString();
    return device;
}

void writePreListenDevice(SettingsStore& store, const std::optional<std::string>& device)
{
    if (!store.openKey(kSettingsKey, true))
        return;
    // An empty device name still stores 1, since the test is whether the optional holds a value,
    // not whether the name has text.
    store.writeInteger(kPreListenValue, device ? 1 : 0);
    // The device stays stored while pre-listen is off, so that switching it
    // on again offers the one used last.
    if (device)
        store.writeString(kPreListenDeviceValue, QString::fromStdString(*device));
    store.closeKey();
}

}  // namespace tafelton
