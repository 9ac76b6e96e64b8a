#include "app/application.h"
#include "favourites/favoritenedit.h"
#include "favourites/newcartform.h"
#include "mainwindow/mainform.h"
#include "mainwindow/renameform.h"
#include "scripteddialogs.h"
#include "settings/aboutbox.h"
#include "settings/buttoncolorchooser.h"
#include "testsupport.h"

#include <QAction>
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

const QString kMissingConfigured = QStringLiteral("Could not load configured language. Using ENGLISH instead.");

struct Start {
    QTemporaryDir program, config;
    ScriptedDialogs script;
    std::unique_ptr<TMainForm> form;

    void storeChoice(const QString& id)
    {
        SettingsStore store(config.path());
        storeString(store, QStringLiteral("sprachid"), id);
    }
    QString storedChoice()
    {
        SettingsStore store(config.path());
        if (!store.OpenKey(kSettingsKey, false) || !store.ValueExists(QStringLiteral("sprachid")))
            return QStringLiteral("<none>");
        return store.ReadString(QStringLiteral("sprachid"));
    }
    bool run()
    {
        form = std::make_unique<TMainForm>(AudioOutputKind::Driven, config.path());
        form->setProgramFolder(program.path());
        form->createDialogs();
        return form->FormShow();
    }
    QStringList texts() const
    {
        QStringList result;
        for (const auto& s : script.shown)
            result << s.text;
        return result;
    }
    std::vector<bool> ticks() const
    {
        std::vector<bool> result;
        for (QAction* item : form->LanguageItems)
            result.push_back(item->isChecked());
        return result;
    }
};

}  // namespace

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
        EXPECT_EQ(s.texts(), (QStringList{QStringLiteral("Could not find language file: de.lang"), kMissingConfigured}));
        EXPECT_EQ(s.form->MenuNeueBelegung->text(), QStringLiteral("&New"));
        EXPECT_EQ(s.form->CurrentLanguage, en);
        EXPECT_EQ(s.storedChoice(), de);  // tried again at the next start
        EXPECT_EQ(s.ticks(), (std::vector<bool>{true, false}));
    }
    {  // neither the configured language nor English
        Start s;
        writeCatalogue(s.program.path(), {{QStringLiteral("Deutsch"), de}});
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
    qputenv("LC_ALL", "de_DE.UTF-8");
    Start s;
    writeCatalogue(s.program.path(), {{QStringLiteral("English"), QStringLiteral("en")},
                                      {QStringLiteral("Deutsch"), QStringLiteral("de")}});
    writeLanguage(s.program.path(), QStringLiteral("en"));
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
    TMainForm& f = *s.form;
    const auto L = [](int n) { return QStringLiteral("L %1").arg(n); };
    const std::vector<std::pair<QString, int>> shown = {
        {f.MenuDatei->title(), 1},
        {f.MenuNeueBelegung->text(), 2},
        {f.MenuOpen->text(), 3},
        {f.MenuSave->text(), 4},
        {f.MenuSaveAs->text(), 5},
        {f.MenuQuit->text(), 6},
        {f.MenuFavoriten->title(), 7},
        {f.MenuBelegungAdd->text(), 8},
        {f.MenuBelegungEdit->text(), 9},
        {f.MenuOptionen->title(), 10},
        {f.MenuAutostop->text(), 11},
        {f.Sprache1->title(), 12},
        {f.MenuQuestMark->title(), 14},
        {f.MenuHilfe->text(), 15},
        {f.MenuAbout->text(), 16},
        {f.windowTitle(), 25},
        {f.AboutBox->OKButton->text(), 30},
        {f.RenameForm->Button1->text(), 30},
        {f.newcartform->Button2->text(), 30},
        {f.FavoritenEdit->Button5->text(), 30},
        {f.buttoncolorchooser->OKBtn->text(), 30},
        {f.RenameForm->Button2->text(), 31},
        {f.newcartform->Button3->text(), 31},
        {f.FavoritenEdit->Button6->text(), 31},
        {f.buttoncolorchooser->CancelBtn->text(), 31},
        {f.AboutBox->Button1->text(), 32},
        {f.AboutBox->Button2->text(), 33},
        {f.AboutBox->windowTitle(), 34},
        {f.AboutBox->Comments->text(), 35},
        {f.RenameForm->windowTitle(), 36},
        {f.RenameForm->Label1->text(), 37},
        {f.RenameForm->Label2->text(), 38},
        {f.newcartform->windowTitle(), 39},
        {f.newcartform->BtnSearch->text(), 40},
        {f.newcartform->Label2->text(), 41},
        {f.FavoritenEdit->StringGrid1->horizontalHeaderItem(1)->text(), 41},
        {f.FavoritenEdit->StringGrid1->horizontalHeaderItem(0)->text(), 1},
        {f.Delete1->text(), 42},
        {f.Belegen1->text(), 43},
        {f.Farbezurcksetzen1->text(), 44},
        {f.Umbenennen1->text(), 45},
        {f.Loop1->text(), 46},
        {f.FavoritenEdit->windowTitle(), 47},
        {f.FavoritenEdit->Button1->text(), 48},
        {f.ButtonZeichensatz1->text(), 49},
        {f.ButtonFarbe1->text(), 51},
        {f.buttoncolorchooser->windowTitle(), 51},
        {f.MenuVordergrund->text(), 57},
        {f.newcartform->openDialogTitle, 28},
        {f.newcartform->openDialogFilter, 26},
        {f.FavoritenEdit->openDialogTitle, 28},
        {f.FavoritenEdit->openDialogFilter, 26},
    };
    for (const auto& [text, line] : shown) {
        const QString expected = line == 25 ? L(25) + f.TitleSuffix : L(line);
        EXPECT_EQ(text, expected) << "line " << line;
    }
    // Read at the moment of use: the audio dialog takes lines 29 and 23.
    s.script.files = {QString()};
    f.OnButton(1);
    EXPECT_EQ(s.script.shown.back().request.title, L(29));
    EXPECT_EQ(s.script.shown.back().request.filter, L(23));
}

TEST(LanguageSwitch, ShorterFileKeepsUpperLinesAndAFailedSwitchChangesNothing)
{
    Start s;
    const QString en = QStringLiteral("en"), de = QStringLiteral("de"), fr = QStringLiteral("fr");
    writeCatalogue(s.program.path(), {{QStringLiteral("English"), en}, {QStringLiteral("Deutsch"), de},
                                      {QStringLiteral("Fran&çais"), fr}});
    writeLanguage(s.program.path(), en);
    writeLanguage(s.program.path(), de, {}, 40);
    ASSERT_TRUE(s.run());
    EXPECT_EQ(s.form->LanguageItems[2]->text(), QStringLiteral("Fran&&çais"));  // shown literally

    s.form->LanguageItems[1]->trigger();
    EXPECT_EQ(s.form->CurrentLanguage, de);
    EXPECT_EQ(s.storedChoice(), de);
    EXPECT_EQ(s.form->MenuDatei->title(), QStringLiteral("de 1"));
    EXPECT_EQ(s.form->MenuVordergrund->text(), QStringLiteral("en 57"));  // beyond the shorter file
    EXPECT_EQ(s.ticks(), (std::vector<bool>{false, true, false}));

    s.form->LanguageItems[2]->trigger();  // fr.lang is missing
    EXPECT_EQ(s.texts().last(), QStringLiteral("Could not find language file: fr.lang"));
    EXPECT_EQ(s.form->CurrentLanguage, de);
    EXPECT_EQ(s.storedChoice(), de);
    EXPECT_EQ(s.form->MenuDatei->title(), QStringLiteral("de 1"));
    EXPECT_EQ(s.ticks(), (std::vector<bool>{false, true, false}));
}

TEST(LanguageSwitch, LoadedCartKeepsItsNameInTheCaption)
{
    Start s;
    writeCatalogue(s.program.path(), {{QStringLiteral("English"), QStringLiteral("en")}});
    writeLanguage(s.program.path(), QStringLiteral("en"));
    ASSERT_TRUE(s.run());
    const QString cart = s.program.filePath(QStringLiteral("show.cart"));
    QFile(cart).open(QIODevice::WriteOnly);
    s.script.files = {cart};
    s.form->LblLoadClick();
    s.form->LanguageItems[0]->trigger();
    EXPECT_EQ(s.form->windowTitle(), QStringLiteral("show.cart") + s.form->TitleSuffix);
    s.form->ToolButton1Click();
    s.form->LanguageItems[0]->trigger();
    EXPECT_EQ(s.form->windowTitle(), QStringLiteral("en 25") + s.form->TitleSuffix);
}
