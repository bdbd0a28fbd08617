#include "game/Screens.h"

#include "engine/audio/MusicManager.h"
#include "engine/audio/SoundManager.h"
#include "engine/app/GameManager.h"
#include "engine/data/Settings.h"
#include "engine/layout/Layout.h"
#include "game/Chips.h"
#include "game/ScreenIds.h"
#include "game/StartContent.h"

namespace Snapmaw {

unsigned RegisterScreens(Tolva::GameManager *manager)
{
    Tolva::GameState *const screens[] = {
        new Quillon(), new MainMenu(), new SelectPlayer(), new InGame(),
        new Options(), new DoubleOrNothing(), new RiskAll(), new Quit(),
    };
    for (Tolva::GameState *screen : screens) {
        manager->AddState(screen);
    }
    return sizeof screens / sizeof screens[0];
}

namespace {

// What each screen's layouts name, by screen; a layout file stands for
// everything it names, any other name is a resource's.
const char *const kMenuContent[] = {"layout_enter.xml", SNAPMAW_MENU_CONTENT};
const char *const kGameContent[] = {"layout_enter_quick.xml", "layout_ingame_backdrop.xml", "layout_ingame.xml",
                                    kFlyTexture, kFlySound, "layout_exit_quick.xml"};
const char *const kOptionsContent[] = {"layout_enter.xml", "layout_options.xml", "layout_exit.xml"};
const char *const kPlayersContent[] = {"layout_enter.xml", "layout_selectplayer.xml", kArrowSpinSound,
                                       "layout_exit_quick.xml"};
const char *const kDecisionContent[] = {"layout_enter_quick.xml", "layout_doubleornothing.xml",
                                        "layout_exit_quick.xml"};
const char *const kRiskContent[] = {"layout_enter_quick.xml", "layout_riskall.xml", kCardWinSound, kCardMissSound,
                                    "layout_exit_quick.xml"};

template <size_t N>
void Ahead(Tolva::GameManager *manager, const char *const (&names)[N])
{
    LoadAheadNames(manager, names, N);
}

// The chips' pictures, which the seating and the game show.
void AheadChips(Tolva::GameManager *manager)
{
    for (unsigned colour = 0; colour < Chips::kCount; ++colour) {
        const char *name = Chips::TextureName(colour);
        manager->LoadAhead(&name, 1);
    }
}

} // namespace

void LoadAheadNames(Tolva::GameManager *manager, const char *const *names, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (IsLayoutFile(names[i])) {
            manager->LoadAheadLayout(names[i]);
        } else {
            manager->LoadAhead(&names[i], 1);
        }
    }
}

void LoadAheadAfter(Tolva::GameManager *manager, uint32_t id)
{
    switch (id) {
    case StateId_MainMenu:
        Ahead(manager, kGameContent);
        AheadChips(manager);
        Ahead(manager, kOptionsContent);
        Ahead(manager, kPlayersContent);
        break;
    case StateId_Options:
        Ahead(manager, kMenuContent);
        break;
    case StateId_SelectPlayer:
        Ahead(manager, kGameContent);
        AheadChips(manager);
        Ahead(manager, kMenuContent);
        break;
    case StateId_Game:
        Ahead(manager, kDecisionContent);
        Ahead(manager, kMenuContent);
        break;
    case StateId_DoubleOrNothing:
        Ahead(manager, kGameContent);
        Ahead(manager, kRiskContent);
        Ahead(manager, kMenuContent);
        break;
    case StateId_RiskAll:
        Ahead(manager, kGameContent);
        Ahead(manager, kMenuContent);
        break;
    default:
        break;
    }
}

Quillon::Quillon() : GameState(StateId_Splash)
{
}

bool Quillon::Enter()
{
    LoadLayout(Tolva::LayoutSlot_Main, kSplashLayout);
    // What the menu needs loads while the splash plays, so that the menu
    // follows without a pause.
    MainMenu::LoadAheadAfterSplash(m_manager);
    // The splash plays no music of its own; the menu's song, opened while the
    // splash shows, goes on into the menu.
    SetKeepMusic(true);
    return true;
}

void Quillon::Update()
{
    GameState::Update();
    if (IsFinished(Tolva::LayoutSlot_Main)) {
        m_manager->RequestState(StateId_MainMenu);
    }
    // The splash loads the first resources; a slow first frame must not be
    // cut short, and the limit stays for the rest of the run.
    m_manager->SetMaxFrameTime(1.0f);
}

Quit::Quit() : GameState(StateId_Quit)
{
}

bool Quit::Enter()
{
    LoadLayout(Tolva::LayoutSlot_Enter, "layout_enter.xml");
    LoadLayout(Tolva::LayoutSlot_Main, "layout_quit.xml");
    return true;
}

void Quit::Update()
{
    GameState::Update();
    if (IsFinished(Tolva::LayoutSlot_Main)) {
        m_manager->Stop();
    }
}

Options::Options() : GameState(StateId_Options)
{
    SetKeepMusic(true);
}

bool Options::Enter()
{
    LoadLayout(Tolva::LayoutSlot_Enter, "layout_enter.xml");
    LoadLayout(Tolva::LayoutSlot_Main, "layout_options.xml");
    LoadLayout(Tolva::LayoutSlot_Exit, "layout_exit.xml");
    ExportSettings(m_layouts[Tolva::LayoutSlot_Main]);
    LoadAheadAfter(m_manager, Id());
    return true;
}

void Options::Leave()
{
    // The layouts stay until the next entry replaces them with fresh ones.
}

void Options::Update()
{
    GameState::Update();
    if (ImportSettings(m_layouts[Tolva::LayoutSlot_Main])) {
        // Both volumes follow their switches at once.
        Tolva::SetMasterVolume(1.0f);
        m_musicManager->SetMusicVolume(1.0f);
    }
    if (IsFinished(Tolva::LayoutSlot_Main)) {
        m_manager->RequestState(StateId_MainMenu);
    }
}

bool Options::OnBack()
{
    // As the Back button.
    m_manager->RequestState(StateId_MainMenu);
    return true;
}

void Options::ExportSettings(Tolva::Layout *layout)
{
    if (layout == nullptr) {
        return;
    }
    for (unsigned bit = 0; bit < Tolva::Settings::kSwitches; ++bit) {
        SpellSwitchVariable(bit, m_text);
        layout->SetInt(m_text.CStr(), m_settings->IsOn(bit) ? 1 : 0);
    }
}

bool Options::ImportSettings(const Tolva::Layout *layout)
{
    if (layout == nullptr) {
        return false;
    }
    bool changed = false;
    for (unsigned bit = 0; bit < Tolva::Settings::kSwitches; ++bit) {
        SpellSwitchVariable(bit, m_text);
        const bool on = layout->GetVariable(m_text.CStr()).ToBool();
        if (on != m_settings->IsOn(bit)) {
            changed = true;
        }
        m_settings->Set(bit, on);
    }
    return changed;
}

} // namespace Snapmaw
