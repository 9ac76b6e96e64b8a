// The as-run log through the window: plays fired by a click and a key show
// up in Options › As-run log…, the filter and the totals follow, Export CSV
// writes what is shown, and a play still on air at quit ends as closed.

#include "gui/dialogs/asrunlogwindow.h"
#include "gui/mainwindow/wallwindow.h"
#include "models/asrun/asrundatabase.h"
#include "scripteddialogs.h"
#include "testsupport.h"
#include "windowdriver.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tafelton;
using tafelton::test::action;
using tafelton::test::fixturePath;
using tafelton::test::part;
using tafelton::test::ScriptedDialogs;

TEST(AsRunWindow, ShowsFiltersTotalsAndExportsThePlaysOfTheWall)
{
    ScriptedDialogs script;
    QTemporaryDir config;
    QTemporaryDir program;
    QTemporaryDir data;
    // A log of its own: other window tests play into the shared folder.
    const QByteArray sharedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    tafelton::test::writeEnglishOnly(program.path(),
                                     {{50, QStringLiteral("1234567890qwertyuiopasdfghjkl;")},
                                      {154, QStringLiteral("Start|Slot|Title|Length|Played|Ending|Fired by|File|Cart")},
                                      {155, QStringLiteral("Title|Plays|Time played")},
                                      {156, QStringLiteral("ran out|stopped|faded|Stop all|lost|closed|cart|ended")},
                                      {157, QStringLiteral("click|key|MIDI|OSC|web")},
                                      {168, QStringLiteral("playing")}});
    auto wallWindow = std::make_unique<WallWindow>(AudioOutputKind::Driven, config.path());
    wallWindow->setProgramFolder(program.path());
    wallWindow->createDialogs();
    ASSERT_TRUE(wallWindow->runStartup());
    const QString clip = QString::fromStdString(fixturePath("tone_44k.wav"));
    ASSERT_TRUE(wallWindow->wall().assignFile(1, clip));
    ASSERT_TRUE(wallWindow->wall().assignFile(2, clip));
    wallWindow->wall().renameSlot(2, QStringLiteral("Station ID"));
    wallWindow->pressSlot(1);
    wallWindow->pressSlot(1);
    wallWindow->pressKey(U'2');
    wallWindow->pressKey(U'2');
    wallWindow->pressSlot(1);
    wallWindow->pressSlot(1);

    ASSERT_TRUE(wallWindow->asRunLog().waitUntilWritten(5000));
    action(*wallWindow, "AsRunLogItem")->trigger();
    AsRunLogWindow* window = wallWindow->asRunLogWindow();
    ASSERT_TRUE(window->isVisible());
    auto* plays = part<QTableWidget>(*window, "Plays");
    ASSERT_EQ(plays->rowCount(), 3);
    EXPECT_EQ(plays->item(0, 2)->text(), QStringLiteral("tone_44k"));  // newest first
    EXPECT_EQ(plays->item(1, 2)->text(), QStringLiteral("Station ID"));
    EXPECT_EQ(plays->item(1, 5)->text(), QStringLiteral("stopped"));
    EXPECT_EQ(plays->item(1, 6)->text(), QStringLiteral("key"));
    EXPECT_EQ(plays->item(2, 6)->text(), QStringLiteral("click"));
    auto* totals = part<QTableWidget>(*window, "Totals");
    ASSERT_EQ(totals->rowCount(), 2);

    part<QLineEdit>(*window, "Filter")->setText(QStringLiteral("station"));
    ASSERT_EQ(plays->rowCount(), 1);
    ASSERT_EQ(totals->rowCount(), 1);
    EXPECT_EQ(totals->item(0, 1)->text(), QStringLiteral("1"));

    const QString csv = data.filePath(QStringLiteral("station.csv"));
    script.files.push_back(csv);
    part<QPushButton>(*window, "ExportButton")->click();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> records = file.readAll().split('\n');
    ASSERT_EQ(records.size(), 3);  // header, the play, and nothing after the last CRLF
    EXPECT_TRUE(records[1].contains(",2,Station ID,")) << records[1].toStdString();
    EXPECT_TRUE(records[1].endsWith(",stopped,key\r")) << records[1].toStdString();
    file.close();

    // On air at quit: the play ends as the program closes.
    wallWindow->pressSlot(2);
    script.confirmations.push_back(true);  // the unsaved cart may go
    const QString path = wallWindow->asRunLog().path();
    wallWindow->close();
    wallWindow.reset();
    const std::vector<PlayRow> rows =
        AsRunDatabase::open(path, AsRunDatabase::Access::Read)->plays(0, std::numeric_limits<std::int64_t>::max());
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_TRUE(rows[0].ended);
    EXPECT_EQ(rows[0].ending, PlayEnding::ProgramQuit);
    for (const ScriptedDialogs::Shown& shown : script.shown)
        EXPECT_FALSE(shown.text.contains(QStringLiteral("tafelton.db"))) << shown.text.toStdString();
    qputenv("XDG_DATA_HOME", sharedData);
}
