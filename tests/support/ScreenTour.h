// The real game, with the shipped content, walked through its screens with a
// fixed random seed and fixed frame times, so that each stop shows the same
// picture on every run: the splash, the menu, the options, the seating, a game
// with the jaw open, the decision after the bite, the shell game and the
// goodbye. Used by the reference-picture test and the drawing benchmark; both
// run from the program's folder, beside res/, on a current GL context.
#pragma once

#include "engine/app/GameManager.h"
#include "engine/app/GameState.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/data/Settings.h"
#include "game/Chips.h"
#include "game/Crocodile.h"
#include "game/Fly.h"
#include "game/ScreenIds.h"
#include "game/Screens.h"

#include <cstdlib>

namespace TestSupport {

struct TourStop {
    const char *name;
    uint32_t screen;
    float seconds; // how long the screen runs before its picture
    bool multiPlayer;
};

// The stops in the order they are visited; the game's stop also presses the
// biting tooth afterwards, which leads to the decision screen.
inline const TourStop kTourStops[] = {
    {"splash", Snapmaw::StateId_Splash, 0.6f, false},
    {"menu", Snapmaw::StateId_MainMenu, 2.0f, false},
    {"options", Snapmaw::StateId_Options, 1.5f, false},
    {"players", Snapmaw::StateId_SelectPlayer, 1.5f, true},
    {"game", Snapmaw::StateId_Game, 2.5f, false},
    {"decision", Snapmaw::StateId_DoubleOrNothing, 2.0f, false},
    {"risk", Snapmaw::StateId_RiskAll, 1.5f, false},
    {"quit", Snapmaw::StateId_Quit, 0.4f, false},
};

class ScreenTour {
public:
    static constexpr float kStep = 0.02f;

    // Makes the manager and the screens; the view is width x height at the
    // game's 2:3 aspect.
    ScreenTour(int width, int height) : m_scale(static_cast<float>(width) / 640.0f)
    {
        setenv("ALSOFT_DRIVERS", "null", 1);
        m_manager = Tolva::GameManager::Instance();
        m_manager->Resize(width, height, 2.0f / 3.0f);
        Tolva::GlobalRandom().Seed(4321);
        Tolva::Settings::Instance()->Set(Tolva::Setting_MultiPlayer, false);
        Tolva::Settings::Instance()->Set(Tolva::Setting_2, false);
        Snapmaw::RegisterScreens(m_manager);
        Tick();
    }
    ~ScreenTour()
    {
        Snapmaw::DestroyCrocodile();
        Snapmaw::DestroyChips();
        Snapmaw::DestroyFly();
        Tolva::GameManager::DestroyInstance();
    }
    ScreenTour(const ScreenTour &) = delete;
    ScreenTour &operator=(const ScreenTour &) = delete;

    Tolva::GameManager *Manager() const { return m_manager; }
    Tolva::GameState *Current() const { return m_manager->CurrentState(); }

    // Runs the tour up to and including `stop` (they must be asked for in
    // order); answers whether that screen is showing.
    bool Visit(const TourStop &stop)
    {
        Tolva::Settings::Instance()->Set(Tolva::Setting_MultiPlayer, stop.multiPlayer);
        if (stop.screen == Snapmaw::StateId_DoubleOrNothing) {
            BiteTheTooth();
        } else if (Current() == nullptr || Current()->Id() != stop.screen) {
            m_manager->RequestState(stop.screen);
        }
        for (int i = 0; i < 400 && Current()->Id() != stop.screen; ++i) {
            Step();
            Tick();
        }
        if (Current()->Id() != stop.screen) {
            return false;
        }
        const int frames = static_cast<int>(stop.seconds / kStep + 0.5f);
        for (int i = 0; i < frames; ++i) {
            Step();
        }
        return Current()->Id() == stop.screen;
    }

    // One frame of the current screen with the fixed frame time.
    void Step()
    {
        m_manager->GetInput().BeginFrame();
        Current()->SetFrameTime(kStep);
        Current()->Update();
    }

    void Draw() { m_manager->Draw(); }

private:
    // A manager tick whose own frame time is nil, so that switching screens
    // does not depend on the clock.
    void Tick()
    {
        m_manager->SetMaxFrameTime(0.0f);
        m_manager->Tick();
    }

    void BiteTheTooth()
    {
        Snapmaw::Crocodile *croc = Snapmaw::GetCrocodile(m_manager->GetSoundManager());
        const Tolva::Vector2 &at = croc->BiteToothScreenPosition();
        Tolva::TouchEvent event;
        // Touches come in panel pixels; the tooth points are on the 640 x 960 screen.
        event.x = at.x * m_scale;
        event.y = at.y * m_scale;
        event.phase = Tolva::TouchPhase_Down;
        event.id = 1;
        m_manager->GetInput().Push(event);
        Step();
        event.phase = Tolva::TouchPhase_Up;
        m_manager->GetInput().Push(event);
        Step();
    }

    float m_scale;
    Tolva::GameManager *m_manager = nullptr;
};

} // namespace TestSupport
