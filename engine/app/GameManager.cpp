#include "engine/app/GameManager.h"

#include "engine/audio/MusicManager.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Random.h"
#include "engine/data/HighScores.h"
#include "engine/data/PathBuilder.h"
#include "engine/data/Resources.h"
#include "engine/data/Settings.h"
#include "engine/graphics/GLContext.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Texture.h"
#include "engine/layout/Layout.h"
#include "engine/layout/LayoutFromXML.h"

#include <chrono>
#include <cstdlib>
#include <system_error>

namespace Tolva {

// A picture loaded ahead: its file, read in the frame, and the pixels that
// the decoding thread made of it.
struct DecodedPicture {
    NameHash id = 0;
    std::unique_ptr<FileData> file;
    Image image;
    bool decoded = false;
};

namespace {

GameManager *g_instance = nullptr;
bool g_exitHookInstalled = false;
bool g_deferAudio = false;

// Lets go of the references in the list and empties it.
void ReleaseAll(Array<RefCounting *, DeletePolicy_NoDelete> &list)
{
    for (unsigned i = 0; i < list.Count(); ++i) {
        list[i]->Release();
    }
    list.Clear();
}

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

void GameManager::DeferAudioStart(bool on)
{
    g_deferAudio = on;
}

GameManager::GameManager()
    : m_resources(Resources::Instance()),
      m_highScores(HighScores::Instance()),
      m_settings(Settings::Instance())
{
    SeedGlobalRandomFromClock();
    m_soundManager = new SoundManager();
    m_audioPending = g_deferAudio;
    if (!m_audioPending) {
        m_soundManager->Init();
    }
    m_musicManager = new MusicManager();
    m_musicManager->Init();
    m_resources->LoadList();
}

GameManager::~GameManager()
{
    if (m_decoding.valid()) {
        m_decoding.wait();
    }
    ReleaseAll(m_held);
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
    if (m_framesDrawn > 0) {
        SpareFrameWork();
    }
}

bool GameManager::IsQuiet() const
{
    return m_current != nullptr && m_next == nullptr && m_current->HasEntered() && m_input.IsIdle();
}

bool GameManager::IsStill() const
{
    return IsQuiet() && m_current->HoldsStill() && m_current->UntouchedFor() >= kStillAfter;
}

float GameManager::FrameInterval() const
{
    const bool ambient = IsQuiet() && (m_current->MovesSlowly() || m_current->HoldsStill());
    return ambient ? kAmbientFrameInterval : 0.0f;
}

void GameManager::SetHostVariable(const char *name, const char *text)
{
    const NameHash id = HashName(name);
    for (unsigned i = 0; i < kHostVariables; ++i) {
        if (m_hostNames[i] == id || m_hostNames[i] == 0) {
            m_hostNames[i] = id;
            m_hostTexts[i].Assign("=");
            m_hostTexts[i].Append(text);
            return;
        }
    }
}

void GameManager::ApplyHostVariables(Layout *layout) const
{
    for (unsigned i = 0; i < kHostVariables && m_hostNames[i] != 0; ++i) {
        layout->SetVariable(m_hostNames[i], m_hostTexts[i].CStr());
    }
}

void GameManager::AddAhead(NameHash id)
{
    for (unsigned i = 0; i < m_ahead.Count(); ++i) {
        if (m_ahead[i] == id) {
            return;
        }
    }
    m_ahead.Add(id);
}

void GameManager::LoadAhead(const char *const *names, unsigned count)
{
    for (unsigned i = 0; i < count; ++i) {
        AddAhead(HashName(names[i]));
    }
}

void GameManager::LoadAheadLayout(const char *fileName)
{
    if (!m_aheadHeld) {
        ListAheadLayout(fileName);
        return;
    }
    StringDyn *name = new StringDyn(fileName);
    if (m_aheadLayouts.Add(name) == 0) {
        delete name;
    }
}

void GameManager::ListAheadLayout(const char *fileName)
{
    // The names the layout uses, as the content checker hears them; its
    // problems are told when the screen loads it.
    class Names : public Diagnostics {
    public:
        explicit Names(GameManager *manager) : m_manager(manager) {}
        void Problem(Severity, int, const char *) override {}
        void Uses(NameUse use, const char *name, int) override
        {
            if (use != NameUse_VariableRead && use != NameUse_VariableWritten) {
                m_manager->AddAhead(HashName(name));
            }
        }

    private:
        GameManager *m_manager;
    } names(this);
    LayoutFromXML::ListNames(PathBuilder::Instance()->Build(fileName, PathKind_Resource).CStr(), names);
}

void GameManager::SpareFrameWork()
{
    // The programs first: the first screen's next frames draw with them,
    // while it plays no sound (opening the device can take a browser long).
    if (Renderer::PrepareNextProgram()) {
        return;
    }
    if (m_audioPending) {
        m_audioPending = false;
        m_soundManager->Init();
        return;
    }
    if (m_decoding.valid()) {
        FinishDecoding(false);
        return;
    }
    if (!m_aheadHeld && m_aheadLayouts.Count() > 0) {
        ListAheadLayout(m_aheadLayouts[0]->CStr());
        m_aheadLayouts.RemoveAt(0);
        return;
    }
    while (!m_aheadHeld && m_aheadNext < m_ahead.Count()) {
        if (LoadOneAhead(m_ahead[m_aheadNext++])) {
            return;
        }
    }
}

bool GameManager::LoadOneAhead(NameHash id)
{
    Resource *entry = m_resources->Find(id);
    // Sounds need the device; without one they are not asked for at all.
    if (entry == nullptr || (entry->Kind() == ResourceKind_Sound && !m_soundManager->IsOpen())) {
        return false;
    }
    if (entry->Kind() == ResourceKind_Music) {
        // Songs are the music manager's: it opens the player now and keeps
        // it while the current screen keeps its music.
        m_musicManager->Load(id);
        return true;
    }
    if (m_decodingThread && entry->Kind() == ResourceKind_Texture && entry->LoadedObject() == nullptr) {
        std::unique_ptr<DecodedPicture> picture(new DecodedPicture);
        picture->id = id;
        picture->file.reset(new FileData(entry->Path().CStr(), PathKind_Full));
        if (picture->file->Size() > 0) {
            // The thread touches nothing but the picture it is handed. Where
            // no thread can be made, pictures load in the frame from now on.
            try {
                m_decoding = std::async(std::launch::async, [](std::unique_ptr<DecodedPicture> p) {
                    p->decoded = DecodeImageFile(*p->file, p->image);
                    return p;
                }, std::move(picture));
                return true;
            } catch (const std::system_error &) {
                m_decodingThread = false;
            }
        }
        // A file that cannot be read is left to the registry's own load.
    }
    RefCounting *object = m_resources->LoadAhead(id);
    if (object != nullptr && m_held.Add(object) == 0) {
        object->Release();
    }
    return true;
}

void GameManager::FinishDecoding(bool wait)
{
    if (!m_decoding.valid() ||
        (!wait && m_decoding.wait_for(std::chrono::seconds(0)) != std::future_status::ready)) {
        return;
    }
    std::unique_ptr<DecodedPicture> picture = m_decoding.get();
    auto *entry = dynamic_cast<TResource<Texture2D> *>(m_resources->Find(picture->id));
    // Whatever went wrong is met again, and told, by the registry's own load.
    if (entry == nullptr || entry->Object() != nullptr || !picture->decoded) {
        return;
    }
    Texture2D *texture = new Texture2D(picture->id);
    texture->SetParams(entry->Params());
    if (!texture->LoadFromImage(picture->image)) {
        texture->Release();
        return;
    }
    entry->Adopt(texture);
    texture->AddRef();
    if (m_held.Add(texture) == 0) {
        texture->Release();
    }
}

void GameManager::Switch(float dt)
{
    // A picture still being decoded is waited for: the new screen needs it.
    FinishDecoding(true);
    // What was loaded ahead stays held until the new screen has taken it.
    Array<RefCounting *, DeletePolicy_NoDelete> held;
    for (unsigned i = 0; i < m_held.Count(); ++i) {
        if (held.Add(m_held[i]) == 0) {
            m_held[i]->Release();
        }
    }
    m_held.Clear();
    m_ahead.Clear();
    m_aheadLayouts.Clear();
    m_aheadNext = 0;
    if (m_audioPending && m_current != nullptr) {
        // A screen after the first one may play sounds.
        m_audioPending = false;
        m_soundManager->Init();
    }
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
    ReleaseAll(held);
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
    ++m_framesDrawn;
    m_stillShown = IsStill();
}

void GameManager::Resize(int width, int height, float aspect)
{
    m_stillShown = false;
    SetClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    SetViewport(width, height, aspect);
}

} // namespace Tolva
