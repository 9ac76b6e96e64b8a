// A start that meets damaged settings or files: each failure is reported and
// ends only its own step, and the window never comes up without its texts.

#include "gui/base/application.h"
#include "gui/mainwindow/wallwindow.h"
#include "models/settings/storedsettings.h"
#include "scripteddialogs.h"
#include "testsupport.h"
#include "windowdriver.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <memory>

using namespace tafelton;
using namespace tafelton::test;

namespace {

struct Start {
    QTemporaryDir program, config, data;
    ScriptedDialogs script;
    std::unique_ptr<WallWindow> wallWindow;

    SettingsStore store{config.path()};

    // Writes values as another program (or a hand edit) left them.
    void write(const std::function<void(SettingsStore&)>& values)
    {
        ASSERT_TRUE(store.openKey(kSettingsKey, true));
        values(store);
        store.closeKey();
    }
    bool run(const QStringList& arguments = {})
    {
        wallWindow = std::make_unique<WallWindow>(AudioOutputKind::Driven, config.path());
        wallWindow->setProgramFolder(program.path());
        wallWindow->favourites().setFavouritesFolder(data.path());
        wallWindow->createDialogs();
        bool shown = false;
        // As the program starts: anything that escapes reaches the
        // application-wide handler.
        EXPECT_TRUE(runGuarded([&] { shown = wallWindow->runStartup(arguments); }));
        return shown;
    }
    QStringList errors() const
    {
        QStringList result;
        for (const auto& s : script.shown)
            if (s.kind == QStringLiteral("error"))
                result << s.text;
        return result;
    }
};

// A UDP port nobody listens on at the moment.
int freeUdpPort()
{
    QUdpSocket probe;
    if (!probe.bind(QHostAddress::LocalHost, 0))
        return 0;
    return probe.localPort();
}

}  // namespace

TEST(StartUpErrors, EachEndsOnlyItsOwnStepAndRemoteControlStillStarts)
{
    Start s;
    writeEnglishOnly(s.program.path(), {{2, QStringLiteral("&New")}});
    const int port = freeUdpPort();
    ASSERT_GT(port, 0);
    s.write([&](SettingsStore& store) {
        store.writeInteger(QStringLiteral("sprachid"), 7);  // a number where an id belongs
        for (int n = 1; n <= 4; ++n)
            store.writeInteger(QStringLiteral("btncolor%1").arg(n), 0x102030);
        store.writeString(QStringLiteral("btncolor2"), QStringLiteral("teal"));
        store.writeString(QStringLiteral("alwaysontop"), QStringLiteral("yes"));
        store.writeInteger(QStringLiteral("autostop"), 1);
        store.writeInteger(QStringLiteral("btnfontname"), 3);
        store.writeInteger(QStringLiteral("btnfontsize"), 14);
        store.writeInteger(QStringLiteral("btnfontcolor"), 0);
        store.writeInteger(QStringLiteral("oscenabled"), 1);
        store.writeInteger(QStringLiteral("oscport"), port);
    });
    QDir().mkpath(s.data.filePath(QStringLiteral("fav.sav")));  // a folder: cannot be read as the file
    const QString cart = s.program.filePath(QStringLiteral("show.cart"));
    writeBytes(cart, "7\r\nSeven\r\n/a/seven.mp3\r\n61000\r\n0\r\n");

    ASSERT_TRUE(s.run({cart}));

    const QStringList errors = s.errors();
    for (const char* named : {"sprachid", "btncolor2", "alwaysontop", "btnfontname", "fav.sav"}) {
        EXPECT_EQ(errors.filter(QString::fromLatin1(named)).size(), 1) << named << "\n"
                                                                       << errors.join('\n').toStdString();
    }
    // The steps after each failure ran all the same.
    EXPECT_EQ(action(*s.wallWindow, "NewCartItem")->text(), QStringLiteral("&New"));
    EXPECT_TRUE(s.wallWindow->switches().autostop());
    EXPECT_TRUE(s.wallWindow->wall().items()[7].isAssigned());
    EXPECT_EQ(s.wallWindow->document().currentCartFile(), cart);
    EXPECT_TRUE(s.wallWindow->live().oscListening());
    EXPECT_EQ(s.wallWindow->live().oscPort(), port);
}

TEST(StartUpErrors, NoWindowWithEmptyTexts)
{
    const QString en = QStringLiteral("en"), de = QStringLiteral("de");
    const struct {
        const char* what;
        std::function<void(SettingsStore&)> stored;
        QString expectedNew;   // line 2, the File menu's New
        QString expectedQuit;  // line 6, which the German file leaves empty
        bool reported;
    } cases[] = {
        {"a number for the language", [](SettingsStore& st) { st.writeInteger(QStringLiteral("sprachid"), 1); },
         QStringLiteral("&New"), QStringLiteral("&Quit"), true},
        {"German, shorter and with an empty line",
         [&](SettingsStore& st) { st.writeString(QStringLiteral("sprachid"), de); }, QStringLiteral("&Neu"),
         QStringLiteral("&Quit"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray saved = qgetenv("LC_ALL");
        qputenv("LC_ALL", "C");
        Start s;
        writeCatalogue(s.program.path(), {{QStringLiteral("English"), en}, {QStringLiteral("Deutsch"), de}});
        writeLanguage(s.program.path(), en,
                      {{2, QStringLiteral("&New")}, {6, QStringLiteral("&Quit")}, {50, QStringLiteral("abc")}}, 100);
        writeLanguage(s.program.path(), de, {{2, QStringLiteral("&Neu")}, {6, QString()}}, 40);
        s.write(c.stored);
        const bool started = s.run();
        qputenv("LC_ALL", saved);
        ASSERT_TRUE(started);

        EXPECT_EQ(s.errors().size(), c.reported ? 1 : 0) << s.errors().join('\n').toStdString();
        EXPECT_EQ(action(*s.wallWindow, "NewCartItem")->text(), c.expectedNew);
        EXPECT_EQ(action(*s.wallWindow, "QuitItem")->text(), c.expectedQuit);
        // The key map comes from English where the language has none.
        EXPECT_EQ(s.wallWindow->languageLines()[LanguageLine::SlotKeys], QStringLiteral("abc"));
        for (int n = 1; n <= 57; ++n)
            EXPECT_FALSE(s.wallWindow->languageLines().at(n).isEmpty()) << "line " << n;
        if (c.reported) {  // the damaged value is left for the user to see; nothing is lost
            ASSERT_TRUE(s.store.openKey(kSettingsKey, false));
            EXPECT_EQ(s.store.readInteger(QStringLiteral("sprachid")), 1);
            s.store.closeKey();
        }
    }
}
