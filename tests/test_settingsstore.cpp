/*
 * Exercises the settings store and the colour, font and switch helpers built on it, against real
 * files in temporary folders. Values go in through open, write and close, and come back through
 * the helpers, a second store, the toolkit's QSettings or the raw bytes. Absent or incomplete
 * values are expected to read as unset or default, while a wrong type or an impossible font size
 * throws Error. The helpers are called with no key open, so the tests close the store first.
 */
#include "models/base/errors.h"
#include "models/settings/settingsstore.h"
#include "models/settings/storedsettings.h"

#include "testsupport.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iterator>

using namespace tafelton;

namespace {
class SettingsTest : public ::testing::Test {
protected:
    // Must stay declared before the store: members are built in this order and the store needs the
    // folder's path. Destruction runs in reverse, so the folder is removed last.
    QTemporaryDir dir;
    SettingsStore store{dir.path()};

    // Values that are not in the list keep what they held, which lets a test complete a group in a
    // second call. A failed ASSERT leaves only this helper, and the calling test runs on.
    void write(std::initializer_list<std::pair<const char*, std::int32_t>> values)
    {
        ASSERT_TRUE(store.openKey(kSettingsKey, true));
        for (const auto& [name, value] : values)
            store.writeInteger(QString::fromLatin1(name), value);
        store.closeKey();
    }
};
}  // namespace

TEST_F(SettingsTest, KeyLivesInOneFileBelowTheConfigFolder)
{
    write({{"autostop", 1}});
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/Dravonel Software/tafelton2.conf")));
    // A second store on the same folder shows that the value came from the file and not from the
    // first store's memory.
    SettingsStore again(dir.path());
    ASSERT_TRUE(again.openKey(kSettingsKey, false));
    EXPECT_EQ(again.readInteger(QStringLiteral("autostop")), 1);
}

TEST_F(SettingsTest, ValuesKeepTheirType)
{
    ASSERT_TRUE(store.openKey(kSettingsKey, true));
    store.writeString(QStringLiteral("sprachid"), QStringLiteral("de"));
    store.writeInteger(QStringLiteral("btnfontsize"), -20);
    store.writeString(QStringLiteral("btnfontname"), QStringLiteral("12"));  // digits, still a string
    store.closeKey();

    ASSERT_TRUE(store.openKey(kSettingsKey, true));
    EXPECT_EQ(store.readString(QStringLiteral("sprachid")), QStringLiteral("de"));
    EXPECT_EQ(store.readInteger(QStringLiteral("btnfontsize")), -20);
    // A missing string reads as empty without an error, so only valueExists tells it from a stored
    // empty string.
    EXPECT_EQ(store.readString(QStringLiteral("missing")), QString());
    EXPECT_FALSE(store.valueExists(QStringLiteral("missing")));
    // The stored type decides, not the text: "12" could be converted but must throw just as "de"
    // does. The message has to name the value, so that a user can find the damaged entry.
    for (const char* name : {"btnfontname", "sprachid"}) {
        try {
            store.readInteger(QString::fromLatin1(name));
            ADD_FAILURE() << name << " read as an integer";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(name))) << e.message().toStdString();
        }
    }
    EXPECT_THROW(store.readString(QStringLiteral("btnfontsize")), Error);

    // Writing the other type replaces the value.
    store.writeInteger(QStringLiteral("sprachid"), 5);
    EXPECT_EQ(store.readInteger(QStringLiteral("sprachid")), 5);
    store.closeKey();
}

TEST_F(SettingsTest, ColoursCountOnlyTogether)
{
    EXPECT_EQ(readStateColors(store), StateColors{});
    // With btncolor3 absent, the three stored colours are ignored and the whole default set is
    // returned, never a mix of stored and default.
    write({{"btncolor1", 1}, {"btncolor2", 2}, {"btncolor4", 4}});
    EXPECT_EQ(readStateColors(store), StateColors{});
    ASSERT_TRUE(store.openKey(kSettingsKey, false));
    EXPECT_EQ(store.readInteger(QStringLiteral("btncolor2")), 2);  // left as stored
    store.closeKey();

    write({{"btncolor3", 3}});
    EXPECT_EQ(readStateColors(store), (StateColors{1, 2, 3, 4}));
    writeStateColors(store, StateColors{});
    EXPECT_EQ(readStateColors(store), StateColors{});
}

TEST_F(SettingsTest, FontCountsOnlyWithAllThreeValues)
{
    EXPECT_EQ(readButtonFont(store), std::nullopt);
    ASSERT_TRUE(store.openKey(kSettingsKey, true));
    store.writeString(QStringLiteral("btnfontname"), QStringLiteral("DejaVu Sans"));
    store.writeInteger(QStringLiteral("btnfontsize"), 14);
    store.closeKey();
    EXPECT_EQ(readButtonFont(store), std::nullopt);  // no colour

    write({{"btnfontcolor", 0x00FF00}});
    EXPECT_EQ(readButtonFont(store), (ButtonFont{QStringLiteral("DejaVu Sans"), 14, 0x00FF00}));
    writeButtonFont(store, ButtonFont{QStringLiteral("Liberation Sans"), 9, 0x0000FF});
    EXPECT_EQ(readButtonFont(store), (ButtonFont{QStringLiteral("Liberation Sans"), 9, 0x0000FF}));

    // A size no font dialog gives is damage, named in the error.
    for (std::int32_t size : {0, -3, kMaxButtonFontSize + 1}) {
        write({{"btnfontsize", size}});
        try {
            readButtonFont(store);
            ADD_FAILURE() << size << " read as a font size";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("btnfontsize"))) << e.message().toStdString();
        }
    }
}

TEST_F(SettingsTest, SwitchesAreOnOnlyForOne)
{
    // The values 2 and -1 guard against a plain non-zero test, which would read both as on.
    const struct {
        std::int32_t stored;
        bool on;
    } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    // Has to run before the loop stores anything: a switch that was never written is nullopt,
    // which a caller can tell from off.
    EXPECT_EQ(readSwitch(store, QStringLiteral("alwaysontop")), std::nullopt);
    for (const auto& c : cases) {
        storeInteger(store, QStringLiteral("alwaysontop"), c.stored);
        EXPECT_EQ(readSwitch(store, QStringLiteral("alwaysontop")), std::optional<bool>(c.on)) << c.stored;
    }
}

TEST(SettingsStoreFailures, KeyThatCannotBeOpenedIsSkipped)
{
    QTemporaryDir dir;
    // A file where the key's folder should be: no one can create the key, not even root.
    QFile blocker(dir.path() + QStringLiteral("/Dravonel Software"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsStore store(dir.path());
    EXPECT_FALSE(store.openKey(kSettingsKey, true));
    // After the failed open no key is open. Lookups then find nothing, storeInteger drops its
    // value silently, and the readers answer as if nothing had been stored.
    EXPECT_FALSE(store.valueExists(QStringLiteral("autostop")));
    EXPECT_NO_THROW(storeInteger(store, QStringLiteral("autostop"), 1));
    EXPECT_EQ(readSwitch(store, QStringLiteral("autostop")), std::nullopt);
    EXPECT_EQ(readStateColors(store), StateColors{});
}

// Values the toolkit's own settings class must read as written, and the
// other way round: a settings file written by an earlier version keeps
// every value.
TEST(SettingsFileForm, ValuesReadTheSameByTheToolkitAndByTheStore)
{
    // Each text strains the INI form: outer blanks, separators, quotes, line ends, or a leading @,
    // which QSettings uses to mark encoded values. The control character's literal is split
    // because \x takes all hex digits that follow, so "\x017" would be the single character 0x17.
    const QString texts[] = {
        QString(),
        QStringLiteral(" blanks around "),
        QStringLiteral("a, b; c = d # e"),
        QStringLiteral("quote \" backslash \\ end\\"),
        QStringLiteral("tab\tline\nreturn\r"),
        QStringLiteral("control \x01"
                       "7 after"),
        QStringLiteral("@at"),
        QStringLiteral("@@two"),
        QStringLiteral("Ümlaut, 日本, 😀"),
        QStringLiteral("[not a section]"),
        QStringLiteral("%41 is no escape"),
        QStringLiteral("36=1\n37=2\n"),
    };
    for (const bool storeWrites : {true, false}) {
        // A new folder for each pass, so the second cannot read what the first left behind.
        QTemporaryDir dir;
        SettingsStore store(dir.path());
        const QString file = store.keyFile(kSettingsKey);
        if (storeWrites) {
            ASSERT_TRUE(store.openKey(kSettingsKey, true));
            for (int i = 0; i < static_cast<int>(std::size(texts)); ++i)
                store.writeString(QStringLiteral("text%1").arg(i), texts[i]);
            store.writeInteger(QStringLiteral("number"), -42);
            store.closeKey();
        } else {
            // Lives only in this branch: its destructor writes the file out before the store opens
            // it below.
            QSettings toolkit(file, QSettings::IniFormat);
            for (int i = 0; i < static_cast<int>(std::size(texts)); ++i)
                toolkit.setValue(QStringLiteral("string/text%1").arg(i), texts[i]);
            // In the file the type is the group, string/ or integer/, and the number itself is
            // kept as text.
            toolkit.setValue(QStringLiteral("integer/number"), QStringLiteral("-42"));
        }
        QSettings toolkit(file, QSettings::IniFormat);
        ASSERT_TRUE(store.openKey(kSettingsKey, false));
        for (int i = 0; i < static_cast<int>(std::size(texts)); ++i) {
            const QString name = QStringLiteral("text%1").arg(i);
            EXPECT_EQ(toolkit.value(QStringLiteral("string/") + name).toString(), texts[i]) << name.toStdString();
            EXPECT_EQ(store.readString(name), texts[i])
                << name.toStdString() << " written by the " << (storeWrites ? "store" : "toolkit");
        }
        EXPECT_EQ(store.readInteger(QStringLiteral("number")), -42);
        store.closeKey();
    }
}

// A write that fails part way (a full disk, here the file-size limit) keeps
// the old file whole and says which file and why.
TEST_F(SettingsTest, AFailedWriteKeepsTheOldFileAndNamesIt)
{
    ASSERT_TRUE(store.openKey(kSettingsKey, true));
    store.writeInteger(QStringLiteral("autostop"), 0);
    store.writeString(QStringLiteral("btnfontname"), QStringLiteral("Sans"));
    store.closeKey();
    const QString file = store.keyFile(kSettingsKey);
    const QByteArray before = test::fileBytes(file);
    {
        // The limit is the old file's exact size, so the 200 added characters cannot fit. It ends
        // with this block, before the checks that follow.
        const test::FileSizeLimit limit(static_cast<rlim_t>(before.size()));
        ASSERT_TRUE(store.openKey(kSettingsKey, true));
        store.writeInteger(QStringLiteral("autostop"), 1);
        store.writeString(QStringLiteral("midimap"), QString(200, QLatin1Char('m')));
        try {
            // The two writes above lie outside the try because the error is expected here, when
            // the key is closed and saved.
            store.closeKey();
            ADD_FAILURE() << "the failed write was not reported";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("File too large"))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(test::fileBytes(file), before);
    // The unsaved 1 must not linger in the store either: the switch still reads the old 0.
    EXPECT_EQ(readSwitch(store, QStringLiteral("autostop")), std::optional<bool>(false));
}

// The store reads the file afresh at every open, even when a write within
// the same instant left it the same size.
TEST_F(SettingsTest, EveryOpenReadsWhatTheLastCloseWrote)
{
    for (int i = 0; i < 20; ++i) {
        // Both 0 and 1 take one character, so the file's size never changes and a cache keyed on
        // size and time would return the previous round's value.
        storeInteger(store, QStringLiteral("autostop"), i % 2);
        EXPECT_EQ(readSwitch(store, QStringLiteral("autostop")), std::optional<bool>(i % 2 == 1)) << i;
    }
}
