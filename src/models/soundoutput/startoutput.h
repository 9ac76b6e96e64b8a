#pragma once

#include "audio/engine/audioengine.h"

namespace tafelton {

class SettingsStore;

// The engine's options for an output kind alone, on the default device.
AudioEngine::Options engineOptions(AudioOutputKind kind);

// The options the wall's engine starts on: those given, with the device and
// latency stored in the settings in place of options.choice. The engine
// opens its output while the wall is built, so the stored choice must go in
// then, or another device would be opened first. A stored value of the
// wrong type gives the default device; the window reports the damage once
// it is up, and the default plays until a device is chosen anew. GUI thread.
AudioEngine::Options withStoredOutputChoice(AudioEngine::Options options, SettingsStore& store);

}  // namespace tafelton
