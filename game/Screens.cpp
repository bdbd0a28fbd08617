#include "game/Screens.h"

#include "engine/audio/MusicManager.h"
#include "engine/audio/SoundManager.h"
#include "engine/app/GameManager.h"
#include "engine/data/Settings.h"
#include "engine/layout/Layout.h"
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
