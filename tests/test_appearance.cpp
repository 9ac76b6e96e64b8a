// The look of the wall and the help: the state colours and their chooser,
// the button font and its command, the About box and the manual, driven as a
// user drives them.

#include "buttonfontsizes.h"
#include "gui/base/desktopdocuments.h"
#include "gui/dialogs/buttoncolourchooser.h"
#include "gui/mainwindow/wallwindow.h"
#include "gui/widgets/slotbutton.h"
#include "models/appearance/fontfamily.h"
#include "models/base/documentservice.h"
#include "models/base/version.h"
#include "models/settings/storedsettings.h"
#include "models/window/gridlayout.h"
#include "scripteddialogs.h"
#include "testsupport.h"
#include "wall/captioncontrast.h"
#include "windowdriver.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <array>
#include <gtest/gtest.h>
#include <memory>

using namespace tafelton;
using tafelton::test::action;
using tafelton::test::part;
using tafelton::test::ScriptedDialogs;

namespace {

// Records what the desktop was asked to open.
class RecordingDocuments : public DocumentService {
public:
    // Installs itself as the process-wide document service, so opening the manual ends up in this
    // object and not in a real viewer. The destructor puts nullptr back, which keeps a dead object
    // from being called by a later test.
    RecordingDocuments() { setDocumentService(this); }
    ~RecordingDocuments() override { setDocumentService(nullptr); }
    bool openUrl(const QUrl& url) override
    {
        // The request is recorded before the answer is given, so a URL appears in the list even
        // when answer is false and the opening counts as failed.
        opened.push_back(url);
        return answer;
    }
    std::vector<QUrl> opened;
    bool answer = true;
};

// The order matters: the help test uses the index into this array as the index into the window's
// language items.
const QString kIds[] = {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("es"),
                        QStringLiteral("nl")};

// Member order carries meaning here. The window is declared after the dialogs, the documents and
// both folders, so it is destroyed while they still exist. The settings store is built from
// config's path and must therefore stay below config.
class AppearanceTest : public ::testing::Test {
protected:
    ScriptedDialogs script;
    RecordingDocuments documents;
    QTemporaryDir config;
    QTemporaryDir program;
    std::unique_ptr<WallWindow> wallWindow;

    void SetUp() override
    {
        // Each entry pairs a shown name with its id, such as "DE" with "de".
        std::vector<std::pair<QString, QString>> catalogue;
        for (const QString& id : kIds)
            catalogue.emplace_back(id.toUpper(), id);
        // The catalogue and the language texts have to be in the program folder before start()
        // points a window at it.
        test::writeCatalogue(program.path(), catalogue);
        for (const QString& id : kIds)
            test::writeLanguage(program.path(), id, {}, 77);
        // Replaces the English texts just written, giving real words to the numbers whose wording
        // the tests compare. Numbers without an entry read as the id and the number, which is why
        // the About test expects "en 32" on a button.
        test::writeLanguage(program.path(), QStringLiteral("en"),
                            {{52, QStringLiteral("Empty")},
                             {53, QStringLiteral("Ready")},
                             {54, QStringLiteral("Playing")},
                             {55, QStringLiteral("Played")},
                             {76, QStringLiteral("Text colour")},
                             {77, QStringLiteral("No viewer")},
                             {111, QStringLiteral("%1 missing, %2 shown")},
                             {112, QStringLiteral("Hard to read")}},
                            77);
        // Fixes the language of the first start, since the expected captions and messages are the
        // English ones above.
        storeString(settings(), QStringLiteral("sprachid"), QStringLiteral("en"));
    }

    // The settings as another program would see them.
    SettingsStore& settings() { return store; }
    // A separate store object on the same folder as the window's. What is read here has really
    // been written out by the window and is not just held in its memory.
    SettingsStore store{config.path()};

    // A start of the program on the same settings; the window before it is gone.
    void start(const QStringList& arguments = {})
    {
        // Without this reset the new window would be constructed while the old one still existed,
        // because make_unique runs before the assignment drops the old pointer.
        wallWindow.reset();
        wallWindow = std::make_unique<WallWindow>(AudioOutputKind::Driven, config.path());
        // The program folder and the dialogs are set up before runStartup(), which already reads
        // the settings and may report an error in a dialog.
        wallWindow->setProgramFolder(program.path());
        wallWindow->createDialogs();
        // A failed ASSERT leaves only this helper, not the test that called it; the test carries
        // on with a window whose startup did not succeed.
        ASSERT_TRUE(wallWindow->runStartup(arguments));
    }

    StoredColor fill(int slot) const { return toStoredColor(wallWindow->slotButton(slot)->fillColor()); }

    // Shows the window and makes its outer size the given one.
    void resizeOuter(QSize outer)
    {
        // The frame can be measured only once the window is on screen, so it is shown and the
        // pending events are handled first.
        wallWindow->show();
        QCoreApplication::processEvents();
        // resize() sets the size without the frame. With a frame adding 4 by 30, an outer size of
        // 708x578 needs resize(704, 548).
        const QSize frame = wallWindow->frameGeometry().size() - wallWindow->size();
        wallWindow->resize(outer - frame);
        // The window system may carry out the resize later, so the new size is waited for and not
        // assumed.
        ASSERT_TRUE(test::waitUntil([&] { return wallWindow->frameGeometry().size() == outer; }));
        QCoreApplication::processEvents();
    }

    // The size with the frame, which is the one scaledFontSize() is given in these tests.
    QSize outer() const { return wallWindow->frameGeometry().size(); }
};

// Slots 1 to 5: empty, ready, playing, played, and a colour of no state.
void makeEveryState(WallWindow& wallWindow)
{
    // The same file goes into slots 2, 3 and 4. Slot 1 gets none and stays empty, and slot 2 is
    // not pressed and stays ready.
    const QString path = QString::fromStdString(test::fixturePath("tone_44k.wav"));
    for (int n : {2, 3, 4})
        ASSERT_TRUE(wallWindow.wall().assignFile(n, path));
    // One press starts slot 3. Slot 4 is pressed twice, started and then stopped, which leaves it
    // as played. Slot 3 goes on playing meanwhile, as the checks below confirm.
    wallWindow.pressSlot(3);
    wallWindow.pressSlot(4);
    wallWindow.pressSlot(4);
    ASSERT_TRUE(wallWindow.wall().isPlaying(3));
    ASSERT_FALSE(wallWindow.wall().isPlaying(4));
    // This colour matches no state colour used in the test, so a recolouring by state has to leave
    // slot 5 alone.
    wallWindow.wall().setColor(5, 0x123456);
}

// What the user does in one showing of the colour chooser.
struct ChooserVisit {
    std::vector<const char*> clicks;               // samples "Slot1".."Slot4", "StandardButton" (Standard)
    // One entry is used up for each click on a sample, in click order, and nullopt means the
    // colour dialog was cancelled. A click on "StandardButton" uses none.
    std::deque<std::optional<StoredColor>> picks;  // the colour dialog's answers to the sample clicks
    bool ok;
};

TEST_F(AppearanceTest, ColourChooserRecoloursTheWallByState)
{
    // A default-constructed StateColors holds the standard colours.
    const StateColors standard;
    // Four different values, so that each fill tells which state's colour a slot was given.
    const StateColors custom{0x010101, 0x020202, 0x030303, 0x040404};
    constexpr StoredColor other = 0x123456;
    const struct {
        const char* what;
        bool customAtStart;
        // The visits of a case run one after another on the same window, so a later one starts
        // from what the earlier one left.
        std::vector<ChooserVisit> visits;
        std::array<StoredColor, 5> fills;  // slots 1 to 5 afterwards
        // Can differ from the fills. In the last case the first visit sets ready to 0x010101, the
        // same as empty, so slots 1 and 2 look alike. The second visit changes empty to 0x0A0A0A
        // and both slots follow, while the stored ready colour stays 0x010101.
        StateColors stored;
    } cases[] = {
        {"OK without a change, fresh store",
         false,
         {{{}, {}, true}},
         {standard.empty, standard.ready, standard.playing, standard.played, other},
         standard},
        {"Cancel after Standard and a pick",
         true,
         {{{"StandardButton", "Slot3"}, {0x0000FF}, false}},
         {custom.empty, custom.ready, custom.playing, custom.played, other},
         custom},
        {"Standard, then OK",
         true,
         {{{"StandardButton"}, {}, true}},
         {standard.empty, standard.ready, standard.playing, standard.played, other},
         standard},
        {"a playing slot takes its new colour at once; a cancelled pick keeps the sample",
         true,
         {{{"Slot3", "Slot4"}, {0x00AA00, std::nullopt}, true}},
         {custom.empty, custom.ready, 0x00AA00, custom.played, other},
         {custom.empty, custom.ready, 0x00AA00, custom.played}},
        {"ready made equal to empty: afterwards both count as empty",
         true,
         {{{"Slot2"}, {custom.empty}, true}, {{"Slot1"}, {0x0A0A0A}, true}},
         {0x0A0A0A, 0x0A0A0A, custom.playing, custom.played, other},
         {0x0A0A0A, custom.empty, custom.playing, custom.played}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops what the previous case stored. The language id goes with it and is written again
        // below.
        QFile::remove(settings().keyFile(kSettingsKey));
        if (c.customAtStart)
            writeStateColors(settings(), custom);
        storeString(settings(), QStringLiteral("sprachid"), QStringLiteral("en"));
        start();
        makeEveryState(*wallWindow);
        for (const ChooserVisit& visit : c.visits) {
            // Taken before the command runs, because the chooser must open on these colours; on a
            // second visit they are the result of the first.
            const StateColors before = wallWindow->wall().colors();
            script.colors = visit.picks;
            // Plays the user while the dialog is open. The returned value is the dialog's result,
            // so false in visit.ok acts as Cancel even after clicks have changed the samples.
            script.onExec = [&](QDialog* dialog) {
                // The samples open on the colours in use, in slot 1's font.
                const StoredColor colours[4] = {before.empty, before.ready, before.playing, before.played};
                // The English texts 52 to 55 from SetUp().
                const char* names[4] = {"Empty", "Ready", "Playing", "Played"};
                for (int n = 1; n <= 4; ++n) {
                    // The byte array made by toLatin1() lives until the end of the full
                    // expression, so the pointer stays valid for the call to part().
                    auto* sample = part<SlotButton>(*dialog, QStringLiteral("Slot%1").arg(n).toLatin1().constData());
                    EXPECT_EQ(toStoredColor(sample->fillColor()), colours[n - 1]) << n;
                    EXPECT_EQ(sample->caption(), QString::fromLatin1(names[n - 1]) + QStringLiteral("\r\n99:99"));
                    EXPECT_EQ(sample->font(), wallWindow->slotButton(1)->font());
                }
                for (const char* name : visit.clicks)
                    part<QAbstractButton>(*dialog, name)->click();
                return int(visit.ok ? QDialog::Accepted : QDialog::Rejected);
            };
            action(*wallWindow, "ButtonColoursItem")->trigger();
            // An answer left over would mean that a sample click did not open the colour dialog.
            EXPECT_TRUE(script.colors.empty());
        }
        // No slot is pressed again after the chooser closes, so slot 3 must have taken its new
        // colour while still playing.
        for (int n = 1; n <= 5; ++n)
            EXPECT_EQ(fill(n), c.fills[n - 1]) << "slot " << n;
        EXPECT_EQ(wallWindow->wall().colors(), c.stored);
        EXPECT_EQ(readStateColors(settings()), c.stored);
        SettingsStore& store = settings();
        ASSERT_TRUE(store.openKey(kSettingsKey, false));
        // Comparing colours alone would not show that anything was stored when the result is the
        // standard set. In the first case the test writes no colours itself, so this value must
        // come from the program.
        EXPECT_TRUE(store.valueExists(QStringLiteral("btncolor4")));
        store.closeKey();
        // Slot 3 is still playing here, and the next case replaces the window.
        wallWindow->wall().stopAll();
    }
}

TEST_F(AppearanceTest, StoredFontAtStart)
{
    const QString cart = program.filePath(QStringLiteral("show.cart"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(cart).open(QIODevice::WriteOnly);
    const struct {
        const char* what;
        // nullopt in any of these three leaves that value out of the store. A font that is only
        // partly stored falls back to the default silently; one with an impossible size falls back
        // too but is reported.
        std::optional<QString> name;
        std::optional<std::int32_t> size;
        std::optional<std::int32_t> color;
        std::optional<ButtonFont> applied;  // nullopt: the built-in faces and the default base font
        bool reported;
    } cases[] = {
        {"all three", QStringLiteral("DejaVu Serif"), 14, 0x0000FF,
         ButtonFont{QStringLiteral("DejaVu Serif"), 14, 0x0000FF}, false},
        {"no colour", QStringLiteral("DejaVu Serif"), 14, std::nullopt, std::nullopt, false},
        {"no name", std::nullopt, 14, 0x0000FF, std::nullopt, false},
        {"nothing stored", std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
        {"a size no font has", QStringLiteral("DejaVu Serif"), 0, 0x0000FF, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(settings().keyFile(kSettingsKey));
        SettingsStore& store = settings();
        ASSERT_TRUE(store.openKey(kSettingsKey, true));
        store.writeString(QStringLiteral("sprachid"), QStringLiteral("en"));
        if (c.name)
            store.writeString(QStringLiteral("btnfontname"), *c.name);
        if (c.size)
            store.writeInteger(QStringLiteral("btnfontsize"), *c.size);
        if (c.color)
            store.writeInteger(QStringLiteral("btnfontcolor"), *c.color);
        store.closeKey();
        // kinds() covers every dialog since the last clearing, so the previous case's dialogs must
        // not be counted here.
        script.shown.clear();

        start({cart});
        EXPECT_EQ(wallWindow->baseFont(), c.applied.value_or(ButtonFont{}));
        // Every button shows the same face, the default one when none was stored.
        const ButtonFont shown = c.applied.value_or(ButtonFont{});
        for (int n = 1; n <= kSlotCount; ++n) {
            const QFont font = wallWindow->slotButton(n)->font();
            EXPECT_EQ(font, wallWindow->slotButton(1)->font()) << n;
            // Compared through installedFontFamily(), since the default family may be missing on
            // the machine and be shown in another one.
            EXPECT_EQ(font.family(), installedFontFamily(shown.name)) << n;
            EXPECT_EQ(toStoredColor(wallWindow->slotButton(n)->palette().color(QPalette::ButtonText)), shown.color)
                << n;
            // The scaled size is checked only for a stored font; without one the buttons use the
            // built-in faces.
            if (c.applied) {
                EXPECT_EQ(font.pointSize(), scaledFontSize(outer(), c.applied->size));
            }
        }
        if (c.reported) {
            // An ASSERT, because the next check reads the first entry and needs it to exist.
            ASSERT_EQ(script.kinds(), QStringList{QStringLiteral("error")});
            EXPECT_TRUE(script.shown[0].text.contains(QStringLiteral("btnfontsize")));
        } else {
            EXPECT_TRUE(script.shown.empty());
        }
        // The start goes on past a damaged font: the cart named on the command line is loaded.
        EXPECT_EQ(wallWindow->document().currentCartFile(), cart);
    }
}

// A family that is not installed is shown in the one fontconfig puts in its
// place, on every button alike; the chosen family is kept, and the font
// dialog says which stands in.
TEST_F(AppearanceTest, MissingFamilyIsShownInItsStandIn)
{
    // Metric-compatible: captions keep the measures they were laid out for.
    if (installedFontFamily(QStringLiteral("Arial")) != QStringLiteral("Arial")) {
        EXPECT_EQ(installedFontFamily(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
    }
    // The other font tests compare button families directly with this name, so it has to be
    // installed where they run.
    EXPECT_EQ(installedFontFamily(QStringLiteral("DejaVu Serif")), QStringLiteral("DejaVu Serif"));

    const QString missing = QStringLiteral("Tafelton Missing Face");
    const QString standIn = installedFontFamily(missing);
    // If the name were installed after all, or had no replacement, the checks below would prove
    // nothing.
    ASSERT_NE(standIn, missing);
    ASSERT_FALSE(standIn.isEmpty());
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored at start" : "chosen with the font command");
        QFile::remove(settings().keyFile(kSettingsKey));
        storeString(settings(), QStringLiteral("sprachid"), QStringLiteral("en"));
        if (stored)
            writeButtonFont(settings(), ButtonFont{missing, 14, 0xFFFFFF});
        start();
        if (!stored) {
            // Only the font is answered here and no colour is queued; the chosen family must be
            // kept all the same.
            script.fonts = {FontChoice{missing, 14}};
            action(*wallWindow, "ButtonFontItem")->trigger();
        }
        EXPECT_EQ(wallWindow->baseFont().name, missing);
        EXPECT_EQ(readButtonFont(settings()).value_or(ButtonFont{}).name, missing);
        for (int n = 1; n <= kSlotCount; ++n) {
            EXPECT_EQ(wallWindow->slotButton(n)->font().family(), standIn) << n;
            EXPECT_EQ(wallWindow->slotButton(n)->font(), wallWindow->slotButton(1)->font()) << n;
        }
        // Forgets the offer made when the font was chosen, so exactly one is left to look at.
        script.fontsOffered.clear();
        action(*wallWindow, "ButtonFontItem")->trigger();  // cancelled
        ASSERT_EQ(script.fontsOffered.size(), 1u);
        EXPECT_EQ(script.fontsOffered[0].family, missing);
        EXPECT_EQ(script.fontsOffered[0].note,
                  missing + QStringLiteral(" missing, ") + standIn + QStringLiteral(" shown"));
    }
    // An installed family needs no word.
    script.fonts = {FontChoice{QStringLiteral("DejaVu Serif"), 12}};
    // The first run of the command makes the installed family the base font; the second, after the
    // clearing, shows how the dialog opens on it.
    action(*wallWindow, "ButtonFontItem")->trigger();
    script.fontsOffered.clear();
    action(*wallWindow, "ButtonFontItem")->trigger();
    ASSERT_EQ(script.fontsOffered.size(), 1u);
    EXPECT_TRUE(script.fontsOffered[0].note.isEmpty());
}

// With the standard colours every caption reads well on its state; a colour
// of the user's that reads badly is kept, and the chooser says so beside it.
TEST_F(AppearanceTest, CaptionsReadWellAndTheChooserWarnsOfHardToReadColours)
{
    start();
    makeEveryState(*wallWindow);
    for (int n = 1; n <= 4; ++n) {
        SlotButton* button = wallWindow->slotButton(n);
        // Both colours are taken from the button itself, so this measures what is shown and not
        // what the settings hold.
        EXPECT_GE(contrastRatio(toStoredColor(button->fillColor()), toStoredColor(button->captionColor())),
                  kReadableContrast)
            << "slot " << n;
    }
    // Uses isHidden() because the dialog itself is not shown here: isVisible() would be false for
    // every label in it, whereas isHidden() reflects the label's own state.
    const auto warningShown = [](QDialog* dialog, int sample) {
        auto* warning = part<QLabel>(*dialog, QStringLiteral("ContrastWarning%1").arg(sample).toLatin1().constData());
        EXPECT_EQ(warning->text(), QStringLiteral("Hard to read"));
        return !warning->isHidden();
    };
    constexpr StoredColor paleGrey = 0xEEEEEE;  // under the white text: about 1.2:1
    constexpr StoredColor darkBlue = 0x800000;  // about 10:1
    // Handed out in click order: slot 4 is clicked first and gets the pale grey, slot 1 gets the
    // dark blue.
    script.colors = {paleGrey, darkBlue};
    script.onExec = [&](QDialog* dialog) {
        for (int n = 1; n <= 4; ++n)
            EXPECT_FALSE(warningShown(dialog, n)) << n;
        part<QAbstractButton>(*dialog, "Slot4")->click();
        part<QAbstractButton>(*dialog, "Slot1")->click();
        // The warnings change as soon as a sample does, before the dialog is accepted. Sample 2
        // was not touched and must stay without one.
        EXPECT_TRUE(warningShown(dialog, 4));
        EXPECT_FALSE(warningShown(dialog, 1));
        EXPECT_FALSE(warningShown(dialog, 2));
        return int(QDialog::Accepted);
    };
    action(*wallWindow, "ButtonColoursItem")->trigger();
    // Kept as chosen, text colour and all.
    EXPECT_EQ(wallWindow->wall().colors().played, paleGrey);
    // The caption stays white on pale grey; the program does not swap in a more readable text
    // colour.
    EXPECT_EQ(toStoredColor(wallWindow->slotButton(4)->captionColor()), 0xFFFFFFu);

    script.onExec = [&](QDialog* dialog) {
        EXPECT_TRUE(warningShown(dialog, 4));  // shown again on the colours in use
        // Standard resets the samples and their warnings at once. The rejection afterwards throws
        // that away.
        part<QAbstractButton>(*dialog, "StandardButton")->click();
        for (int n = 1; n <= 4; ++n)
            EXPECT_FALSE(warningShown(dialog, n)) << n;
        return int(QDialog::Rejected);
    };
    action(*wallWindow, "ButtonColoursItem")->trigger();
    wallWindow->wall().stopAll();
}

TEST_F(AppearanceTest, FontCommandAppliesFaceSizeAndColourButNoStyle)
{
    start();
    // The four flags ask for bold, italic, underline and strikeout. All are set so that the check
    // below can show that none reaches a button.
    script.fonts = {FontChoice{QStringLiteral("DejaVu Serif"), 20, true, true, true, true}};
    script.colors = {0x00FF00};
    action(*wallWindow, "ButtonFontItem")->trigger();

    // The command asks for the font first and the colour second, so entry 1 of the shown dialogs
    // is the colour step.
    EXPECT_EQ(script.kinds(), (QStringList{QStringLiteral("font"), QStringLiteral("color")}));
    // With nothing stored, the dialogs open on the default base font: Arial, 12 points, white
    // text.
    EXPECT_EQ(script.fontsOffered[0].family, QStringLiteral("Arial"));
    EXPECT_EQ(script.fontsOffered[0].pointSize, 12);
    EXPECT_EQ(script.colorsOffered[0], 0xFFFFFFu);
    EXPECT_EQ(script.shown[1].title, QStringLiteral("Text colour"));

    const ButtonFont chosen{QStringLiteral("DejaVu Serif"), 20, 0x00FF00};
    // The first pass checks the running window and ends with a restart; the second checks what the
    // new window read back.
    for (int restart = 0; restart < 2; ++restart) {
        SCOPED_TRACE(restart ? "after a restart" : "at once");
        EXPECT_EQ(wallWindow->baseFont(), chosen);
        for (int n = 1; n <= kSlotCount; ++n) {
            const QFont font = wallWindow->slotButton(n)->font();
            EXPECT_EQ(font.family(), chosen.name) << n;
            // The base of 20 is what is kept; the button shows it scaled to the current outer
            // size.
            EXPECT_EQ(font.pointSize(), scaledFontSize(outer(), 20)) << n;
            EXPECT_FALSE(font.bold() || font.italic() || font.underline() || font.strikeOut()) << n;
            EXPECT_EQ(toStoredColor(wallWindow->slotButton(n)->palette().color(QPalette::ButtonText)), chosen.color);
        }
        EXPECT_EQ(readButtonFont(settings()), chosen);
        start();
    }
}

TEST_F(AppearanceTest, FontCommandCancelled)
{
    start();
    const QFont before = wallWindow->slotButton(2)->font();

    // The font dialog cancelled: nothing at all, no colour step.
    script.fonts = {std::nullopt};
    action(*wallWindow, "ButtonFontItem")->trigger();
    EXPECT_EQ(script.kinds(), QStringList{QStringLiteral("font")});
    EXPECT_EQ(wallWindow->baseFont(), ButtonFont{});
    EXPECT_EQ(wallWindow->slotButton(2)->font(), before);
    // nullopt means no font was stored at all, which differs from the default font being written
    // out.
    EXPECT_EQ(readButtonFont(settings()), std::nullopt);

    // The colour step cancelled: the font is taken with the colour it had.
    script.fonts = {FontChoice{QStringLiteral("DejaVu Sans"), 16}};
    script.colors = {std::nullopt};
    action(*wallWindow, "ButtonFontItem")->trigger();
    // White is the default text colour, which was in use when the colour step was cancelled.
    const ButtonFont expected{QStringLiteral("DejaVu Sans"), 16, 0xFFFFFF};
    EXPECT_EQ(wallWindow->baseFont(), expected);
    EXPECT_EQ(readButtonFont(settings()), expected);
    EXPECT_EQ(wallWindow->slotButton(2)->font().family(), expected.name);
}

// The dialog offers the base size, not the size the window shows: otherwise
// a confirmation without a change would store the scaled size as the base,
// and each one would shrink (or grow) the font by the window's factor.
TEST_F(AppearanceTest, FontDialogWorksInBaseSizes)
{
    start();
    resizeOuter({708, 578});  // shows 12 as 11
    for (int round = 0; round < 2; ++round) {
        script.fonts = {FontChoice{QStringLiteral("Arial"), 12}};
        script.colors = {std::nullopt};
        action(*wallWindow, "ButtonFontItem")->trigger();
        // The offers pile up over the rounds, so the last one belongs to this round. An offer of
        // 11 here would mean the shown size had been passed to the dialog.
        EXPECT_EQ(script.fontsOffered.back().pointSize, 12) << round;
        EXPECT_EQ(wallWindow->baseFont().size, 12);
        EXPECT_EQ(wallWindow->slotButton(1)->font().pointSize(), 11);
    }
    // A cancelled dialog leaves the base as it was: the next resize shows it.
    script.fonts = {std::nullopt};
    action(*wallWindow, "ButtonFontItem")->trigger();
    resizeOuter({1065, 818});
    // The same base of 12 is shown as 11 at 708x578 and as 18 at this size.
    EXPECT_EQ(wallWindow->slotButton(1)->font().pointSize(), 18);
}

TEST_F(AppearanceTest, ShownFontSizeFollowsTheWindow)
{
    start();
    // Each row reaches its shown size in two ways: by a resize with the base already set, and by
    // the font command with the window already at that size. Both must agree.
    for (const auto& c : test::kButtonFontSizes) {
        SCOPED_TRACE(
            QStringLiteral("%1x%2 base %3").arg(c.outer.width()).arg(c.outer.height()).arg(c.base).toStdString());
        script.fonts = {FontChoice{QStringLiteral("Arial"), c.base}};
        script.colors = {std::nullopt};
        action(*wallWindow, "ButtonFontItem")->trigger();  // at the size before
        resizeOuter(c.outer);                              // the resize scales the base
        EXPECT_EQ(wallWindow->slotButton(1)->font().pointSize(), c.shown);
        EXPECT_EQ(wallWindow->slotButton(30)->font().pointSize(), c.shown);
        script.fonts = {FontChoice{QStringLiteral("Arial"), c.base}};
        script.colors = {std::nullopt};
        action(*wallWindow, "ButtonFontItem")->trigger();  // the command scales it at this size
        EXPECT_EQ(wallWindow->slotButton(30)->font().pointSize(), c.shown);
    }
}

TEST_F(AppearanceTest, HelpAndAboutOpenTheManualOfTheLanguageInUse)
{
    start();
    wallWindow->show();
    wallWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(wallWindow.get()));  // F1 is a shortcut of the active window
    for (std::size_t k = 0; k < std::size(kIds); ++k) {
        const QString id = kIds[k];
        SCOPED_TRACE(id.toStdString());
        // The language is switched while the window runs, so the manual and the button texts have
        // to follow without a restart.
        test::languageItems(*wallWindow)[static_cast<int>(k)]->trigger();
        // Cleared for each language, so the count of four below covers this language alone.
        documents.opened.clear();

        QTest::keyClick(wallWindow.get(), Qt::Key_F1);
        action(*wallWindow, "ManualItem")->trigger();
        // Runs inside the trigger of the About command below, so both button clicks are recorded
        // before the list is compared.
        script.onExec = [&](QDialog* about) {
            EXPECT_EQ(part<QPushButton>(*about, "ReadmeButton")->text(), id + QStringLiteral(" 32"));
            EXPECT_EQ(part<QPushButton>(*about, "LicenceButton")->text(), id + QStringLiteral(" 33"));
            EXPECT_EQ(part<QLabel>(*about, "ProductName")->text(), QStringLiteral("Dravonel Software Tafelton"));
            EXPECT_EQ(part<QLabel>(*about, "Version")->text(),
                      QStringLiteral("Version ") + kProgramVersion + QLatin1Char(' ') + kReleaseStage);
            EXPECT_TRUE(part<QLabel>(*about, "Rights")->text().contains(QStringLiteral("Dravonel Software")));
            part<QPushButton>(*about, "ReadmeButton")->click();
            part<QPushButton>(*about, "LicenceButton")->click();
            return int(QDialog::Accepted);
        };
        action(*wallWindow, "AboutItem")->trigger();

        // Built through fromLocalFile(), so that it is written the same way as the recorded URLs,
        // with the scheme and any escaping.
        const QString manual =
            QUrl::fromLocalFile(program.path() + QStringLiteral("/docs/manual/manual_") + id + QStringLiteral(".html"))
                .toString();
        QStringList opened;
        for (const QUrl& url : documents.opened)
            opened << url.toString();
        EXPECT_EQ(opened, QStringList(4, manual));  // F1, the menu item, both buttons
    }
    // The recorder answered true each time, so no message about a failed opening may have appeared
    // in any language.
    EXPECT_TRUE(std::none_of(script.shown.begin(), script.shown.end(),
                             [](const ScriptedDialogs::Shown& s) { return s.kind == QStringLiteral("information"); }));
}

TEST_F(AppearanceTest, AboutBoxOpensWithTheFocusOnOkAndEnterClosesIt)
{
    start();
    wallWindow->show();
    bool closed = false;
    script.onExec = [&](QDialog* about) {
        // The script does not show the dialog by itself, but focus and key handling need it shown,
        // so it is done here.
        about->show();
        QCoreApplication::processEvents();
        // focusWidget() names the widget holding the focus inside this dialog, even if the dialog
        // is not the active window.
        EXPECT_EQ(about->focusWidget(), part<QPushButton>(*about, "OKButton"));
        QTest::keyClick(about, Qt::Key_Return);
        // Return must both close the dialog and accept it; one without the other leaves closed
        // false.
        closed = !about->isVisible() && about->result() == QDialog::Accepted;
        return about->result();
    };
    action(*wallWindow, "AboutItem")->trigger();
    // Also fails if the About box was never run, because closed is set only inside the script.
    EXPECT_TRUE(closed);
}

TEST_F(AppearanceTest, ManualTheDesktopCannotOpenIsReported)
{
    start();
    // From here openUrl() reports failure, as a desktop without a program for the file would.
    documents.answer = false;
    action(*wallWindow, "ManualItem")->trigger();
    ASSERT_EQ(script.kinds(), QStringList{QStringLiteral("information")});
    // Text 77 is followed by the plain file path on a line of its own, not by a URL, so the user
    // can find the manual by hand.
    EXPECT_EQ(script.shown[0].text,
              QStringLiteral("No viewer\n") + program.path() + QStringLiteral("/docs/manual/manual_en.html"));
}

}  // namespace
