// The main menu and the player selection.
#include "engine/audio/SoundManager.h"
#include "engine/app/GameManager.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/Util.h"
#include "engine/data/HighScores.h"
#include "engine/data/Settings.h"
#include "engine/layout/Layout.h"
#include "game/Chips.h"
#include "game/Crocodile.h"
#include "game/ScreenIds.h"
#include "game/Screens.h"
#include "game/Sprite.h"
#include "game/StartContent.h"

#include <cmath>

namespace Snapmaw {

namespace {

constexpr Tolva::NameHash kPushedButton = Tolva::HashName("pushed_button");
constexpr Tolva::NameHash kSelectedButton = Tolva::HashName("selected_button");
constexpr Tolva::NameHash kAngle = Tolva::HashName(kArrowAngleVariable);
// Written 1 while the chip screen says that at least two chips are needed
// (and that a second tap on the arrow plays alone), else 0.
constexpr Tolva::NameHash kNotice = Tolva::HashName(kNoticeVariable);

// A highlight fades in or out over 0.2 seconds.
constexpr float kHighlightRate = 5.0f;

// How long after its entry a screen's own items are still sliding in.
constexpr float kSettleTime = 2.0f;

// The arrow: a press within this radius of the screen centre spins it.
constexpr float kArrowRadius = 72.0f;
constexpr float kSpinSpeed = 360.0f;     // degrees per second at the start
constexpr float kDeceleration = 20.0f;   // degrees per second squared
constexpr float kBrakedSpeed = 10.0f;    // the most a braked arrow keeps
constexpr float kSettleRate = 10.0f;     // how fast the arrow settles on its target
constexpr float kTargetLead = 5.0f;      // degrees the free spin stops short of the chip

} // namespace

void MainMenu::LoadAheadAfterSplash(Tolva::GameManager *manager)
{
    LoadAheadNames(manager, kMenuStartContent, sizeof kMenuStartContent / sizeof kMenuStartContent[0]);
}

MainMenu::MainMenu() : GameState(StateId_MainMenu)
{
    m_highScores->Setup(3, 10, 16);
}

MainMenu::~MainMenu()
{
    delete m_backdrop;
}

bool MainMenu::Enter()
{
    const Tolva::GameState *previous = m_manager->PreviousState();
    const bool fromSplash = previous != nullptr && previous->Id() == StateId_Splash;
    LoadLayout(Tolva::LayoutSlot_Enter, fromSplash ? kMenuEnterFromSplash : "layout_enter.xml");
    LoadLayout(Tolva::LayoutSlot_Main, kMenuButtons);
    LoadLayout(Tolva::LayoutSlot_Exit, kMenuExit);
    delete m_backdrop;
    m_backdrop = LoadLayout(3, kMenuBackdrop);
    m_backdrop->PlayAnimation("main");

    GetCrocodile(m_soundManager)->SetMode(Crocodile_Mode_Menu);
    m_highlighted = -1;
    for (float &level : m_levels) {
        level = 0.0f;
    }
    m_shownFor = 0.0f;
    SetKeepMusic(true);
    LoadAheadAfter(m_manager, Id());
    return true;
}

bool MainMenu::MovesSlowly() const
{
    // Once the buttons have slid in and no highlight fades, only the idling
    // crocodile and the floating title move.
    return m_shownFor >= kSettleTime && m_highlighted < 0 && m_levels[0] + m_levels[1] + m_levels[2] <= 0.0f;
}

void MainMenu::Leave()
{
    delete m_backdrop;
    m_backdrop = nullptr;
    GameState::Leave();
}

void MainMenu::Update()
{
    m_shownFor += m_frameTime;
    Tolva::Layout *menu = m_layouts[Tolva::LayoutSlot_Main];
    long target = menu != nullptr ? menu->GetVariable(kPushedButton).ToInt() : 0;
    if (target != 0) {
        // Without the multi-player switch "play" goes straight into a game.
        if (target == StateId_SelectPlayer && !m_settings->IsOn(Tolva::Setting_MultiPlayer)) {
            target = StateId_Game;
        }
        m_manager->RequestState(static_cast<uint32_t>(target));
    } else if (menu != nullptr) {
        const Tolva::StringDyn &selected = menu->GetVariable(kSelectedButton);
        m_highlighted = selected.IsEmpty() ? -1 : static_cast<int>(selected.ToInt());
    } else {
        m_highlighted = -1;
    }

    const float step = m_frameTime * kHighlightRate;
    for (unsigned i = 0; i < kButtonFillVariables.count; ++i) {
        if (static_cast<int>(i) == m_highlighted) {
            m_levels[i] = m_levels[i] + step > 1.0f ? 1.0f : m_levels[i] + step;
        } else if (target == 0) {
            m_levels[i] = m_levels[i] - step < 0.0f ? 0.0f : m_levels[i] - step;
        }
        if (menu != nullptr) {
            kButtonFillVariables.Spell(i, m_text);
            menu->SetFloat(m_text.CStr(), m_levels[i]);
        }
    }

    GetCrocodile(m_soundManager)->Update(m_frameTime, *m_input, false);
    if (m_backdrop != nullptr) {
        m_backdrop->Update(m_frameTime, 0.0f, 0.0f, false);
    }
    GameState::Update();
}

void MainMenu::Draw()
{
    // The backdrop is drawn behind the crocodile, after it.
    GetCrocodile(m_soundManager)->Draw(m_backdrop);
    GameState::Draw();
}

SelectPlayer::SelectPlayer() : GameState(StateId_SelectPlayer)
{
    m_angle = Tolva::RandomFloat() * 360.0f;
}

bool SelectPlayer::Enter()
{
    const Tolva::GameState *previous = m_manager->PreviousState();
    const bool fromMenu = previous != nullptr && previous->Id() == StateId_MainMenu;
    LoadLayout(Tolva::LayoutSlot_Enter, fromMenu ? "layout_enter.xml" : "layout_enter_quick.xml");
    LoadLayout(Tolva::LayoutSlot_Main, "layout_selectplayer.xml");
    LoadLayout(Tolva::LayoutSlot_Exit, "layout_exit_quick.xml");

    m_wait = 0.0f;
    m_spinning = false;
    m_circleSound = m_soundManager != nullptr ? m_soundManager->Load(kArrowSpinSound) : 0;
    GetChips()->SetMode(ChipsMode_Select);
    m_targetChip = nullptr;
    m_done = false;
    m_notice = false;
    m_arrowHeld = true;
    m_shownFor = 0.0f;
    SetKeepMusic(true);
    LoadAheadAfter(m_manager, Id());
    return true;
}

bool SelectPlayer::MovesSlowly() const
{
    // The hub breathes and placed chips fade in; the arrow stands still.
    return m_shownFor >= kSettleTime && !m_spinning && !m_done;
}

void SelectPlayer::StartSpin()
{
    m_spinning = true;
    m_braked = false;
    m_touchWasDown = true;
    if (m_soundManager != nullptr) {
        m_soundManager->Play(m_circleSound);
    }
    m_wait = 18.0f;
    m_speed = kSpinSpeed;
    m_targetChip = GetChips()->ChooseStartPlayer();
    // A spin from speed 360 + s travels about 3240 + 18 s degrees before it stops.
    if (m_targetChip != nullptr) {
        m_targetAngle = m_targetChip->angle;
        m_speed += (kDeceleration / 360.0f) * (m_targetAngle - kTargetLead - m_angle);
    } else {
        m_targetAngle = Tolva::RandomFloat() * 360.0f;
        m_speed += m_targetAngle / 18.0f;
    }
}

void SelectPlayer::UpdateSpin(float dt)
{
    const bool pressedNow = m_input->PressedCount() == 1;
    if (pressedNow && !m_touchWasDown) {
        // A fresh touch brakes the arrow.
        m_braked = true;
        if (m_soundManager != nullptr) {
            m_soundManager->Stop(m_circleSound);
        }
        if (m_speed > kBrakedSpeed) {
            m_speed = kBrakedSpeed;
        }
    }
    m_touchWasDown = pressedNow;
    m_wait -= dt;
    m_angle += m_speed * dt;
    if (m_angle >= 360.0f) {
        m_angle -= 360.0f;
    }
    m_speed -= kDeceleration * dt;
    if (m_speed <= 0.0f) {
        m_speed = 0.0f;
        if (m_targetChip == nullptr || std::fabs(m_angle - m_targetAngle) < 0.1f) {
            m_spinning = false;
            m_done = true;
            m_wait = 1.0f;
        }
    }
    if ((m_targetChip != nullptr || m_braked) && m_speed < kBrakedSpeed) {
        m_angle = Tolva::LerpAngle(m_angle, m_targetAngle, kSettleRate * dt);
    }
}

void SelectPlayer::UpdateArrowPress(const Chips *chips)
{
    // A second chip placed answers the notice.
    if (chips->IsMultiPlayer()) {
        m_notice = false;
    }
    // Like the layouts' buttons, the arrow takes only a fresh press, once
    // the screen takes presses at all.
    const bool fresh = !m_arrowHeld && TakesPresses();
    m_arrowHeld = m_input->PressedCount() > 0;
    if (!fresh || chips->WasTouched() || m_input->PressedCount() != 1) {
        return;
    }
    const Tolva::Vector2 &touch = m_input->Position(0);
    const float px = touch.x * kScreenWidth - kScreenWidth / 2.0f;
    const float py = touch.y * kScreenHeight - kScreenHeight / 2.0f;
    if (std::sqrt(px * px + py * py) > kArrowRadius) {
        return;
    }
    if (chips->IsMultiPlayer() || m_notice) {
        // Fewer than two chips play alone, once the notice has said so.
        m_notice = false;
        StartSpin();
    } else {
        m_notice = true;
    }
}

void SelectPlayer::Update()
{
    const float dt = m_frameTime;
    m_shownFor += dt;
    Chips *chips = GetChips();
    chips->Update(dt, *m_input, !m_spinning, false);

    Tolva::Layout *main = m_layouts[Tolva::LayoutSlot_Main];
    Tolva::Layout *exit = m_layouts[Tolva::LayoutSlot_Exit];
    if (m_done) {
        m_wait -= dt;
        if (m_wait <= 0.0f) {
            SetKeepMusic(false);
            if (exit != nullptr) {
                exit->SetFloat(kMusicFadeVariable, 0.0f);
            }
            m_manager->RequestState(StateId_Game);
        }
    } else {
        if (m_spinning) {
            UpdateSpin(dt);
        } else {
            UpdateArrowPress(chips);
        }
        if (main != nullptr) {
            main->SetFloat(kAngle, m_angle);
            main->SetInt(kNotice, m_notice ? 1 : 0);
        }
    }

    if (IsFinished(Tolva::LayoutSlot_Main) && m_manager->NextState() == nullptr) {
        // The request starts the exit layout's "main"; the way back to the
        // menu plays its "slow" instead, so it is chosen after the request.
        m_manager->RequestState(StateId_MainMenu);
        if (exit != nullptr) {
            exit->PlayAnimation("slow");
        }
    }
    GameState::Update();
}

void SelectPlayer::Draw()
{
    if (m_layouts[Tolva::LayoutSlot_Main] != nullptr) {
        m_layouts[Tolva::LayoutSlot_Main]->Draw();
        m_layouts[Tolva::LayoutSlot_Main]->SetProjection();
    }
    GetChips()->Draw();
    if (!IsFinished(Tolva::LayoutSlot_Enter)) {
        m_layouts[Tolva::LayoutSlot_Enter]->Draw();
    }
    if (!IsFinished(Tolva::LayoutSlot_Exit)) {
        m_layouts[Tolva::LayoutSlot_Exit]->Draw();
    }
}

bool MainMenu::OnBack()
{
    // As the Quit button.
    m_manager->RequestState(StateId_Quit);
    return true;
}

bool SelectPlayer::OnBack()
{
    // As the Back button; not once the arrow has chosen and the game is coming.
    if (m_done || m_manager->NextState() != nullptr) {
        return false;
    }
    m_manager->RequestState(StateId_MainMenu);
    if (Tolva::Layout *exit = m_layouts[Tolva::LayoutSlot_Exit]) {
        exit->PlayAnimation("slow");
    }
    return true;
}

} // namespace Snapmaw
