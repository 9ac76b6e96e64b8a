// The window at scale factor 2 (QT_SCALE_FACTOR=2, set for this test): the
// grid, the captions and the pictures drawn at the screen's resolution.

#include "gui/mainwindow/wallwindow.h"
#include "gui/widgets/icons.h"
#include "gui/widgets/slotbutton.h"
#include "scripteddialogs.h"
#include "testsupport.h"
#include "windowdriver.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tafelton;

namespace {

constexpr qreal kFactor = 2.0;

// A pixmap drawn for the scale factor from a drawing, not enlarged from a
// smaller picture: as many device pixels as it needs, and something on them.
void expectSharp(const QIcon& icon, int size, const char* what)
{
    SCOPED_TRACE(what);
    // The size is in logical pixels, so 16 at factor 2 must give 32 by 32 device pixels. QIcon
    // does not enlarge a picture that is too small, which is why a short pixmap shows up in the
    // size check.
    const QPixmap pixmap = icon.pixmap(QSize(size, size), kFactor);
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.size(), QSize(size, size) * kFactor);
    const QImage image = pixmap.toImage();
    int opaque = 0;
    // Each comparison adds 0 or 1. A 32 by 32 picture has 1024 pixels, so at least 103 of them
    // must be more than half opaque; a blank pixmap of the right size fails here.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) > 128;
    EXPECT_GT(opaque, image.width() * image.height() / 10);
}

class HighDpiTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: config must exist before
    // wallWindow takes its path, and the dialogs' script and both folders outlive the window.
    tafelton::test::ScriptedDialogs script;
    QTemporaryDir config;
    QTemporaryDir program;
    WallWindow wallWindow{AudioOutputKind::Driven, config.path()};

    void SetUp() override
    {
        // The language files have to be in the program folder before runStartup() looks for them.
        tafelton::test::writeEnglishOnly(program.path());
        wallWindow.setProgramFolder(program.path());
        wallWindow.createDialogs();
        ASSERT_TRUE(wallWindow.runStartup());
        wallWindow.show();
        // A fatal failure in SetUp() keeps the test body from running, so no size is judged at the
        // wrong factor.
        ASSERT_EQ(wallWindow.devicePixelRatio(), kFactor) << "the test needs QT_SCALE_FACTOR=2";
    }
};

TEST_F(HighDpiTest, CaptionsFitTheirButtonsAndTheGridFitsTheWindow)
{
    // Titles of the lengths a studio gives its clips, over their times.
    const QString clip = QString::fromStdString(tafelton::test::fixturePath("tone_44k.wav"));
    const QStringList titles = {QStringLiteral("Station ID"), QStringLiteral("News bed"),
                                QStringLiteral("Traffic jingle"), QStringLiteral("Weather opener")};
    // The four titles go to slots 11 to 14, neighbours in one column.
    for (int i = 0; i < titles.size(); ++i) {
        ASSERT_TRUE(wallWindow.wall().assignFile(11 + i, clip));
        wallWindow.wall().renameSlot(11 + i, titles[i]);
    }
    wallWindow.wall().setSlotLoop(14, true);

    for (const QSize size : {QSize(708, 578), QSize(600, 520), QSize(1024, 768)}) {
        wallWindow.resize(size);
        const QRect client = wallWindow.centralWidget()->rect();
        for (int n = 1; n <= kSlotCount; ++n) {
            SCOPED_TRACE("slot " + std::to_string(n) + " at " + std::to_string(size.width()));
            SlotButton* button = wallWindow.slotButton(n);
            EXPECT_TRUE(client.contains(button->geometry())) << "the grid runs off the window";
            // Slots are numbered down columns of ten, so after 10 or 20 the next slot starts a new
            // column and has no place below this one. The last slot has no successor to ask for.
            if (n < kSlotCount && n % 10 != 0) {
                EXPECT_LT(button->geometry().bottom(), wallWindow.slotButton(n + 1)->geometry().top());
            }

            const QString text = button->caption().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            // The rectangle returned may be larger than the one passed in, so a caption that is
            // too wide or too tall fails the next check.
            const QRect needed = QFontMetrics(button->font()).boundingRect(button->rect(), Qt::AlignCenter, text);
            EXPECT_TRUE(button->rect().contains(needed))
                << text.toStdString() << " needs " << needed.width() << "x" << needed.height();

            // Drawn: device pixels for the factor, the caption on them, and no
            // glyph reaching the button's edge where it would be cut off.
            const QImage image = button->grab().toImage();
            ASSERT_EQ(image.size(), button->size() * kFactor);
            const QRgb fill = button->fillColor().rgb();
            int inked = 0;
            int onEdge = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    // The mask drops the alpha byte, so a pixel counts as drawn when its colour
                    // differs from the fill.
                    if ((image.pixel(x, y) & 0xFFFFFF) == (fill & 0xFFFFFF))
                        continue;
                    ++inked;
                    // The edge strip is two device pixels, one logical pixel, on each side: in an
                    // image 120 wide these are columns 0, 1, 118 and 119. Anything there but the
                    // fill counts, a frame as much as a glyph.
                    onEdge +=
                        x < kFactor || y < kFactor || x >= image.width() - kFactor || y >= image.height() - kFactor;
                }
            }
            EXPECT_GT(inked, 0) << "no caption drawn";
            EXPECT_EQ(onEdge, 0) << "caption cut at the edge";
        }
    }
}

TEST_F(HighDpiTest, PicturesAndTheProgramIconAreDrawnForTheFactor)
{
    // The names serve the failure messages, and their order has to follow the indices of
    // pictureIcon().
    const char* pictures[] = {"New",      "Open",      "Save",       "Delete",           "Add favourite",
                              "Save as",  "Move up",   "Move down",  "Remove favourite", "Add to the list",
                              "Stop all", "Talk-over", "Pre-listen", "Stop pre-listen"};
    for (int i = 0; i < 14; ++i)
        expectSharp(pictureIcon(i), 16, pictures[i]);
    EXPECT_TRUE(pictureIcon(14).isNull());
    expectSharp(applicationIcon(), 32, "program icon in the About box");
    expectSharp(applicationIcon(), 16, "program icon in a title bar");
    EXPECT_FALSE(wallWindow.windowIcon().isNull());

    // The About box shows the window's icon at the screen's resolution.
    QPixmap about;
    // Runs in place of the box's modal loop. The pixmap is copied out while the box is shown,
    // because the checks come after trigger() has returned.
    script.onExec = [&](QDialog* box) {
        box->show();
        about = tafelton::test::part<QLabel>(*box, "ProgramIcon")->pixmap();
        box->hide();
        return int(QDialog::Accepted);
    };
    tafelton::test::action(wallWindow, "AboutItem")->trigger();
    ASSERT_FALSE(about.isNull());
    EXPECT_EQ(about.devicePixelRatio(), kFactor);
    // A width of 64 at ratio 2 is 32 logical pixels and 64 again; an odd 63 would round 31.5 up to
    // 32 and fail.
    EXPECT_EQ(about.size(), about.deviceIndependentSize().toSize() * kFactor);
}

}  // namespace
