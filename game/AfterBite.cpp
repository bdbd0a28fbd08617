// The screens after the bite: the decision, and the card-shuffle game.
#include "engine/audio/SoundManager.h"
#include "engine/app/GameManager.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/data/Settings.h"
#include "engine/layout/Layout.h"
#include "engine/layout/LayoutAnimation.h"
#include "game/Chips.h"
#include "game/Fly.h"
#include "game/ScreenIds.h"
#include "game/Screens.h"

#include <cmath>
#include <cstring>

namespace Snapmaw {

namespace {

constexpr Tolva::NameHash kChoice = Tolva::HashName("choice");
constexpr Tolva::NameHash kCardsClosed = Tolva::HashName("cards_closed");
constexpr Tolva::NameHash kSelectedCard = Tolva::HashName(kSelectedCardVariable);
constexpr Tolva::NameHash kOpenCards = Tolva::HashName(kOpenCardsVariable);
constexpr Tolva::NameHash kBittenText = Tolva::HashName(kBittenTextVariable);

// The decision comes up where the teeth were, while a player may still be
// tapping at them: its buttons wait until every finger has stayed off the
// screen this long.
constexpr float kDecisionCalmTime = 0.6f;

enum Choice { Choice_PlayAgain = 1, Choice_RiskAll = 2, Choice_Menu = 3 };

// Another game: through the player selection when seats are to be chosen
// anew (multi-player on, keeping the players off), which starts its own
// music; else straight into the game with the music running.
void NextGame(Tolva::GameState &state)
{
    const Tolva::Settings *settings = state.GetSettings();
    if (settings->IsOn(Tolva::Setting_MultiPlayer) && !settings->IsOn(Tolva::Setting_2)) {
        state.SetKeepMusic(false);
        if (Tolva::Layout *exit = state.GetLayout(Tolva::LayoutSlot_Exit)) {
            exit->SetFloat(kMusicFadeVariable, 0.0f);
        }
        state.Manager()->RequestState(StateId_SelectPlayer);
    } else {
        state.Manager()->RequestState(StateId_Game);
    }
}

void DrawScreen(Tolva::GameState &state, bool withChips)
{
    Tolva::Layout *main = state.GetLayout(Tolva::LayoutSlot_Main);
    if (main != nullptr) {
        main->Draw();
        main->SetProjection();
    }
    if (Fly *fly = GetFly()) {
        fly->Draw();
    }
    // Over the fly: nothing covers the loser's chip.
    if (withChips) {
        GetChips()->Draw();
    }
    if (!state.IsFinished(Tolva::LayoutSlot_Enter)) {
        state.GetLayout(Tolva::LayoutSlot_Enter)->Draw();
    }
    if (!state.IsFinished(Tolva::LayoutSlot_Exit)) {
        state.GetLayout(Tolva::LayoutSlot_Exit)->Draw();
    }
}

} // namespace

void BackToMenu(Tolva::GameState &state)
{
    if (Fly *fly = GetFly()) {
        fly->Leave();
    }
    state.SetKeepMusic(false);
    Tolva::Layout *exit = state.GetLayout(Tolva::LayoutSlot_Exit);
    if (exit != nullptr) {
        exit->SetFloat(kMusicFadeVariable, 0.0f);
    }
    // The request starts the exit layout's "main"; the way back to the menu
    // plays its "slow" instead, so it is chosen after the request, once.
    if (state.Manager()->NextState() == nullptr) {
        state.Manager()->RequestState(StateId_MainMenu);
        if (exit != nullptr) {
            exit->PlayAnimation("slow");
        }
    }
}

DoubleOrNothing::DoubleOrNothing() : GameState(StateId_DoubleOrNothing)
{
    SetCalmTime(kDecisionCalmTime);
}

const char *DoubleOrNothing::BittenText(Tolva::StringDyn &text)
{
    const Chips *chips = GetChips();
    if (!chips->IsMultiPlayer()) {
        return "You got bitten!";
    }
    text.Format("%s got bitten!", Chips::ColourName(chips->Get(chips->Current()).colour));
    return text.CStr();
}

bool DoubleOrNothing::Enter()
{
    LoadLayout(Tolva::LayoutSlot_Enter, "layout_enter_quick.xml");
    LoadLayout(Tolva::LayoutSlot_Main, "layout_doubleornothing.xml");
    LoadLayout(Tolva::LayoutSlot_Exit, "layout_exit_quick.xml");
    m_choice = 0;
    GetChips()->SetMode(ChipsMode_Over);
    // Alone, the text speaks to the player; else it names the loser's colour,
    // whose chip then fades in below it.
    Tolva::StringDyn words;
    m_text.Assign("=");
    m_text.Append(BittenText(words));
    m_layouts[Tolva::LayoutSlot_Main]->SetVariable(kBittenText, m_text.CStr());
    CreateOrRestFly(m_soundManager)->Start(0.1f, 5.0f, 1.2f, Tolva::Vector2(440.0f, 620.0f), 180.0f);
    SetKeepMusic(true);
    LoadAheadAfter(m_manager, Id());
    return true;
}

void DoubleOrNothing::Update()
{
    const float dt = m_frameTime;
    GameState::Update();
    Fly *fly = GetFly();
    fly->Update(dt, *m_input);
    GetChips()->Update(dt, *m_input, false, true);

    if (m_choice == 0) {
        m_choice = static_cast<int>(m_layouts[Tolva::LayoutSlot_Main]->GetVariable(kChoice).ToInt());
        if (m_choice != 0) {
            fly->Leave();
            if (m_choice == Choice_PlayAgain) {
                NextGame(*this);
            } else if (m_choice == Choice_RiskAll) {
                m_manager->RequestState(StateId_RiskAll);
            }
        }
    }
    if (IsFinished(Tolva::LayoutSlot_Main)) {
        BackToMenu(*this);
    }
}

void DoubleOrNothing::Draw()
{
    DrawScreen(*this, true);
}

RiskAll::RiskAll() : GameState(StateId_RiskAll)
{
}

bool RiskAll::Enter()
{
    LoadLayout(Tolva::LayoutSlot_Enter, "layout_enter_quick.xml");
    LoadLayout(Tolva::LayoutSlot_Main, "layout_riskall.xml");
    LoadLayout(Tolva::LayoutSlot_Exit, "layout_exit_quick.xml");
    if (m_soundManager != nullptr) {
        m_winSound = m_soundManager->Load(kCardWinSound);
        m_missSound = m_soundManager->Load(kCardMissSound);
    }
    m_phase = Phase_Waiting;
    SetKeepMusic(true);
    CreateOrRestFly(m_soundManager);
    LoadAheadAfter(m_manager, Id());
    return true;
}

// The name of card i's object: "card<i>".
namespace {

void CardObject(char (&name)[6], unsigned i)
{
    std::memcpy(name, "cardx", 6);
    name[4] = static_cast<char>('0' + i);
}

} // namespace

void RiskAll::WriteCards()
{
    static_assert(kCardXVariables.count == 3 && kCardYVariables.count == 3, "a pair of place variables per card");
    Tolva::Layout *main = m_layouts[Tolva::LayoutSlot_Main];
    Tolva::StringDyn name;
    for (unsigned i = 0; i < 3; ++i) {
        m_text.Format("%f", m_cards[i].position.x);
        kCardXVariables.Spell(i, name);
        main->SetVariable(name.CStr(), m_text.CStr());
        m_text.Format("%f", m_cards[i].position.y);
        kCardYVariables.Spell(i, name);
        main->SetVariable(name.CStr(), m_text.CStr());
    }
}

void RiskAll::Shuffle(float dt)
{
    Tolva::Layout *main = m_layouts[Tolva::LayoutSlot_Main];
    m_timer -= m_speed * dt;
    if (m_timer <= 0.0f) {
        // Finish the running swap: each card settles on the other's place.
        if (m_first != m_second) {
            Card &a = m_cards[m_first];
            Card &b = m_cards[m_second];
            a.position = b.home;
            b.position = a.home;
            a.home = a.position;
            b.home = b.position;
        }
        m_timer = 1.0f;
        do {
            m_first = static_cast<int>(Tolva::RandomInt() % 3);
            m_second = static_cast<int>(Tolva::RandomInt() % 3);
        } while (m_first == m_second);

        // The moving pair is drawn over the third card.
        if (Tolva::Layout_Animation *animation = main->CurrentAnimation()) {
            char name[6];
            CardObject(name, static_cast<unsigned>(m_first));
            animation->BringToFront(animation->FindItem(name));
            CardObject(name, static_cast<unsigned>(m_second));
            animation->BringToFront(animation->FindItem(name));
        }

        if (--m_swapsLeft == 0) {
            // The shuffle is over; the fly may settle on an outer card.
            const Card &card = m_cards[(Tolva::RandomInt() & 1u) != 0 ? 2 : 0];
            const Tolva::Vector2 point(card.position.x, card.position.y);
            const float delay = Tolva::RandomFloat();
            const float stay = 4.0f + 2.0f * Tolva::RandomFloat();
            GetFly()->Start(0.1f, stay, delay, point, 120.0f);
            m_phase = Phase_Picking;
            main->SetInt(kSelectedCard, -1);
        }
    }

    // The pair swaps heights while bulging out to opposite sides of the middle.
    const float c = Tolva::kPi * (1.0f - m_timer);
    const float blend = (1.0f - std::cos(c)) / 2.0f;
    Card &a = m_cards[m_first];
    Card &b = m_cards[m_second];
    a.position.x = 320.0f + 100.0f * std::sin(c);
    a.position.y = a.home.y + (b.home.y - a.home.y) * blend;
    b.position.x = 320.0f - 100.0f * std::sin(c);
    b.position.y = b.home.y + (a.home.y - b.home.y) * blend;
    WriteCards();
}

void RiskAll::Update()
{
    const float dt = m_frameTime;
    Tolva::Layout *main = m_layouts[Tolva::LayoutSlot_Main];
    switch (m_phase) {
    case Phase_Waiting:
        if (main->GetVariable(kCardsClosed).ToInt() == 2) {
            m_phase = Phase_Shuffling;
            Tolva::StringDyn name;
            for (unsigned i = 0; i < 3; ++i) {
                kCardXVariables.Spell(i, name);
                const float x = static_cast<float>(main->GetVariable(name.CStr()).ToFloat());
                kCardYVariables.Spell(i, name);
                const float y = static_cast<float>(main->GetVariable(name.CStr()).ToFloat());
                m_cards[i].position.Set(x, y, 0.0f);
                m_cards[i].home = m_cards[i].position;
            }
        }
        m_timer = 0.0f;
        m_first = 0;
        m_second = 0;
        m_swapsLeft = static_cast<int>(Tolva::RandomInt() % 15 + 15);
        m_speed = 3.0f + 3.0f * Tolva::RandomFloat();
        break;
    case Phase_Shuffling:
        Shuffle(dt);
        break;
    case Phase_Picking: {
        const long pick = main->GetVariable(kSelectedCard).ToInt();
        if (pick >= 0) {
            if (m_soundManager != nullptr) {
                m_soundManager->Play(pick == 1 ? m_winSound : m_missSound);
            }
            m_phase = Phase_Result;
            m_timer = 6.0f;
            main->SetInt(kOpenCards, pick);
        }
        break;
    }
    case Phase_Result:
        m_timer -= dt;
        if (m_timer < 0.0f) {
            NextGame(*this);
            GetFly()->Leave();
        }
        break;
    default:
        break;
    }

    GameState::Update();
    GetFly()->Update(dt, *m_input);
    if (IsFinished(Tolva::LayoutSlot_Main)) {
        BackToMenu(*this);
    }
}

void RiskAll::Draw()
{
    DrawScreen(*this, false);
}

bool DoubleOrNothing::OnBack()
{
    // As the Menu button, once no other choice has been made.
    if (m_choice != 0) {
        return false;
    }
    m_choice = Choice_Menu;
    BackToMenu(*this);
    return true;
}

bool RiskAll::OnBack()
{
    // As the Menu button, which takes a touch at any time.
    BackToMenu(*this);
    return true;
}

} // namespace Snapmaw
