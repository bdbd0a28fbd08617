#include "engine/app/GameManager.h"

#include "engine/audio/MusicManager.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Random.h"
#include "engine/data/HighScores.h"
#include "engine/data/Resources.h"
#include "engine/data/Settings.h"
#include "engine/graphics/GLContext.h"

#include <cstdlib>

namespace Tolva {

namespace {

GameManager *g_instance = nullptr;
bool g_exitHookInstalled = false;

void DestroyAtExit()
{
    GameManager::DestroyInstance();
}

} // namespace

GameManager *GameManager::Instance()
{
    if (g_instance == nullptr) {
        // Made before its services' destruction is scheduled, so the manager
        // goes before the registry and the stores it uses.
        g_instance = new GameManager();
        if (!g_exitHookInstalled) {
            g_exitHookInstalled = true;
            std::atexit(DestroyAtExit);
        }
    }
    return g_instance;
}

void GameManager::DestroyInstance()
{
    GameManager *instance = g_instance;
    g_instance = nullptr;
    delete instance;
}

GameManager::GameManager()
    : m_resources(Resources::Instance()),
      m_highScores(HighScores::Instance()),
      m_settings(Settings::Instance())
{
    SeedGlobalRandomFromClock();
    m_soundManager = new SoundManager();
    m_soundManager->Init();
    m_musicManager = new MusicManager();
    m_musicManager->Init();
    m_resources->LoadList();
}

GameManager::~GameManager()
{
    m_states.Clear();
    delete m_musicManager;
    delete m_soundManager;
}

void GameManager::AddState(GameState *state)
{
    if (state == nullptr || m_states.Add(state) == 0) {
        return;
    }
    if (m_current == nullptr && m_next == nullptr) {
        m_next = state;
    }
}

void GameManager::RequestState(uint32_t id)
{
    if (m_next != nullptr || (m_current != nullptr && m_current->Id() == id)) {
        return;
    }
    for (unsigned i = 0; i < m_states.Count(); ++i) {
        if (m_states[i]->Id() == id) {
            m_next = m_states[i];
            break;
        }
    }
    if (m_current != nullptr) {
        m_current->StartLayout(LayoutSlot_Exit);
    }
}

void GameManager::Tick()
{
    m_input.BeginFrame();
    m_timer.Tick();
    m_musicManager->Update();

    float dt = static_cast<float>(m_timer.ElapsedSeconds());
    if (dt > m_maxFrameTime) {
        dt = m_maxFrameTime;
    }

    if (m_next != nullptr && (m_current == nullptr || m_current->IsFinished(LayoutSlot_Exit))) {
        Switch(dt);
    } else if (m_current != nullptr) {
        m_current->SetFrameTime(dt);
        m_current->Update();
    }
}

void GameManager::Switch(float dt)
{
    if (m_current != nullptr) {
        m_current->Leave();
        m_soundManager->StopAll();
        if (!m_current->KeepsMusic()) {
            m_musicManager->StopAll();
        }
        m_resources->UnloadUnused();
        m_previous = m_current;
    } else {
        m_previous = m_next;
    }
    m_current = m_next;
    m_next = nullptr;

    m_current->Enter();
    m_current->StartLayout(LayoutSlot_Enter);
    m_current->StartLayout(LayoutSlot_Main);
    m_current->SetFrameTime(dt);
    m_current->Update();
    // Loading the new screen took time that belongs to no frame.
    m_timer.Reset();
}

void GameManager::Draw()
{
    ClearBuffers();
    if (m_current != nullptr) {
        m_current->Draw();
    }
    SwapGLBuffers();
}

void GameManager::Resize(int width, int height, float aspect)
{
    SetClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    SetViewport(width, height, aspect);
}

} // namespace Tolva
