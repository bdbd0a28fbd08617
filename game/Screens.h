// The eight Snapmaw screens. Each draws and reacts through its layout files;
// the code here loads them into the three slots (main, entry and exit
// transition), exchanges a few layout variables with them and asks the
// manager for the next screen.
#pragma once

#include "engine/app/GameState.h"
#include "engine/core/Hash.h"
#include "engine/core/Vector.h"
#include "game/ContentNames.h"

#include <cstddef>
#include <cstdint>

namespace Tolva {
class GameManager;
class Layout;
}

namespace Snapmaw {

struct Chip;
class Chips;

// Registers every screen of the game with the manager, the splash first;
// answers how many.
unsigned RegisterScreens(Tolva::GameManager *manager);

// Asks the manager to load ahead the `count` names: a layout file stands
// for everything it names, any other name is a resource's.
void LoadAheadNames(Tolva::GameManager *manager, const char *const *names, size_t count);

// Asks the manager to load ahead, while the screen `id` plays, what the
// screens it may lead to show first, the likeliest first, so that a screen
// change finds its pictures, fonts, models and sounds loaded.
void LoadAheadAfter(Tolva::GameManager *manager, uint32_t id);

// The way back to the main menu from a game screen: the fly leaves, the music
// fades out with the exit layout's slow cover, and the menu is requested.
void BackToMenu(Tolva::GameState &state);

// The in-game layout's variable that says whether the game is multi-player.
constexpr Tolva::NameHash kMultiPlayerVariable = Tolva::HashName(kMultiPlayerVariableName);

// The brand splash: plays its layout, then leads to the main menu.
class Quillon : public Tolva::GameState {
public:
    Quillon();
    bool Enter() override;
    void Update() override;
};

// Ends the program once its layout has played out.
class Quit : public Tolva::GameState {
public:
    Quit();
    bool Enter() override;
    void Update() override;
};

// Shows and edits the nine settings switches through "<key>_is_on" variables.
class Options : public Tolva::GameState {
public:
    Options();
    bool Enter() override;
    void Leave() override;
    void Update() override;
    bool OnBack() override;
    // Only the switches move, for a moment after a touch.
    bool HoldsStill() const override { return true; }

    void ExportSettings(Tolva::Layout *layout);
    // Answers whether any switch changed.
    bool ImportSettings(const Tolva::Layout *layout);
};

// The main menu, with the crocodile idling between its backdrop and the menu.
class MainMenu : public Tolva::GameState {
public:
    MainMenu();
    ~MainMenu() override;
    bool Enter() override;
    void Leave() override;
    void Update() override;
    bool OnBack() override;
    void Draw() override;
    bool MovesSlowly() const override;

    // Asks the manager to load ahead, while the splash plays, what the menu's
    // first frames after it show and play: what its layouts name and the
    // crocodile's own content.
    static void LoadAheadAfterSplash(Tolva::GameManager *manager);

    int Highlighted() const { return m_highlighted; }
    float Level(unsigned i) const { return i < kButtonFillVariables.count ? m_levels[i] : 0.0f; }

private:
    Tolva::Layout *m_backdrop = nullptr;
    float m_levels[kButtonFillVariables.count] = {};
    int m_highlighted = -1;
    float m_shownFor = 0.0f; // seconds since the entry
};

// The players drag their chips into seats; a spinning arrow picks who starts.
class SelectPlayer : public Tolva::GameState {
public:
    SelectPlayer();
    bool Enter() override;
    void Update() override;
    bool OnBack() override;
    void Draw() override;
    bool MovesSlowly() const override;

    float ArrowAngle() const { return m_angle; }
    float SpinSpeed() const { return m_speed; }
    bool IsSpinning() const { return m_spinning; }
    bool IsDone() const { return m_done; }
    bool IsBraked() const { return m_braked; }
    bool ShowsNotice() const { return m_notice; }
    float TargetAngle() const { return m_targetAngle; }
    const Chip *TargetChip() const { return m_targetChip; }

private:
    void UpdateSpin(float dt);
    void StartSpin();
    // A fresh press on the arrow: with two chips or more it spins; with
    // fewer the screen first says so, and a second press plays alone.
    void UpdateArrowPress(const Chips *chips);

    float m_wait = 0.0f;
    float m_speed = 0.0f;
    float m_angle = 0.0f;
    bool m_spinning = false;
    bool m_touchWasDown = false;
    bool m_braked = false;
    bool m_done = false;
    bool m_notice = false;   // says that two chips are needed
    bool m_arrowHeld = true; // a finger was down in the last frame
    float m_shownFor = 0.0f; // seconds since the entry
    Tolva::NameHash m_circleSound = 0;
    float m_targetAngle = 0.0f;
    Chip *m_targetChip = nullptr;
};

// One game on the crocodile: turns, the fly's rare hint, the bite.
class InGame : public Tolva::GameState {
public:
    InGame();
    ~InGame() override;
    bool Enter() override;
    void Leave() override;
    void Update() override;
    // The first Esc asks (the layout shows "leave_asked"), a second one within
    // a few seconds leaves for the menu; nothing once the crocodile has bitten.
    bool OnBack() override;
    void Draw() override;

    bool IsAskingToLeave() const { return m_leaveAsked > 0.0f; }

private:
    Tolva::Layout *m_backdrop = nullptr;
    float m_leaveAsked = 0.0f; // seconds left for a second Esc
    bool m_bitten = false;
};

// After the bite: play again, risk it all, or back to the menu.
class DoubleOrNothing : public Tolva::GameState {
public:
    DoubleOrNothing();
    bool Enter() override;
    void Update() override;
    bool OnBack() override;
    void Draw() override;

    int Choice() const { return m_choice; }
    // "You got bitten!" alone, else the loser's colour: "Red got bitten!".
    static const char *BittenText(Tolva::StringDyn &text);

private:
    int m_choice = 0;
};

// The shell game: three cards shuffled on screen, the player picks one.
class RiskAll : public Tolva::GameState {
public:
    enum Phase { Phase_Waiting = 0, Phase_Shuffling = 1, Phase_Picking = 2, Phase_Result = 3 };

    struct Card {
        Tolva::Vector3 position;
        Tolva::Vector3 home;
    };

    RiskAll();
    bool Enter() override;
    void Update() override;
    bool OnBack() override;
    void Draw() override;

    int CurrentPhase() const { return m_phase; }
    int SwapsLeft() const { return m_swapsLeft; }
    float Speed() const { return m_speed; }
    int First() const { return m_first; }
    int Second() const { return m_second; }
    const Card &GetCard(unsigned i) const { return m_cards[i < 3 ? i : 0]; }

private:
    void Shuffle(float dt);
    void WriteCards();

    int m_phase = Phase_Waiting;
    float m_timer = 0.0f;
    float m_speed = 0.0f;
    int m_first = 0;
    int m_second = 0;
    int m_swapsLeft = 0;
    Tolva::NameHash m_winSound = 0;
    Tolva::NameHash m_missSound = 0;
    Card m_cards[3];
};

} // namespace Snapmaw
