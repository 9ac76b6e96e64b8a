#include "models/window/windowplacement.h"

#include <gtest/gtest.h>

using namespace tafelton;

TEST(WindowPlacement, FrameCentredOnTheFreeAreaAndNeverAboveIt)
{
    const struct {
        QRect available;
        QPoint frame;
    } cases[] = {
        {{0, 0, 1280, 1024}, {286, 223}},     {{0, 30, 1920, 1050}, {606, 266}},  // a panel along the top
        {{1920, 0, 1280, 1024}, {2206, 223}},                                     // the second screen
        {{0, 24, 800, 576}, {46, 24}},  // lower than the window: its top stays visible
        {{0, 0, 640, 480}, {0, 0}},
    };
    for (const auto& c : cases) {
        const QRect frame = initialFrameGeometry(c.available);
        EXPECT_EQ(frame.topLeft(), c.frame) << c.available.x() << "," << c.available.y();
        EXPECT_EQ(frame.size(), QSize(708, 578));
    }
}

// Under a window manager the frame shows up after the first show: the client
// is fitted to it then, once, and never after the user has resized.
TEST(WindowPlacement, ClientFittedOnceTheFrameIsKnown)
{
    const QRect screen(0, 0, 1280, 1024);
    const QMargins frame(4, 24, 4, 4);
    {  // the frame is known at once (no window manager, or a platform that knows)
        FirstPlacement placement;
        const FirstPlacement::Fit fit = placement.start(screen, frame);
        EXPECT_EQ(fit.clientSize, QSize(700, 550));
        EXPECT_EQ(fit.framePosition, QPoint(286, 223));
        EXPECT_FALSE(placement.frameKnown(fit.clientSize, frame));
    }
    {  // no frame at all: the client is the whole window, for good
        FirstPlacement placement;
        EXPECT_EQ(placement.start(screen, {}).clientSize, QSize(708, 578));
        EXPECT_FALSE(placement.frameKnown({708, 578}, {}));
    }
    {  // framed later
        FirstPlacement placement;
        EXPECT_EQ(placement.start(screen, {}).clientSize, QSize(708, 578));
        const auto fit = placement.frameKnown({708, 578}, frame);
        ASSERT_TRUE(fit);
        EXPECT_EQ(fit->clientSize, QSize(700, 550));
        EXPECT_EQ(fit->framePosition, QPoint(286, 223));
        EXPECT_FALSE(placement.frameKnown(fit->clientSize, frame));
        EXPECT_FALSE(placement.frameKnown({900, 700}, QMargins(2, 2, 2, 2)));
    }
    {  // resized by the user before the frame was known
        FirstPlacement placement;
        placement.start(screen, {});
        EXPECT_FALSE(placement.frameKnown({900, 700}, {}));
        EXPECT_FALSE(placement.frameKnown({900, 700}, frame));
    }
}
