// The game's own crocodile on the real model, drawn by its own code on a
// 640 x 960 headless screen: every lower tooth shows where a player taps it,
// and a pressed tooth is gone from there.
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/data/Resources.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/Renderer.h"
#include "game/Chips.h"
#include "game/Crocodile.h"
#include "tests/content/ContentGL.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/ImageFiles.h"
#include "game/pose/CrocodilePose.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace Snapmaw;

namespace {

using ContentTest::kHeight;
using ContentTest::kWidth;

class GameCrocodile : public ContentTest::ContentGL {
protected:
    void SetUp() override
    {
        ContentGL::SetUp();
        Tolva::SetView(0, 0, kWidth, kHeight);
        crocodile = GetCrocodile(nullptr);
        crocodile->SetMode(Crocodile_Mode_Game);
    }
    void TearDown() override
    {
        DestroyCrocodile();
        DestroyChips();
    }

    void Run(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += 0.02f) {
            input.BeginFrame();
            crocodile->Update(0.02f, input, true);
        }
    }
    // Draws the crocodile; answers the screen, top row first.
    std::vector<unsigned char> Picture(const char *name)
    {
        Tolva::Renderer::SetClearColour(0.2f, 0.3f, 0.6f, 1.0f);
        Tolva::Renderer::Clear();
        crocodile->Draw();
        const std::vector<unsigned char> top = TestSupport::HeadlessGL::ReadScreen(kWidth, kHeight);
        std::filesystem::create_directories(SNAPMAW_CONTACT_DIR);
        std::ofstream(std::string(SNAPMAW_CONTACT_DIR) + "/" + name, std::ios::binary)
            << TestSupport::EncodePng(top, kWidth, kHeight, PNG_COLOR_TYPE_RGB_ALPHA);
        return top;
    }
    // Ivory: bright in every channel, unlike the pink mouth and the green jaw.
    static bool IsTooth(const std::vector<unsigned char> &picture, const Tolva::Vector2 &p)
    {
        const size_t at = (static_cast<size_t>(p.y) * kWidth + static_cast<size_t>(p.x)) * 4;
        return picture[at] > 150 && picture[at + 1] > 150 && picture[at + 2] > 120;
    }

    Tolva::Input input;
    Crocodile *crocodile = nullptr;
};

TEST_F(GameCrocodile, EveryToothIsDrawnAtItsTouchPointAndVanishesWhenPressed)
{
    ASSERT_NE(crocodile->LowerJaw(), nullptr);
    for (unsigned i = 0; i < Crocodile::kTeeth; ++i) {
        ASSERT_NE(crocodile->GetTooth(i).Node(), nullptr) << i;
        EXPECT_GT(crocodile->GetTooth(i).Tip().y, 0.0f) << i;
    }
    Run(2.0f); // the jaw is fully open after 1.3 s
    const std::vector<unsigned char> open = Picture("game_real_open.png");
    for (unsigned i = 0; i < Crocodile::kTeeth; ++i) {
        EXPECT_TRUE(IsTooth(open, ToothScreenPoints[i])) << "no tooth drawn at touch point " << i;
    }

    const unsigned safe = (crocodile->BitingTooth() + 3) % Crocodile::kTeeth;
    Tolva::TouchEvent touch;
    touch.x = ToothScreenPoints[safe].x;
    touch.y = ToothScreenPoints[safe].y;
    touch.phase = Tolva::TouchPhase_Down;
    touch.id = 1;
    input.Push(touch);
    input.BeginFrame();
    EXPECT_EQ(crocodile->Update(0.02f, input, true), Crocodile_Result_ToothPressed);
    touch.phase = Tolva::TouchPhase_Up;
    input.Push(touch);
    Run(0.2f);
    Picture("game_real_puff.png");
    Run(4.0f); // the puff has cleared
    const std::vector<unsigned char> pressed = Picture("game_real_pressed.png");
    for (unsigned i = 0; i < Crocodile::kTeeth; ++i) {
        EXPECT_EQ(IsTooth(pressed, ToothScreenPoints[i]), i != safe) << i;
    }
}

// The parts of what the animal holding its mouth open does not show, in the
// model and in its shadow.
std::vector<Tolva::Model *> OpenHiddenParts(const Crocodile &crocodile)
{
    std::vector<Tolva::Model *> parts;
    auto add = [&parts](Tolva::Model *model, const char *name) {
        Tolva::Model *part = model->FindPart(Tolva::HashName(name));
        EXPECT_NE(part, nullptr) << name;
        if (part != nullptr) {
            parts.push_back(part);
        }
    };
    for (const char *name : kOpenHiddenModelPartNames) {
        add(crocodile.GetModel(), name);
    }
    for (const char *name : kOpenHiddenShadowPartNames) {
        add(crocodile.GetShadow(), name);
    }
    return parts;
}

void ShowParts(const std::vector<Tolva::Model *> &parts, bool shown)
{
    for (Tolva::Model *part : parts) {
        part->SetShown(shown);
    }
}

long CountShown(const std::vector<Tolva::Model *> &parts)
{
    return std::count_if(parts.begin(), parts.end(), [](const Tolva::Model *p) { return p->Shown(); });
}

// The animal and its shadow alone (the smoke is drawn anew each time).
void DrawAnimal(const Crocodile &crocodile)
{
    Tolva::Renderer::SetClearColour(0.2f, 0.3f, 0.6f, 1.0f);
    Tolva::Renderer::Clear();
    DrawCrocodileModels(crocodile.GetModel(), crocodile.GetShadow(), false, nullptr);
}

// How far a node's matrix turns about x, in degrees.
float TurnAboutX(const Tolva::Matrix4 &m)
{
    const Tolva::Vector3 o = m.TransformPoint(Tolva::Vector3(0.0f, 0.0f, 0.0f));
    const Tolva::Vector3 y = m.TransformPoint(Tolva::Vector3(0.0f, 1.0f, 0.0f));
    return std::fabs(std::atan2(y.z - o.z, y.y - o.y)) * 57.29578f;
}

TEST_F(GameCrocodile, WhatTheHeldOpenMouthHidesIsLeftOutOnlyWhileItIsHeldOpen)
{
    Tolva::GlobalRandom().Seed(31);
    crocodile->SetMode(Crocodile_Mode_Game);
    ASSERT_NE(crocodile->GetShadow(), nullptr);
    const std::vector<Tolva::Model *> parts = OpenHiddenParts(*crocodile);
    ASSERT_EQ(parts.size(), 7u);

    Run(0.6f);
    EXPECT_EQ(CountShown(parts), 7) << "while the mouth opens";
    // There they show: hidden, the picture would change.
    DrawAnimal(*crocodile);
    const std::vector<unsigned char> opening = TestSupport::HeadlessGL::ReadScreen(kWidth, kHeight);
    ShowParts(parts, false);
    DrawAnimal(*crocodile);
    EXPECT_FALSE(TestSupport::HeadlessGL::ReadScreen(kWidth, kHeight) == opening);
    Run(1.0f);
    EXPECT_EQ(CountShown(parts), 0) << "with the mouth held open";

    // The bite closes the mouth: everything shows again.
    Tolva::TouchEvent touch;
    touch.x = ToothScreenPoints[crocodile->BitingTooth()].x;
    touch.y = ToothScreenPoints[crocodile->BitingTooth()].y;
    touch.phase = Tolva::TouchPhase_Down;
    touch.id = 1;
    input.Push(touch);
    input.BeginFrame();
    EXPECT_EQ(crocodile->Update(0.02f, input, true), Crocodile_Result_Bitten);
    Run(0.1f);
    EXPECT_EQ(CountShown(parts), 7) << "as the mouth bites";
    Run(1.6f);
    crocodile->SetMode(Crocodile_Mode_Game);
    EXPECT_EQ(CountShown(parts), 7) << "at a new game";
}

// A screen the game may be drawn on: its size in pixels, the samples per
// pixel (0: not multisampled), the depth buffer's bits, and the seed of the
// game's random numbers (the wobble's course, the blinks' times).
struct HeldOpenScreen {
    int width;
    int height;
    int samples;
    int depthBits;
    uint32_t seed;
    // Every this many frames is compared (and every frame of a blink).
    int stride;
};

std::ostream &operator<<(std::ostream &out, const HeldOpenScreen &s)
{
    return out << s.width << "x" << s.height << ", " << s.samples << " samples, " << s.depthBits
               << "-bit depth, seed " << s.seed;
}

std::string HeldOpenScreenName(const HeldOpenScreen &s)
{
    return std::to_string(s.width) + "x" + std::to_string(s.height) + "_" + std::to_string(s.samples) + "samples_" +
           std::to_string(s.depthBits) + "bit";
}

class HeldOpenPixels : public GameCrocodile, public ::testing::WithParamInterface<HeldOpenScreen> {
};

// Held open for ten seconds of game frames, through the wobble's extremes and
// a whole blink, the animal and its shadow drawn with the held-open parts
// hidden are the same pixels as with them shown: what the game leaves out
// there can never show a hole, on the smallest and the largest screens, at
// other aspects, multisampled, and with a 16-bit depth buffer.
TEST_P(HeldOpenPixels, LeavingOutWhatTheHeldOpenMouthHidesChangesNoPixel)
{
    const HeldOpenScreen screen = GetParam();
    TestSupport::FrameTarget target(screen.width, screen.height, screen.samples, screen.depthBits);
    ASSERT_TRUE(target.Ok()) << target.Error();
    if (screen.samples > 0) {
        EXPECT_GE(target.Samples(), 2) << "multisampling not offered";
    }
    Tolva::GlobalRandom().Seed(screen.seed);
    crocodile->SetMode(Crocodile_Mode_Game);
    const std::vector<Tolva::Model *> parts = OpenHiddenParts(*crocodile);
    ASSERT_EQ(parts.size(), 7u);
    ASSERT_NE(crocodile->Head(), nullptr);
    Tolva::Model *lid = crocodile->GetModel()->FindPart(Tolva::HashName(Snapmaw::kEyelidParts[0]));
    ASSERT_NE(lid, nullptr);
    Run(1.4f);
    ASSERT_EQ(CountShown(parts), 0) << "held open";

    float jawLeast = 90.0f, jawMost = 0.0f, lidMost = 0.0f;
    int compared = 0, differing = 0;
    std::string firstDifference;
    for (int frame = 0; frame < 500; ++frame) {
        input.BeginFrame();
        crocodile->Update(0.02f, input, true);
        const float jaw = TurnAboutX(crocodile->Head()->LocalMatrix());
        const float blink = TurnAboutX(lid->LocalMatrix());
        jawLeast = std::min(jawLeast, jaw);
        jawMost = std::max(jawMost, jaw);
        lidMost = std::max(lidMost, blink);
        if (frame % screen.stride != 0 && blink < 0.01f) {
            continue;
        }
        DrawAnimal(*crocodile);
        const std::vector<unsigned char> without = target.Read();
        ShowParts(parts, true);
        DrawAnimal(*crocodile);
        const std::vector<unsigned char> with = target.Read();
        ShowParts(parts, false);
        ++compared;
        if (with != without) {
            size_t pixels = 0, at = 0;
            for (size_t i = 0; i < with.size(); i += 4) {
                if (!std::equal(with.begin() + static_cast<long>(i), with.begin() + static_cast<long>(i) + 4,
                                without.begin() + static_cast<long>(i))) {
                    at = pixels++ == 0 ? i / 4 : at;
                }
            }
            if (differing++ == 0) {
                // Both pictures of the first difference, for whoever looks into it.
                std::filesystem::create_directories(SNAPMAW_CONTACT_DIR);
                const std::string base = std::string(SNAPMAW_CONTACT_DIR) + "/held_open_" + HeldOpenScreenName(screen);
                std::ofstream(base + "_hidden.png", std::ios::binary)
                    << TestSupport::EncodePng(without, screen.width, screen.height, PNG_COLOR_TYPE_RGB_ALPHA);
                std::ofstream(base + "_shown.png", std::ios::binary)
                    << TestSupport::EncodePng(with, screen.width, screen.height, PNG_COLOR_TYPE_RGB_ALPHA);
                firstDifference = "frame " + std::to_string(frame) + " (jaw " + std::to_string(jaw) + ", lid " +
                                  std::to_string(blink) + "): " + std::to_string(pixels) + " pixels, first at (" +
                                  std::to_string(at % static_cast<size_t>(screen.width)) + ", " +
                                  std::to_string(at / static_cast<size_t>(screen.width)) + ")";
            }
        }
    }
    EXPECT_EQ(differing, 0) << differing << " of " << compared << " frames differ; the first: " << firstDifference;
    // The frames went through the whole held-open range.
    EXPECT_LE(jawLeast, 37.05f);
    EXPECT_GE(jawMost, 38.95f);
    EXPECT_GE(lidMost, 79.0f) << "no whole blink";
}

std::string HeldOpenScreenTestName(const ::testing::TestParamInfo<HeldOpenScreen> &screen)
{
    return HeldOpenScreenName(screen.param);
}

// The smallest window the game allows, the reference phone, the largest
// screens (a 4K monitor's height, a 3x phone), other aspects (3:4, 9:16);
// multisampled and with 16-bit depth where phones and browsers draw so.
INSTANTIATE_TEST_SUITE_P(Screens, HeldOpenPixels,
                         ::testing::Values(HeldOpenScreen{160, 240, 0, 24, 1, 1},
                                           HeldOpenScreen{160, 240, 4, 16, 2, 1},
                                           HeldOpenScreen{640, 960, 0, 24, 3, 1},
                                           HeldOpenScreen{640, 960, 4, 16, 4, 2},
                                           HeldOpenScreen{720, 960, 4, 16, 5, 3},
                                           HeldOpenScreen{540, 960, 0, 16, 6, 3},
                                           HeldOpenScreen{1440, 2160, 4, 16, 7, 8},
                                           HeldOpenScreen{1920, 2880, 0, 16, 8, 10}),
                         HeldOpenScreenTestName);

} // namespace
