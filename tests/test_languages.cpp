/*
 * Starts the whole window on temporary program and settings folders and checks which language it
 * loads, what it tells the user and where the lines end up. A test first writes the catalogue and
 * language files, and a stored choice if it needs one, then calls Start::run(), and after that
 * reads menus, ticks, stored settings and recorded dialogs. Later tests switch language by
 * triggering the menu's items, which follow the catalogue's order. Files left out on purpose drive
 * the fallback cases.
 */
#include "gui/base/application.h"
#include "gui/dialogs/addfavouritedialog.h"
#include "gui/dialogs/favouriteseditor.h"
#include "gui/mainwindow/wallwindow.h"
#include "models/base/version.h"
#include "models/i18n/languagetable.h"
#include "models/settings/storedsettings.h"
#include "scripteddialogs.h"
#include "testsupport.h"
#include "windowdriver.h"

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tafelton;
using namespace tafelton::test;

namespace {

// Shown as the second message, after the one that names the missing file.
const QString kMissingConfigured = QStringLiteral("Could not load configured language. Using ENGLISH instead.");

// One program start with its own folders, a plain struct so that a test can make several in turn.
// The window is declared last and so destroyed first, while its folders and the script still
// exist. It is null until run(), which ticks() therefore needs to have been called.
struct Start {
    QTemporaryDir program, config;
    ScriptedDialogs script;
    std::unique_ptr<WallWindow> wallWindow;

    // Writes to the settings folder that run() hands to the window, so it has to come before run()
    // to count as the choice of an earlier session.
    void storeChoice(const QString& id)
    {
        SettingsStore store(config.path());
        storeString(store, QStringLiteral("sprachid"), id);
    }
    QString storedChoice()
    {
        SettingsStore store(config.path());
        // The marker keeps a value that was not stored apart from one stored as an empty string.
        if (!store.openKey(kSettingsKey, false) || !store.valueExists(QStringLiteral("sprachid")))
            return QStringLiteral("<none>");
        return store.readString(QStringLiteral("sprachid"));
    }
    // Follows the order of a real start: window, program folder, dialogs, startup. The result is
    // that of runStartup(), false when the program cannot go on; the window exists in either case.
    bool run()
    {
        wallWindow = std::make_unique<WallWindow>(AudioOutputKind::Driven, config.path());
        wallWindow->setProgramFolder(program.path());
        wallWindow->createDialogs();
        return wallWindow->runStartup();
    }
    // The texts of the recorded dialogs in the order they appeared, so a comparison checks the
    // sequence of messages as well as their wording.
    QStringList texts() const
    {
        QStringList result;
        for (const auto& s : script.shown)
            result << s.text;
        return result;
    }
    // One flag for each language item, in menu order.
    std::vector<bool> ticks() const
    {
        std::vector<bool> result;
        for (QAction* item : languageItems(*wallWindow))
            result.push_back(item->isChecked());
        return result;
    }
};

}  // namespace

// Each block makes a fresh Start, so no file, setting or message carries over to the next case.
TEST(LanguageStart, ExitsAndFallbacks)
{
    const QString en = QStringLiteral("en"), de = QStringLiteral("de");
    {  // no catalogue
        Start s;
        EXPECT_FALSE(s.run());
        EXPECT_EQ(s.texts(), QStringList{QStringLiteral("Could not find lang.ini, please re-install")});
    }
    {  // empty catalogue
        Start s;
        // Here lang.ini exists but lists nothing, which has a message of its own, different from
        // that for a missing catalogue.
        writeCatalogue(s.program.path(), {});
        EXPECT_FALSE(s.run());
        EXPECT_EQ(s.texts(), QStringList{QStringLiteral("Could not find any language file, please re-install")});
    }
    {  // configured language missing, English there
        Start s;
        writeCatalogue(s.program.path(), {{QStringLiteral("English"), en}, {QStringLiteral("Deutsch"), de}});
        writeLanguage(s.program.path(), en, {{2, QStringLiteral("&New")}});
        s.storeChoice(de);
        EXPECT_TRUE(s.run());
        EXPECT_EQ(s.texts(),
                  (QStringList{QStringLiteral("Could not find language file: de.lang"), kMissingConfigured}));
        EXPECT_EQ(action(*s.wallWindow, "NewCartItem")->text(), QStringLiteral("&New"));
        EXPECT_EQ(s.wallWindow->languages().currentLanguage(), en);
        EXPECT_EQ(s.storedChoice(), de);  // tried again at the next start
        // The tick follows the language loaded, English, and not the stored "de".
        EXPECT_EQ(s.ticks(), (std::vector<bool>{true, false}));
    }
    {  // neither the configured language nor English
        Start s;
        writeCatalogue(s.program.path(), {{QStringLiteral("Deutsch"), de}});
        // The catalogue lists only "de", yet fr.lang is looked for: a stored id is tried as a file
        // without having to be listed. English is tried next, and with en.lang missing as well the
        // start fails after three messages.
        s.storeChoice(QStringLiteral("fr"));
        EXPECT_FALSE(s.run());
        EXPECT_EQ(s.texts(),
                  (QStringList{QStringLiteral("Could not find language file: fr.lang"),
                               QStringLiteral("Could not find language file: en.lang"),
                               QStringLiteral("Cannot start without default language file (en.lang), closing "
                                              "program. Try re-installing this application or language file")}));
    }
    {  // an id that differs only in case loads, but ticks nothing
        Start s;
        writeCatalogue(s.program.path(), {{QStringLiteral("Deutsch"), de}});
        writeLanguage(s.program.path(), QStringLiteral("DE"));
        s.storeChoice(QStringLiteral("DE"));
        EXPECT_TRUE(s.run());
        EXPECT_TRUE(s.script.shown.empty());
        EXPECT_EQ(s.ticks(), std::vector<bool>{false});
    }
}

TEST(LanguageStart, FirstStartStoresTheDetectedIdBeforeLoadingIt)
{
    const QByteArray saved = qgetenv("LC_ALL");
    // LC_ALL outranks the other locale variables, so "de" is detected whatever the machine is set
    // to.
    qputenv("LC_ALL", "de_DE.UTF-8");
    Start s;
    writeCatalogue(
        s.program.path(),
        {{QStringLiteral("English"), QStringLiteral("en")}, {QStringLiteral("Deutsch"), QStringLiteral("de")}});
    writeLanguage(s.program.path(), QStringLiteral("en"));
    // The check is not fatal, so the environment is put back even when the start fails. It must
    // stay changed until run() returns, since detection happens in there.
    EXPECT_TRUE(s.run());  // de.lang is missing: stored all the same
    qputenv("LC_ALL", saved);
    EXPECT_EQ(s.storedChoice(), QStringLiteral("de"));
    EXPECT_EQ(s.texts(), (QStringList{QStringLiteral("Could not find language file: de.lang"), kMissingConfigured}));
}

TEST(LanguageLinesReachTheirComponents, EveryLine)
{
    Start s;
    std::map<int, QString> lines;
    for (int n = 1; n <= 57; ++n)
        lines[n] = QStringLiteral("L %1").arg(n);
    writeEnglishOnly(s.program.path(), lines);
    ASSERT_TRUE(s.run());
    WallWindow& f = *s.wallWindow;
    const auto L = [](int n) { return QStringLiteral("L %1").arg(n); };
    const auto menu = [&](const char* name) { return part<QMenu>(f, name)->title(); };
    const auto item = [&](const char* name) { return action(f, name)->text(); };
    // The dialogs can be found without having been opened, because run() creates them before the
    // startup puts the texts in.
    auto* about = part<QDialog>(f, "AboutBox");
    auto* rename = part<QDialog>(f, "RenameDialog");
    auto* addFavourite = part<AddFavouriteDialog>(f, "AddFavouriteDialog");
    auto* editor = part<FavouritesEditor>(f, "FavouritesEditor");
    auto* colours = part<QDialog>(f, "ButtonColourChooser");
    const auto button = [](QDialog* d, const char* name) { return part<QPushButton>(*d, name)->text(); };
    const auto label = [](QDialog* d, const char* name) { return part<QLabel>(*d, name)->text(); };
    auto* grid = part<QTableWidget>(*editor, "FavouritesGrid");
    const std::vector<std::pair<QString, int>> shown = {
        {menu("FileMenu"), 1},
        {item("NewCartItem"), 2},
        {item("OpenItem"), 3},
        {item("SaveItem"), 4},
        {item("SaveAsItem"), 5},
        {item("QuitItem"), 6},
        {menu("FavouritesMenu"), 7},
        {item("AddFavouriteItem"), 8},
        {item("EditFavouritesItem"), 9},
        {menu("OptionsMenu"), 10},
        {item("AutostopItem"), 11},
        {menu("LanguagesMenu"), 12},
        {menu("HelpMenu"), 14},
        {item("ManualItem"), 15},
        {item("AboutItem"), 16},
        {f.windowTitle(), 25},
        {button(about, "OKButton"), 30},
        {button(rename, "OKButton"), 30},
        {button(addFavourite, "OKButton"), 30},
        {button(editor, "OKButton"), 30},
        {button(colours, "OKButton"), 30},
        {button(rename, "CancelButton"), 31},
        {button(addFavourite, "CancelButton"), 31},
        {button(editor, "CancelButton"), 31},
        {button(colours, "CancelButton"), 31},
        {button(about, "ReadmeButton"), 32},
        {button(about, "LicenceButton"), 33},
        {about->windowTitle(), 34},
        {label(about, "Comments"), 35},
        {rename->windowTitle(), 36},
        {label(rename, "OldNameLabel"), 37},
        {label(rename, "NewNameLabel"), 38},
        {addFavourite->windowTitle(), 39},
        {button(addFavourite, "BrowseButton"), 40},
        {label(addFavourite, "NameLabel"), 41},
        {grid->horizontalHeaderItem(1)->text(), 41},
        {grid->horizontalHeaderItem(0)->text(), 1},
        {item("ClearItem"), 42},
        {item("AssignItem"), 43},
        {item("ResetColourItem"), 44},
        {item("RenameItem"), 45},
        {item("LoopItem"), 46},
        {editor->windowTitle(), 47},
        {button(editor, "RepointButton"), 48},
        {item("ButtonFontItem"), 49},
        {item("ButtonColoursItem"), 51},
        {colours->windowTitle(), 51},
        {item("StayOnTopItem"), 57},
        {addFavourite->openDialogTitle(), 28},
        {addFavourite->openDialogFilter(), 26},
        {editor->openDialogTitle(), 28},
        {editor->openDialogFilter(), 26},
    };
    for (const auto& [text, line] : shown) {
        const QString expected = line == 25 ? L(25) + kTitleSuffix : L(line);
        EXPECT_EQ(text, expected) << "line " << line;
    }
    // Read at the moment of use: the audio dialog takes lines 29 and 23.
    s.script.files = {QString()};
    // Slot 1 has no file yet, so pressing it asks for one. The script answers with an empty name,
    // and the request it recorded holds the title and filter used.
    f.pressSlot(1);
    EXPECT_EQ(s.script.shown.back().request.title, L(29));
    EXPECT_EQ(s.script.shown.back().request.filter, L(23));
}

TEST(LanguageSwitch, ShorterFileKeepsUpperLinesAndAFailedSwitchChangesNothing)
{
    Start s;
    const QString en = QStringLiteral("en"), de = QStringLiteral("de"), fr = QStringLiteral("fr");
    writeCatalogue(
        s.program.path(),
        {{QStringLiteral("English"), en}, {QStringLiteral("Deutsch"), de}, {QStringLiteral("Fran&çais"), fr}});
    writeLanguage(s.program.path(), en);
    writeLanguage(s.program.path(), de, {}, 40);
    ASSERT_TRUE(s.run());
    const QList<QAction*> items = languageItems(*s.wallWindow);
    // A single "&" in an action's text would mark an accelerator and vanish from the menu, so the
    // name's own "&" has to be doubled.
    EXPECT_EQ(items[2]->text(), QStringLiteral("Fran&&çais"));  // shown literally
    // A choice of one: the menu shows its items as radio items.
    for (QAction* item : items) {
        // Fatal, as the next line uses the group.
        ASSERT_NE(item->actionGroup(), nullptr);
        EXPECT_EQ(item->actionGroup()->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
    }

    items[1]->trigger();
    EXPECT_EQ(s.wallWindow->languages().currentLanguage(), de);
    EXPECT_EQ(s.storedChoice(), de);
    EXPECT_EQ(part<QMenu>(*s.wallWindow, "FileMenu")->title(), QStringLiteral("de 1"));
    EXPECT_EQ(action(*s.wallWindow, "StayOnTopItem")->text(), QStringLiteral("en 57"));  // beyond the shorter file
    EXPECT_EQ(s.ticks(), (std::vector<bool>{false, true, false}));

    // The click itself moves the tick to French before loading is tried, so a failure has to move
    // it back to German. Unlike a first start, which stores the detected id before loading, a
    // switch must leave the stored choice alone when the file is missing.
    items[2]->trigger();  // fr.lang is missing
    EXPECT_EQ(s.texts().last(), QStringLiteral("Could not find language file: fr.lang"));
    EXPECT_EQ(s.wallWindow->languages().currentLanguage(), de);
    EXPECT_EQ(s.storedChoice(), de);
    EXPECT_EQ(part<QMenu>(*s.wallWindow, "FileMenu")->title(), QStringLiteral("de 1"));
    EXPECT_EQ(s.ticks(), (std::vector<bool>{false, true, false}));
}

// A failed switch takes the mark off the item just clicked also when no item
// carried it before.
TEST(LanguageSwitch, FailedSwitchWithoutATickLeavesNoneTicked)
{
    Start s;
    writeCatalogue(
        s.program.path(),
        {{QStringLiteral("Deutsch"), QStringLiteral("de")}, {QStringLiteral("Français"), QStringLiteral("fr")}});
    // No choice is stored, so the id comes from the environment. Whether that gives "de", "fr" or
    // "en", the only file present is en.lang, and the start ends in English.
    writeLanguage(s.program.path(), QStringLiteral("en"));
    ASSERT_TRUE(s.run());  // the fallback to English, which the catalogue does not list
    EXPECT_EQ(s.ticks(), (std::vector<bool>{false, false}));
    languageItems(*s.wallWindow)[1]->trigger();
    EXPECT_EQ(s.texts().last(), QStringLiteral("Could not find language file: fr.lang"));
    EXPECT_EQ(s.ticks(), (std::vector<bool>{false, false}));
}

// The toolkit's own texts (standard buttons, file dialogs) speak the chosen
// language from the start and after every switch; a language the toolkit has
// no texts for falls back to its English without a word.
TEST(LanguageSwitch, ToolkitTextsFollowTheLanguage)
{
    // Looks the text up anew at each call, through the translators installed at that moment.
    // Without a translation Qt returns the source text, so "Cancel" stands for English and for no
    // translation alike.
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    Start s;
    const QString en = QStringLiteral("en"), de = QStringLiteral("de"), xx = QStringLiteral("xx");
    writeCatalogue(s.program.path(),
                   {{QStringLiteral("English"), en}, {QStringLiteral("Deutsch"), de}, {QStringLiteral("Other"), xx}});
    // The files of all three languages exist, so no message about a missing file can appear, and
    // the empty script further down shows that the toolkit's fallback for "xx" is silent.
    for (const QString& id : {en, de, xx})
        writeLanguage(s.program.path(), id);
    s.storeChoice(de);
    ASSERT_TRUE(s.run());
    // Nothing has been clicked yet: this is the translation installed by the start itself.
    EXPECT_EQ(cancel(), QStringLiteral("Abbrechen"));

    const QList<QAction*> items = languageItems(*s.wallWindow);
    items[0]->trigger();
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
    items[1]->trigger();
    EXPECT_EQ(cancel(), QStringLiteral("Abbrechen"));
    items[2]->trigger();
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
    EXPECT_TRUE(s.script.shown.empty());

    // Back to German first: after "xx" the text is already "Cancel", and destroying the window
    // would prove nothing.
    items[1]->trigger();
    s.wallWindow.reset();  // the window's end takes its translation along
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
}

TEST(LanguageSwitch, LoadedCartKeepsItsNameInTheCaption)
{
    Start s;
    writeCatalogue(s.program.path(), {{QStringLiteral("English"), QStringLiteral("en")}});
    writeLanguage(s.program.path(), QStringLiteral("en"));
    ASSERT_TRUE(s.run());
    const QString cart = s.program.filePath(QStringLiteral("show.cart"));
    // Creates an empty file, closed again at the end of the statement; an empty cart is enough to
    // give the window a name.
    QFile(cart).open(QIODevice::WriteOnly);
    s.script.files = {cart};
    action(*s.wallWindow, "OpenItem")->trigger();
    languageItems(*s.wallWindow)[0]->trigger();
    EXPECT_EQ(s.wallWindow->windowTitle(), QStringLiteral("show.cart") + kTitleSuffix);
    action(*s.wallWindow, "NewCartButton")->trigger();
    languageItems(*s.wallWindow)[0]->trigger();
    EXPECT_EQ(s.wallWindow->windowTitle(), QStringLiteral("en 25") + kTitleSuffix);
}

// Every row of the language table reaches a text property of one component:
// a renamed widget or a mistyped row would otherwise go unseen, as rows of
// dialogs not created yet are passed over.
TEST(LanguageTable, EveryRowFindsItsOneComponent)
{
    Start s;
    writeEnglishOnly(s.program.path());
    // The dialogs have to exist before the table is walked, or their rows would find no target.
    ASSERT_TRUE(s.run());
    for (const LanguageRow& row : languageTable()) {
        // The component may be null, and a std::string must not be built from a null pointer.
        SCOPED_TRACE(std::string(row.window) + " " + (row.component ? row.component : "") + " " + row.property);
        const LanguageTarget target = findLanguageTarget(s.wallWindow.get(), row);
        // Fatal, because the property checks below mean nothing without an object.
        ASSERT_NE(target.object, nullptr);
        EXPECT_TRUE(target.property.isWritable());
        // The lines are QStrings; a property of another type would mean that the row names the
        // wrong one.
        EXPECT_EQ(target.property.metaType(), QMetaType::fromType<QString>());
        // A row without a component addresses the window itself, so there is no child to count.
        if (row.component) {
            // The main window is compared by name first, as it is not among its own children.
            QObject* window = s.wallWindow->objectName() == QLatin1String(row.window)
                ? s.wallWindow.get()
                : part<QObject>(*s.wallWindow, row.window);
            // The search goes through all levels below the window. With two objects of one name,
            // which of them got the text would depend on the search order.
            EXPECT_EQ(window->findChildren<QObject*>(QString::fromLatin1(row.component)).size(), 1);
        }
    }
}
