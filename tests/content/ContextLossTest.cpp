// A GL context taken away while a game runs, as a browser does when the GPU
// resets: the engine lets go of what it made on the old context, and on a
// new one makes its programs, buffers, textures and font atlases again. The
// game's screen then looks as it did before (the backdrop, the crocodile,
// the chips, the words), and the game goes on from where it was.
#include "engine/graphics/GLContext.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/ScreenTour.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 300;

// The mean difference of the colour channels, in levels of 255.
double MeanDifference(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            sum += std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c]));
        }
    }
    return sum / (3.0 * static_cast<double>(a.size() / 4));
}

TEST(ContextLoss, ANewContextShowsTheSameGameWhichGoesOn)
{
    auto gl = std::make_unique<TestSupport::HeadlessGL>(kWidth, kHeight);
    ASSERT_TRUE(gl->Ok()) << gl->Error();
    TestSupport::ScreenTour tour(kWidth, kHeight);
    const TestSupport::TourStop *game = nullptr;
    for (const TestSupport::TourStop &stop : TestSupport::kTourStops) {
        ASSERT_TRUE(tour.Visit(stop)) << "the tour did not reach " << stop.name;
        if (std::strcmp(stop.name, "game") == 0) {
            game = &stop;
            break;
        }
    }
    ASSERT_NE(game, nullptr);
    tour.Draw();
    const std::vector<unsigned char> before = TestSupport::HeadlessGL::ReadScreen(kWidth, kHeight);

    Tolva::LoseGL();
    gl.reset();
    gl = std::make_unique<TestSupport::HeadlessGL>(kWidth, kHeight);
    ASSERT_TRUE(gl->Ok()) << gl->Error();
    ASSERT_NE(Tolva::RestoreGL(), nullptr);
    tour.Manager()->Resize(kWidth, kHeight, 2.0f / 3.0f);
    tour.Draw();
    const std::vector<unsigned char> after = TestSupport::HeadlessGL::ReadScreen(kWidth, kHeight);
    EXPECT_LT(MeanDifference(before, after), 0.5);

    // The game is where it was: biting leads on to the decision, whose
    // pictures are loaded on the new context.
    const TestSupport::TourStop &decision = *(game + 1);
    ASSERT_STREQ(decision.name, "decision");
    EXPECT_TRUE(tour.Visit(decision));
    tour.Draw();
    const std::vector<unsigned char> next = TestSupport::HeadlessGL::ReadScreen(kWidth, kHeight);
    EXPECT_GT(MeanDifference(after, next), 10.0) << "the decision screen was not drawn";
}

} // namespace
