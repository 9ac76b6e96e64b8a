/*
 * Checks how an output choice, a device name with a latency preset, is stored and read back
 * through a SettingsStore. Tests write it with writeOutputChoice, or put raw values between
 * openKey and closeKey to imitate damaged settings. Reading replaces missing or unknown values
 * with defaults but throws on a wrong type; withStoredOutputChoice turns that error into the
 * default choice.
 */
#include "audio/output/latencypresets.h"
#include "models/base/errors.h"
#include "models/settings/settingsstore.h"
#include "models/soundoutput/outputsettings.h"
#include "models/soundoutput/startoutput.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tafelton;

namespace {

class OutputSettingsTest : public ::testing::Test {
protected:
    // Must stay above store, which is built from its path and has to be destroyed before the
    // folder goes.
    QTemporaryDir dir;
    SettingsStore store{dir.path()};
};

TEST_F(OutputSettingsTest, ChoiceSurvivesTheSettingsFileIncludingANameOutsideAscii)
{
    const OutputChoice choice{"Régie 2: USB Audio (hw:1,0)", LatencyPreset::Safe};
    writeOutputChoice(store, choice);
    // A second store on the same folder, so the result cannot come from state held in the first
    // object.
    SettingsStore again(dir.path());
    EXPECT_EQ(readOutputChoice(again), choice);
}

TEST_F(OutputSettingsTest, MissingOrUnknownValuesReadAsTheDefaultDeviceAndPreset)
{
    const OutputChoice fallback{"", kDefaultLatency};
    EXPECT_EQ(readOutputChoice(store), fallback);  // no key at all
    // Only the latency is written, so the device name is still missing and reads as empty.
    for (const std::int32_t stored : {-1, 3, 1000}) {
        ASSERT_TRUE(store.openKey(kSettingsKey, true));
        store.writeInteger(kAudioLatencyValue, stored);
        store.closeKey();
        EXPECT_EQ(readOutputChoice(store), fallback) << stored;
    }
}

TEST_F(OutputSettingsTest, AValueOfTheWrongTypeIsAnErrorNamingIt)
{
    ASSERT_TRUE(store.openKey(kSettingsKey, true));
    // Text, not a number: even "1" is not converted.
    store.writeString(kAudioLatencyValue, QStringLiteral("1"));
    store.closeKey();
    try {
        readOutputChoice(store);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(kAudioLatencyValue)) << e.message().toStdString();
    }
    // The key was closed on the way out: writing works afterwards.
    writeOutputChoice(store, OutputChoice{"", LatencyPreset::Low});
    EXPECT_EQ(readOutputChoice(store).latency, LatencyPreset::Low);
}

TEST_F(OutputSettingsTest, TheEngineStartsOnTheStoredChoiceOrTheDefaultWhenItIsDamaged)
{
    AudioEngine::Options asked = engineOptions(AudioOutputKind::Driven);
    // Differs from the stored choice in both fields, so a field left unreplaced would show.
    asked.choice = OutputChoice{"asked for", LatencyPreset::Safe};
    const OutputChoice stored{"USB Audio (hw:1,0)", LatencyPreset::Low};
    writeOutputChoice(store, stored);
    AudioEngine::Options started = withStoredOutputChoice(asked, store);
    EXPECT_EQ(started.output, AudioOutputKind::Driven);
    EXPECT_EQ(started.choice, stored);

    // Damaged: no error escapes the wall's construction, and no part of the
    // damaged choice is used.
    ASSERT_TRUE(store.openKey(kSettingsKey, true));
    store.writeString(kAudioLatencyValue, QStringLiteral("1"));
    store.closeKey();
    started = withStoredOutputChoice(asked, store);
    EXPECT_EQ(started.output, AudioOutputKind::Driven);
    // The stored device name is still intact, yet neither it nor the asked-for choice is used.
    EXPECT_EQ(started.choice, OutputChoice{});
}

}  // namespace
