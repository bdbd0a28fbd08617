// One game on the crocodile.
#include "engine/app/GameManager.h"
#include "engine/core/Haptics.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/data/Settings.h"
#include "engine/layout/Layout.h"
#include "game/Chips.h"
#include "game/Crocodile.h"
#include "game/Fly.h"
#include "game/ScreenIds.h"
#include "game/Screens.h"

namespace Snapmaw {

namespace {

// Hashed at compile time, so the lookups in Update do not hash the names each frame.
constexpr Tolva::NameHash kNextPlayer = Tolva::HashName(kNextPlayerVariable);
constexpr Tolva::NameHash kGameOver = Tolva::HashName(kGameOverVariable);

// Now and then the fly settles near the biting tooth as a hint.
constexpr float kHintChance = 0.02f;
// Fly::Start puts its target on a circle of this radius round the tooth's point, so the hint lands
// beside the tooth, not on it.
constexpr float kHintRadius = 32.0f;

// How long a first Esc waits for the second one that leaves the game.
constexpr float kLeaveWindow = 3.0f;
constexpr Tolva::NameHash kLeaveAsked = Tolva::HashName(kLeaveAskedVariable);

// The bite's buzz, where the device vibrates and the player has not switched
// it off: short, a jolt rather than a hum.
constexpr int kBiteBuzzMilliseconds = 60;

} // namespace

InGame::InGame() : GameState(StateId_Game)
{
    SetKeepMusic(true);
}

InGame::~InGame()
{
    delete m_backdrop;
}

// Sets up a fresh game: SetMode draws a new biting tooth and frees the pressed ones, and the flags
// of the last game are cleared. The fly must exist before the first Update or Draw, which use
// GetFly without a null test.
bool InGame::Enter()
{
    LoadLayout(Tolva::LayoutSlot_Enter, "layout_enter_quick.xml");
    LoadLayout(Tolva::LayoutSlot_Main, "layout_ingame.xml");
    LoadLayout(Tolva::LayoutSlot_Exit, "layout_exit_quick.xml");
    // This state owns the backdrop, so one left from an earlier Enter goes before the pointer is
    // overwritten.
    delete m_backdrop;
    m_backdrop = LoadLayout(3, "layout_ingame_backdrop.xml");
    m_backdrop->PlayAnimation("main");

    GetCrocodile(m_soundManager)->SetMode(Crocodile_Mode_Game);
    Chips *chips = GetChips();
    chips->SetMode(ChipsMode_Play);
    m_layouts[Tolva::LayoutSlot_Main]->SetInt(kMultiPlayerVariable, chips->IsMultiPlayer() ? 1 : 0);
    // A fly still out from the last game would point at the old biting tooth, so it is put to
    // rest.
    CreateOrRestFly(m_soundManager);
    m_leaveAsked = 0.0f;
    m_bitten = false;
    LoadAheadAfter(m_manager, Id());
    return true;
}

// The first call opens the leave window and a second within 3 seconds goes to the menu. After the
// bite it answers false and does nothing, as the game is already on its way to the next state.
bool InGame::OnBack()
{
    if (m_bitten) {
        return false;
    }
    if (m_leaveAsked > 0.0f) {
        m_leaveAsked = 0.0f;
        m_layouts[Tolva::LayoutSlot_Main]->SetInt(kLeaveAsked, 0);
        BackToMenu(*this);
        return true;
    }
    m_leaveAsked = kLeaveWindow;
    m_layouts[Tolva::LayoutSlot_Main]->SetInt(kLeaveAsked, 1);
    return true;
}

void InGame::Leave()
{
    delete m_backdrop;
    // Null keeps the destructor and the next Enter from deleting it again.
    m_backdrop = nullptr;
    GameState::Leave();
}

// The crocodile moves first, and its result decides the rest of the frame: whose turn it is, the
// hint, the buzz and the change of state. Bitten comes back on every frame from the press until
// the bite timer runs out, so whatever must happen once is guarded by m_bitten.
void InGame::Update()
{
    const float dt = m_frameTime;
    Crocodile *crocodile = GetCrocodile(m_soundManager);
    Chips *chips = GetChips();
    Fly *fly = GetFly();
    Tolva::Layout *main = m_layouts[Tolva::LayoutSlot_Main];

    const Crocodile_Result result = crocodile->Update(dt, *m_input, true);
    if (result == Crocodile_Result_ToothPressed) {
        const float delay = Tolva::RandomFloat();
        const float stay = 2.0f + 2.0f * Tolva::RandomFloat();
        fly->Start(kHintChance, stay, delay, crocodile->BiteToothScreenPosition(), kHintRadius);
        chips->NextPlayer();
    } else if (result == Crocodile_Result_Bitten) {
        // m_bitten is set only further down, so this holds on the first bitten frame alone and the
        // device buzzes once.
        if (!m_bitten && m_manager->GetSettings()->IsOn(Tolva::Setting_Vibration)) {
            Tolva::Vibrate(kBiteBuzzMilliseconds);
        }
        main->SetInt(kGameOver, 1);
        // The game ends when the main layout has finished or, failing that, at BiteOver, 8.5
        // seconds after the bite (34 units at 4 a second).
        if (IsFinished(Tolva::LayoutSlot_Main)) {
            fly->Leave();
            m_manager->RequestState(StateId_DoubleOrNothing);
        }
    } else if (result == Crocodile_Result_BiteOver) {
        fly->Leave();
        m_manager->RequestState(StateId_DoubleOrNothing);
    }
    if ((result == Crocodile_Result_Nothing || result == Crocodile_Result_ToothPressed) &&
        main->GetVariable(kNextPlayer).ToBool()) {
        // Cleared before the turn passes, so that one request does not move the turn again on the
        // next frame.
        main->SetInt(kNextPlayer, 0);
        chips->NextPlayer();
    }
    if (result == Crocodile_Result_Bitten || result == Crocodile_Result_BiteOver) {
        m_bitten = true;
    }
    if (m_leaveAsked > 0.0f) {
        m_leaveAsked -= dt;
        // A bite closes the window as well as the time running out, so the layout's flag does not
        // stay set into the end of the game.
        if (m_leaveAsked <= 0.0f || m_bitten) {
            m_leaveAsked = 0.0f;
            main->SetInt(kLeaveAsked, 0);
        }
    }
    const bool fastFade = result == Crocodile_Result_Bitten || result == Crocodile_Result_BiteOver;
    chips->Update(dt, *m_input, false, fastFade);
    if (m_backdrop != nullptr) {
        m_backdrop->Update(dt, 0.0f, 0.0f, false);
    }
    // Runs after the Start above, so a fly sent in this frame already counts this frame off its
    // delay.
    fly->Update(dt, *m_input);
    GameState::Update();
}

void InGame::Draw()
{
    // The backdrop is drawn behind the crocodile, after it.
    GetCrocodile(m_soundManager)->Draw(m_backdrop);
    Tolva::Layout *main = m_layouts[Tolva::LayoutSlot_Main];
    main->Draw();
    // Chips and fly are drawn in reference-screen coordinates even when the
    // layout had nothing to draw.
    main->SetProjection();
    GetChips()->Draw();
    GetFly()->Draw();
    // The enter and exit layouts come last, so that they cover the chips and the fly too, and are
    // left out once they have finished.
    if (!IsFinished(Tolva::LayoutSlot_Enter)) {
        m_layouts[Tolva::LayoutSlot_Enter]->Draw();
    }
    if (!IsFinished(Tolva::LayoutSlot_Exit)) {
        m_layouts[Tolva::LayoutSlot_Exit]->Draw();
    }
}

} // namespace Snapmaw
