// Files dragged from a file manager onto the window: audio onto slots, a
// cart anywhere, and every drop that cannot be done told as such.

#include "gui/mainwindow/wallwindow.h"
#include "gui/widgets/slotbutton.h"
#include "scripteddialogs.h"
#include "testsupport.h"
#include "windowdriver.h"

#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tafelton;
using tafelton::test::dragAlong;
using tafelton::test::dragOver;
using tafelton::test::dropAt;
using tafelton::test::dropOnSlot;
using tafelton::test::fixturePath;
using tafelton::test::saveOffered;
using tafelton::test::ScriptedDialogs;
using tafelton::test::slotCentre;
using Mark = SlotButton::DropMark;

namespace {

const std::map<int, QString> kLines = {{21, QStringLiteral("Discard changes?")}, {25, QStringLiteral("Untitled")},
                                       {72, QStringLiteral("Slot plays")},       {73, QStringLiteral("Not audio:")},
                                       {74, QStringLiteral("No empty slot:")},   {75, QStringLiteral("Wrong drop")}};

QString fixture(const char* name)
{
    return QString::fromStdString(fixturePath(name));
}

class DropTest : public ::testing::Test {
protected:
    ScriptedDialogs script;
    QTemporaryDir config;
    QTemporaryDir program;
    QTemporaryDir dir;
    WallWindow wallWindow{AudioOutputKind::Driven, config.path()};
    const QString wav = fixture("tone_44k.wav");
    const QString flac = fixture("tone.flac");
    const QString ogg = fixture("tone.ogg");
    const QString text = fixture("not_audio.txt");

    void SetUp() override
    {
        tafelton::test::writeCatalogue(program.path(), {{QStringLiteral("English"), QStringLiteral("en")}});
        tafelton::test::writeLanguage(program.path(), QStringLiteral("en"), kLines, 100);
        wallWindow.setProgramFolder(program.path());
        wallWindow.createDialogs();
        ASSERT_TRUE(wallWindow.runStartup());
        wallWindow.show();
    }

    // A place on the window that is no slot: the empty end of the tool strip.
    QPoint toolStrip()
    {
        return {wallWindow.width() - 5, wallWindow.slotButton(1)->mapTo(&wallWindow, QPoint(0, 0)).y() - 10};
    }
    std::string path(int slot) { return wallWindow.wall().items()[slot].filePath.toStdString(); }
    bool assigned(int slot) { return wallWindow.wall().items()[slot].isAssigned(); }
    // The slots carrying a mark, as the user sees them while dragging:
    // "5 lands, 7 lands", "2 refuses".
    std::string marks() const
    {
        QStringList marked;
        for (int n = 1; n <= kSlotCount; ++n) {
            const Mark mark = wallWindow.slotButton(n)->dropMark();
            if (mark != Mark::None)
                marked << QString::number(n)
                        + (mark == Mark::Lands ? QStringLiteral(" lands") : QStringLiteral(" refuses"));
        }
        return marked.join(QStringLiteral(", ")).toStdString();
    }
    void assignByDrop(int slot, const QString& file)
    {
        dropOnSlot(wallWindow, slot, {file});
        ASSERT_TRUE(assigned(slot));
    }
    // The one message of the drop, if any.
    std::string message() const
    {
        EXPECT_LE(script.shown.size(), 1u);
        return script.shown.empty() ? std::string() : script.shown.back().text.toStdString();
    }
};

TEST_F(DropTest, AudioOnASlotIsAssignedAsAssignAnewDoes)
{
    // Empty slot: the drag shows where the file lands, also when it came in
    // over the tool strip; off the slots again, it lands nowhere.
    EXPECT_TRUE(dragAlong(wallWindow, {toolStrip(), slotCentre(wallWindow, 4)}, {wav}));
    EXPECT_EQ(marks(), "4 lands");
    EXPECT_FALSE(dragAlong(wallWindow, {slotCentre(wallWindow, 4), toolStrip()}, {wav}));
    EXPECT_EQ(marks(), "");
    EXPECT_TRUE(dragOver(wallWindow, slotCentre(wallWindow, 4), {wav}));
    dropOnSlot(wallWindow, 4, {wav});
    EXPECT_EQ(marks(), "");
    EXPECT_EQ(path(4), wav.toStdString());
    EXPECT_EQ(wallWindow.slotButton(4)->caption(), QStringLiteral("tone_44k\r\n0:02"));
    EXPECT_TRUE(saveOffered(wallWindow));
    EXPECT_TRUE(script.shown.empty());

    // Assigned, idle and looping: replaced, the loop cleared with the old file.
    wallWindow.wall().setSlotLoop(4, true);
    dropOnSlot(wallWindow, 4, {flac});
    EXPECT_EQ(path(4), flac.toStdString());
    EXPECT_EQ(wallWindow.wall().items()[4].loop, 0);
    EXPECT_EQ(wallWindow.slotButton(4)->caption(), QStringLiteral("tone\r\n0:02"));
    EXPECT_TRUE(script.shown.empty());
}

TEST_F(DropTest, PlayingSlotRefusesAndSaysSo)
{
    assignByDrop(2, wav);
    wallWindow.pressSlot(2);
    ASSERT_TRUE(wallWindow.wall().isPlaying(2));
    const StreamHandle stream = wallWindow.wall().stream(2);

    // Taken, so that the drop can say why nothing happens; marked as refusing.
    EXPECT_TRUE(dragOver(wallWindow, slotCentre(wallWindow, 2), {flac}));
    EXPECT_EQ(marks(), "2 refuses");
    dropOnSlot(wallWindow, 2, {flac, ogg});
    EXPECT_EQ(message(), "Slot plays");
    EXPECT_EQ(path(2), wav.toStdString());
    EXPECT_EQ(wallWindow.wall().stream(2), stream);
    EXPECT_FALSE(assigned(3)) << "nothing of a refused drop lands anywhere";
}

TEST_F(DropTest, SeveralFilesFillTheSlotAndTheEmptyOnesAfterIt)
{
    assignByDrop(6, ogg);
    EXPECT_TRUE(dragOver(wallWindow, slotCentre(wallWindow, 5), {wav, flac, wav}));
    EXPECT_EQ(marks(), "5 lands, 7 lands, 8 lands");
    dropOnSlot(wallWindow, 5, {wav, flac, wav});
    EXPECT_EQ(path(5), wav.toStdString());
    EXPECT_EQ(path(6), ogg.toStdString()) << "an assigned slot after the target is passed over";
    EXPECT_EQ(path(7), flac.toStdString());
    EXPECT_EQ(path(8), wav.toStdString());
    EXPECT_FALSE(assigned(9));
    EXPECT_TRUE(script.shown.empty());
}

TEST_F(DropTest, FilesBeyondTheLastSlotAreNamedInTheMessage)
{
    dropOnSlot(wallWindow, 29, {wav, flac, ogg});
    EXPECT_EQ(path(29), wav.toStdString());
    EXPECT_EQ(path(30), flac.toStdString());
    EXPECT_FALSE(assigned(1)) << "the wall does not wrap around";
    EXPECT_EQ(message(), "No empty slot:\n" + ogg.toStdString());
}

TEST_F(DropTest, FilesThatCannotBeOpenedChangeNothingAndAreNamed)
{
    const QString missing = dir.filePath(QStringLiteral("gone.wav"));
    dropOnSlot(wallWindow, 1, {text});
    EXPECT_FALSE(assigned(1));
    EXPECT_FALSE(saveOffered(wallWindow));
    EXPECT_EQ(message(), "Not audio:\n" + text.toStdString());

    // An assigned slot keeps its file; the good files still land, with no gap.
    assignByDrop(10, ogg);
    script.shown.clear();
    dropOnSlot(wallWindow, 10, {missing, wav, text, flac});
    EXPECT_EQ(path(10), wav.toStdString());
    EXPECT_EQ(path(11), flac.toStdString());
    EXPECT_FALSE(assigned(12));
    EXPECT_EQ(message(), "Not audio:\n" + missing.toStdString() + "\n" + text.toStdString());
}

TEST_F(DropTest, CartOpensAsOpenDoesAfterTheUnsavedChangesQuestion)
{
    const QString cart = dir.filePath(QStringLiteral("morning.cart"));
    {
        QFile f(cart);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("12\r\nBed\r\n" + QFile::encodeName(wav) + "\r\n2000\r\n0\r\n");
    }
    assignByDrop(3, wav);
    wallWindow.pressSlot(3);
    ASSERT_TRUE(saveOffered(wallWindow));

    // Anywhere on the window, slots or not.
    EXPECT_TRUE(dragOver(wallWindow, toolStrip(), {cart}));
    EXPECT_EQ(marks(), "");

    dropAt(wallWindow, toolStrip(), {cart});  // Cancel
    EXPECT_EQ(script.kinds(), QStringList{QStringLiteral("confirm")});
    EXPECT_EQ(script.shown[0].text, QStringLiteral("Discard changes?"));
    EXPECT_TRUE(wallWindow.wall().isPlaying(3));
    EXPECT_TRUE(wallWindow.document().currentCartFile().isEmpty());

    script.confirmations = {true};
    dropOnSlot(wallWindow, 20, {cart});
    EXPECT_FALSE(assigned(3));
    EXPECT_EQ(wallWindow.engine().openStreamCount(), 0);
    EXPECT_EQ(wallWindow.wall().items()[12].title, QStringLiteral("Bed"));
    EXPECT_FALSE(assigned(20));
    EXPECT_EQ(wallWindow.document().currentCartFile(), cart);
    EXPECT_TRUE(wallWindow.windowTitle().startsWith(QStringLiteral("morning.cart - ")));
    EXPECT_FALSE(saveOffered(wallWindow));

    // Clean now: the next cart opens without a question.
    script.shown.clear();
    dropOnSlot(wallWindow, 1, {cart});
    EXPECT_TRUE(script.shown.empty());
}

TEST_F(DropTest, DropsThatCannotBeTakenAreRefusedOrSaySo)
{
    const QString cart = dir.filePath(QStringLiteral("x.cart"));
    struct Case {
        const char* name;
        QStringList files;
        bool overSlot;
        bool taken;  // the window accepts the drag; its drop then says line 75
    };
    const Case cases[] = {
        {"a file the program cannot reach", {QStringLiteral("https://example.org/jingle.mp3")}, true, true},
        {"a cart among audio files", {wav, cart}, true, true},
        {"audio between the slots", {wav}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script.shown.clear();
        const QPoint pos = c.overSlot ? slotCentre(wallWindow, 7) : QPoint(2, wallWindow.height() - 2);
        EXPECT_EQ(dragOver(wallWindow, pos, c.files), c.taken);
        if (!c.taken)
            continue;
        dropAt(wallWindow, pos, c.files);
        EXPECT_EQ(message(), "Wrong drop");
        EXPECT_FALSE(assigned(7));
    }

    // Text or a picture is not a file: the window does not take it.
    QMimeData plain;
    plain.setText(QStringLiteral("hello"));
    QDragEnterEvent enter(slotCentre(wallWindow, 7), Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&wallWindow, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(DropTest, ADropIsAlwaysACopy)
{
    // A file manager told "move" deletes the source once the drop is done.
    Qt::DropAction action = Qt::IgnoreAction;
    EXPECT_TRUE(dragOver(wallWindow, slotCentre(wallWindow, 1), {wav}, Qt::CopyAction | Qt::MoveAction, &action));
    EXPECT_EQ(action, Qt::CopyAction);
    EXPECT_FALSE(dragOver(wallWindow, slotCentre(wallWindow, 1), {wav}, Qt::MoveAction));
    EXPECT_TRUE(QFile::exists(wav));
}

}  // namespace
