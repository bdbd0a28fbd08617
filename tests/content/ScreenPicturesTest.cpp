// Every screen of the game, drawn with the shipped content at 200 x 300, must
// look like its reference picture in tests/reference/: a mean difference of
// at most 2 levels in 255 over the pixels that are not on an edge (pixels
// whose 3 x 3 neighbourhood in the reference varies strongly are left out,
// since anti-aliasing and rasterisation rules may move edges by a pixel).
//
// SNAPMAW_UPDATE_REFERENCES=1 writes the pictures the current code draws as
// the new references (after a deliberate change of content or drawing). Each
// run also leaves its pictures in the build's contact folder, under screens/.
#include "engine/graphics/Image.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ScreenTour.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 300;
// A channel that spans more than this within a 3 x 3 neighbourhood marks an edge.
constexpr int kEdgeSpan = 40;
constexpr double kMaxMeanDifference = 2.0;

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool UpdateWanted()
{
    const char *value = std::getenv("SNAPMAW_UPDATE_REFERENCES");
    return value != nullptr && value[0] == '1';
}

struct Comparison {
    double mean = 0.0;    // over the pixels compared and their three channels
    double compared = 0.0; // share of the pixels that are not edges
};

// Both pictures RGBA, top row first, kWidth x kHeight.
Comparison Compare(const std::vector<unsigned char> &reference, const std::vector<unsigned char> &picture)
{
    double sum = 0.0;
    size_t count = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            bool edge = false;
            for (int c = 0; c < 3 && !edge; ++c) {
                int low = 255;
                int high = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = std::clamp(x + dx, 0, kWidth - 1);
                        const int ny = std::clamp(y + dy, 0, kHeight - 1);
                        const int v = reference[(static_cast<size_t>(ny) * kWidth + nx) * 4 + c];
                        low = std::min(low, v);
                        high = std::max(high, v);
                    }
                }
                edge = high - low > kEdgeSpan;
            }
            if (edge) {
                continue;
            }
            const size_t at = (static_cast<size_t>(y) * kWidth + x) * 4;
            for (int c = 0; c < 3; ++c) {
                sum += std::abs(static_cast<int>(reference[at + c]) - static_cast<int>(picture[at + c]));
            }
            ++count;
        }
    }
    Comparison result;
    result.mean = count > 0 ? sum / (3.0 * static_cast<double>(count)) : 0.0;
    result.compared = static_cast<double>(count) / (static_cast<double>(kWidth) * kHeight);
    return result;
}

class ScreenPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_gl = new TestSupport::HeadlessGL(kWidth, kHeight); }
    static void TearDownTestSuite()
    {
        delete s_gl;
        s_gl = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_gl->Ok()) << s_gl->Error(); }

    static inline TestSupport::HeadlessGL *s_gl = nullptr;
};

TEST_F(ScreenPictures, EveryScreenLooksLikeItsReference)
{
    const std::string references = SNAPMAW_REFERENCE_DIR;
    const std::string out = std::string(SNAPMAW_CONTACT_DIR) + "/screens";
    std::filesystem::create_directories(out);
    const bool update = UpdateWanted();
    if (update) {
        std::filesystem::create_directories(references);
    }

    TestSupport::ScreenTour tour(kWidth, kHeight);
    for (const TestSupport::TourStop &stop : TestSupport::kTourStops) {
        SCOPED_TRACE(stop.name);
        ASSERT_TRUE(tour.Visit(stop)) << "the tour did not reach " << stop.name;
        tour.Draw();
        const std::vector<unsigned char> picture = TestSupport::HeadlessGL::ReadScreen(kWidth, kHeight);
        const std::string png = TestSupport::EncodePng(picture, kWidth, kHeight, PNG_COLOR_TYPE_RGB);
        const std::string file = std::string(stop.name) + ".png";
        std::ofstream(out + "/" + file, std::ios::binary) << png;
        if (update) {
            std::ofstream(references + "/" + file, std::ios::binary) << png;
            continue;
        }

        const std::string bytes = ReadFile(references + "/" + file);
        Tolva::Image reference;
        ASSERT_TRUE(Tolva::DecodePng(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), reference))
            << "no reference picture " << file << " (SNAPMAW_UPDATE_REFERENCES=1 makes it)";
        ASSERT_EQ(reference.width, kWidth);
        ASSERT_EQ(reference.height, kHeight);
        const std::vector<unsigned char> expected(reference.pixels,
                                                  reference.pixels + static_cast<size_t>(kWidth) * kHeight * 4);
        const Comparison result = Compare(expected, picture);
        std::printf("%-9s mean difference %.3f over %.1f%% of the pixels\n", stop.name, result.mean,
                    100.0 * result.compared);
        EXPECT_LE(result.mean, kMaxMeanDifference) << "see " << out << "/" << file;
        // A picture that is nearly all edges would compare nothing.
        EXPECT_GE(result.compared, 0.5);
    }
}

// The comparison itself: a shifted edge is forgiven, a changed flat area is not.
TEST(ScreenComparison, EdgesAreLeftOutAndFlatAreasCount)
{
    std::vector<unsigned char> reference(static_cast<size_t>(kWidth) * kHeight * 4, 255);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth / 2; ++x) {
            const size_t at = (static_cast<size_t>(y) * kWidth + x) * 4;
            reference[at] = reference[at + 1] = reference[at + 2] = 0;
        }
    }
    std::vector<unsigned char> shifted = reference;
    for (int y = 0; y < kHeight; ++y) {
        const size_t at = (static_cast<size_t>(y) * kWidth + kWidth / 2) * 4;
        shifted[at] = shifted[at + 1] = shifted[at + 2] = 0;
    }
    EXPECT_EQ(Compare(reference, shifted).mean, 0.0);

    std::vector<unsigned char> darker = reference;
    for (size_t i = 0; i < darker.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            darker[i + c] = static_cast<unsigned char>(darker[i + c] == 255 ? 249 : 0);
        }
    }
    EXPECT_NEAR(Compare(reference, darker).mean, 3.0, 0.1);
}

} // namespace
