// The even loudness switch and target as stored, and what a button's tool
// tip says of its file's loudness, in each state and in a language's form.

#include "models/base/errors.h"
#include "models/loudness/evenloudness.h"
#include "models/loudness/loudnesstip.h"
#include "models/settings/settingsstore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tafelton;

namespace {

void storeValues(SettingsStore& store, const std::function<void()>& write)
{
    ASSERT_TRUE(store.openKey(kSettingsKey, true));
    write();
    store.closeKey();
}

TEST(EvenLoudnessSettings, OffAtMinusEighteenUntilChosenThenStoredAndReadBack)
{
    QTemporaryDir dir;
    {
        SettingsStore store{dir.path()};
        EvenLoudness loudness(store);
        loudness.readAtStart();
        EXPECT_FALSE(loudness.isOn());
        EXPECT_EQ(loudness.targetLufs(), -18);
        int changes = 0;
        QObject::connect(&loudness, &EvenLoudness::changed, [&](bool, int) { ++changes; });
        loudness.setOn(true);
        loudness.setTargetLufs(-23);
        loudness.setTargetLufs(-20);  // not offered: ignored
        EXPECT_EQ(loudness.targetLufs(), -23);
        EXPECT_EQ(changes, 2);
    }
    SettingsStore store{dir.path()};
    EvenLoudness again(store);
    bool toldOn = false;
    QObject::connect(&again, &EvenLoudness::changed, [&](bool on, int) { toldOn = on; });
    again.readAtStart();
    EXPECT_TRUE(again.isOn());
    EXPECT_EQ(again.targetLufs(), -23);
    EXPECT_TRUE(toldOn) << "the wall hears of what was stored";
}

TEST(EvenLoudnessSettings, ADamagedValueIsNamedAndTheOtherStillRead)
{
    QTemporaryDir dir;
    SettingsStore store{dir.path()};
    storeValues(store, [&] {
        store.writeInteger(QStringLiteral("evenloudness"), 1);
        store.writeInteger(QStringLiteral("loudnesstarget"), -30);
    });
    EvenLoudness loudness(store);
    try {
        loudness.readAtStart();
        FAIL() << "a target that is not offered is an error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("loudnesstarget"))) << e.message().toStdString();
    }
    EXPECT_TRUE(loudness.isOn());
    EXPECT_EQ(loudness.targetLufs(), -18);

    storeValues(store, [&] { store.writeString(QStringLiteral("evenloudness"), QStringLiteral("yes")); });
    EvenLoudness text(store);
    EXPECT_THROW(text.readAtStart(), Error);
    EXPECT_FALSE(text.isOn());
}

TEST(LoudnessTip, SaysWhatIsKnownOrWhyItPlaysAtUnityGain)
{
    LanguageLines lines;
    lines.set(LanguageLine::LoudnessFigures, QStringLiteral("L %1 / TP %2"));
    lines.set(LanguageLine::GainApplied, QStringLiteral("gain %1"));
    lines.set(LanguageLine::GainAppliedCapped, QStringLiteral("held %1"));
    lines.set(LanguageLine::LoudnessMeasuring, QStringLiteral("measuring"));
    lines.set(LanguageLine::LoudnessFailed, QStringLiteral("failed"));
    lines.set(LanguageLine::LoudnessSilent, QStringLiteral("silent"));
    const QLocale english(QLocale::English);
    const auto measured = [](double lufs, double peak, double db, bool capped) {
        SlotLoudness s;
        s.state = LoudnessState::Measured;
        s.integratedLufs = lufs;
        s.truePeakDbtp = peak;
        s.gain = LoudnessGain{db, capped, true};
        return s;
    };
    struct Case {
        SlotLoudness loudness;
        QLocale locale;
        QString tip;
    };
    SlotLoudness measuring;
    SlotLoudness silent;
    silent.state = LoudnessState::Silent;
    SlotLoudness failed;
    failed.state = LoudnessState::Failed;
    const std::vector<Case> cases = {
        {measuring, english, QStringLiteral("measuring")},
        {silent, english, QStringLiteral("silent")},
        {failed, english, QStringLiteral("failed")},
        {measured(-23.04, -22.96, 5.04, false), english, QStringLiteral("L -23.0 / TP -23.0\ngain +5.0")},
        {measured(-33.0, -0.44, -0.56, true), english, QStringLiteral("L -33.0 / TP -0.4\nheld -0.6")},
        {measured(-18.0, -3.0, -0.04, false), english, QStringLiteral("L -18.0 / TP -3.0\ngain 0.0")},
        {measured(-10.25, 0.5, -8.0, false), QLocale(QLocale::German), QStringLiteral("L -10,3 / TP 0,5\ngain -8,0")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loudnessTip(c.loudness, lines, c.locale), c.tip);
}

}  // namespace
