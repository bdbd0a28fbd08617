// The game driven without a window: a scratch program folder, the manager,
// a silent audio device, a fixed random seed, and touches pushed by hand in
// reference-screen pixels (the view is the 640 x 960 reference screen).
#pragma once

#include "engine/app/GameManager.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/data/Settings.h"
#include "game/Chips.h"
#include "game/Crocodile.h"
#include "game/Fly.h"
#include "tests/unit/AudioFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace GameTest {

class GameFixture : public AudioFiles::AudioFolder {
protected:
    void SetUp() override
    {
        // A working silent device, so sounds really play on lines.
        setenv("ALSOFT_DRIVERS", "null", 1);
        manager = Tolva::GameManager::Instance();
        input = &manager->GetInput();
        Tolva::SetView(0, 0, 640, 960);
        Tolva::GlobalRandom().Seed(1234);
        settings = Tolva::Settings::Instance();
        settings->Set(Tolva::Setting_MultiPlayer, false);
        settings->Set(Tolva::Setting_2, false);
    }
    void TearDown() override
    {
        Snapmaw::DestroyCrocodile();
        Snapmaw::DestroyChips();
        Snapmaw::DestroyFly();
        Tolva::GameManager::DestroyInstance();
    }

    // One finger event at reference-screen pixels; `id` tells fingers apart.
    void Touch(float x, float y, int phase, int id = 1)
    {
        Tolva::TouchEvent event;
        event.x = x;
        event.y = y;
        event.phase = phase;
        event.id = id;
        input->Push(event);
    }
    void Press(float x, float y, int id = 1) { Touch(x, y, Tolva::TouchPhase_Down, id); }
    void Move(float x, float y, int id = 1) { Touch(x, y, Tolva::TouchPhase_Move, id); }
    void Release(int id = 1) { Touch(0, 0, Tolva::TouchPhase_Up, id); }
    // What a tick does first: the pressed fingers are counted for the frame.
    void BeginFrame() { input->BeginFrame(); }

    // Places chips at reference points, as dragging them there would.
    void PlaceChips(Snapmaw::Chips &chips, std::initializer_list<Tolva::Vector2> points)
    {
        chips.SetMode(Snapmaw::ChipsMode_Select);
        unsigned i = 0;
        for (const Tolva::Vector2 &p : points) {
            const Tolva::Vector3 home = Snapmaw::Chips::HomePlace(i++);
            Press(home.x, home.y);
            BeginFrame();
            chips.Update(0.01f, *input, true, false);
            Move(p.x, p.y);
            BeginFrame();
            chips.Update(0.01f, *input, true, false);
            Release();
            BeginFrame();
            chips.Update(0.01f, *input, true, false);
        }
    }

    Tolva::GameManager *manager = nullptr;
    Tolva::Input *input = nullptr;
    Tolva::Settings *settings = nullptr;
};

} // namespace GameTest
