/*
 * Builds the engine's start options in two steps that combine: one sets the output kind, the other
 * overwrites only the choice and passes the rest through unchanged.
 */
#include "models/soundoutput/startoutput.h"

#include "models/base/errors.h"
#include "models/soundoutput/outputsettings.h"

namespace tafelton {

AudioEngine::Options engineOptions(AudioOutputKind kind)
{
    AudioEngine::Options options;
    options.output = kind;
    return options;
}

AudioEngine::Options withStoredOutputChoice(AudioEngine::Options options, SettingsStore& store)
{
    try {
        options.choice = readOutputChoice(store);
    } catch (const Error&) {
        options.choice = OutputChoice{};
    }
    return options;
}

}  // namespace tafelton
