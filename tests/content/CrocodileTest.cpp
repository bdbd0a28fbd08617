// The game's own crocodile on the real model, drawn by its own code on a
// 640 x 960 headless screen: every lower tooth shows where a player taps it,
// and a pressed tooth is gone from there.
#include "engine/core/Input.h"
#include "engine/data/Resources.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/Renderer.h"
#include "game/Chips.h"
#include "game/Crocodile.h"
#include "tests/content/ContentGL.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/ImageFiles.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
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

TEST_F(GameCrocodile, WhatTheHeldOpenMouthHidesIsLeftOutOnlyThenAndNoPixelChanges)
{
    ASSERT_NE(crocodile->GetShadow(), nullptr);
    std::vector<Tolva::Model *> parts;
    for (const char *name : {"KoerperVerdeckt", "UnterkieferVerdeckt", "KopfVerdeckt", "AugenBraueLVerdeckt",
                             "AugenBraueRVerdeckt", "shadow:SchattenVerdeckt", "shadow:KopfVerdeckt"}) {
        const bool ofShadow = std::strncmp(name, "shadow:", 7) == 0;
        Tolva::Model *part = (ofShadow ? crocodile->GetShadow() : crocodile->GetModel())
                                 ->FindPart(Tolva::HashName(ofShadow ? name + 7 : name));
        ASSERT_NE(part, nullptr) << name;
        parts.push_back(part);
    }
    auto shown = [&parts] {
        return std::count_if(parts.begin(), parts.end(), [](const Tolva::Model *p) { return p->Shown(); });
    };
    // The animal and its shadow alone: the smoke is drawn anew each time.
    auto screen = [this] {
        Tolva::Renderer::SetClearColour(0.2f, 0.3f, 0.6f, 1.0f);
        Tolva::Renderer::Clear();
        DrawCrocodileModels(crocodile->GetModel(), crocodile->GetShadow(), false, nullptr);
        return TestSupport::HeadlessGL::ReadScreen(kWidth, kHeight);
    };

    Run(0.6f);
    EXPECT_EQ(shown(), 7) << "while the mouth opens";
    // There they show: hidden, the picture would change.
    const std::vector<unsigned char> opening = screen();
    for (Tolva::Model *part : parts) {
        part->SetShown(false);
    }
    EXPECT_FALSE(screen() == opening);
    Run(1.0f);
    EXPECT_EQ(shown(), 0) << "with the mouth held open";
    // Through the wobble and a blink or two, the parts hidden or not, the
    // same pixels.
    for (int frame = 0; frame < 120; ++frame) {
        Run(0.07f);
        const std::vector<unsigned char> without = screen();
        for (Tolva::Model *part : parts) {
            part->SetShown(true);
        }
        EXPECT_TRUE(screen() == without) << "frame " << frame;
    }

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
    EXPECT_EQ(shown(), 7) << "as the mouth bites";
    Run(1.6f);
    crocodile->SetMode(Crocodile_Mode_Game);
    EXPECT_EQ(shown(), 7) << "at a new game";
}

} // namespace
