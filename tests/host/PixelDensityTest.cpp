// The browser canvas's pixel density: capped, lowered while frames run long,
// raised again while they are short, never under one pixel per CSS pixel.
#include "host/web/PixelDensity.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace SnapmawHost;

namespace {

// Tells a whole window of frames of the same length.
void Window(PixelDensity &density, double milliseconds)
{
    for (int i = 0; i < PixelDensity::kWindow; ++i) {
        density.FrameTook(milliseconds);
    }
}

} // namespace

TEST(PixelDensityTest, OneDecisionByTheMiddleFrameTime)
{
    struct Case {
        double ratio, least, most, frame, expected;
    } const cases[] = {
        {2.0, 1.0, 2.0, 66.0, 2.0 * std::sqrt(0.5)},              // slow: to where frames take 33 ms
        {2.0, 1.0, 2.0, 40.0, 2.0},                               // between: the same
        {1.5, 1.0, 2.0, 10.0, 1.5 * PixelDensity::kStepUp},       // fast: one step up
        {1.9, 1.0, 2.0, 10.0, 2.0},                               // never above the most
        {1.75, 1.0, 1.75, 900.0, 1.0},                            // never under the least
        {0.75, 0.75, 0.75, 900.0, 0.75},                          // a zoomed-out page keeps its own
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(AdaptPixelRatio(c.ratio, c.least, c.most, c.frame), c.expected)
            << c.ratio << " at " << c.frame << " ms";
    }
}

TEST(PixelDensityTest, LongFramesLowerItToOnePixelAndShortOnesRaiseItSlowlyToTheCap)
{
    PixelDensity density(2.0);
    EXPECT_DOUBLE_EQ(density.Ratio(3.0), 2.0);
    // Fewer than a window of frames decides nothing.
    for (int i = 0; i < PixelDensity::kWindow - 1; ++i) {
        density.FrameTook(300.0);
    }
    EXPECT_DOUBLE_EQ(density.Ratio(3.0), 2.0);
    density.FrameTook(300.0);
    EXPECT_DOUBLE_EQ(density.Ratio(3.0), 1.0);
    Window(density, 300.0);
    EXPECT_DOUBLE_EQ(density.Ratio(3.0), 1.0);
    // Short frames: a step up only after several short windows in a row.
    for (int i = 0; i < PixelDensity::kFastWindows - 1; ++i) {
        Window(density, 16.0);
    }
    Window(density, 40.0);
    for (int i = 0; i < PixelDensity::kFastWindows - 1; ++i) {
        Window(density, 16.0);
    }
    EXPECT_DOUBLE_EQ(density.Ratio(3.0), 1.0);
    Window(density, 16.0);
    EXPECT_DOUBLE_EQ(density.Ratio(3.0), PixelDensity::kStepUp);
    for (int i = 0; i < 10 * PixelDensity::kFastWindows; ++i) {
        Window(density, 16.0);
    }
    EXPECT_DOUBLE_EQ(density.Ratio(3.0), 2.0);
}

TEST(PixelDensityTest, AFewLongFramesInAWindowDoNotCount)
{
    PixelDensity density(2.0);
    density.Ratio(1.75);
    // A screen change's long frames among ordinary ones.
    for (int i = 0; i < PixelDensity::kWindow; ++i) {
        density.FrameTook(i % 6 == 0 ? 900.0 : 30.0);
    }
    EXPECT_DOUBLE_EQ(density.Ratio(1.75), 1.75);
}

TEST(PixelDensityTest, ANewDeviceRatioStartsAgainAtItsMost)
{
    PixelDensity density(2.0);
    density.Ratio(1.75);
    Window(density, 300.0);
    EXPECT_LT(density.Ratio(1.75), 1.75);
    // Zoomed: the screen's new ratio, however the frames ran before.
    EXPECT_DOUBLE_EQ(density.Ratio(1.5), 1.5);
    // A screen under one pixel per CSS pixel is never made denser by slow frames.
    EXPECT_DOUBLE_EQ(density.Ratio(0.8), 0.8);
    Window(density, 300.0);
    EXPECT_DOUBLE_EQ(density.Ratio(0.8), 0.8);
    EXPECT_DOUBLE_EQ(density.Ratio(0.0), 1.0);
}
