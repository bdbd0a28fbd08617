#include "engine/app/GameState.h"

#include "engine/app/GameManager.h"
#include "engine/data/PathBuilder.h"
#include "engine/layout/Layout.h"
#include "engine/layout/LayoutAnimation.h"
#include "engine/layout/LayoutFromXML.h"

namespace Tolva {

namespace {
constexpr NameHash kFinished = HashName("finished");
} // namespace

GameState::GameState(uint32_t id)
    : m_manager(GameManager::Instance()),
      m_input(&m_manager->GetInput()),
      m_soundManager(m_manager->GetSoundManager()),
      m_musicManager(m_manager->GetMusicManager()),
      m_resources(m_manager->GetResources()),
      m_highScores(m_manager->GetHighScores()),
      m_settings(m_manager->GetSettings()),
      m_id(id)
{
}

GameState::~GameState()
{
    DeleteLayouts();
}

void GameState::DeleteLayouts()
{
    for (Layout *&layout : m_layouts) {
        delete layout;
        layout = nullptr;
    }
    for (Layout *&layout : m_loaded) {
        layout = nullptr;
    }
}

bool GameState::Enter()
{
    return true;
}

void GameState::Leave()
{
    DeleteLayouts();
}

void GameState::Update()
{
    if (!m_entered) {
        // Looked at without IsFinished, which would hide the transition's
        // last frame from Draw.
        const Layout *enter = m_layouts[LayoutSlot_Enter];
        m_entered = enter == nullptr || m_finished[LayoutSlot_Enter] || enter->GetVariable(kFinished).ToBool();
    }
    if (!m_armed) {
        // Any finger on the screen, or one still lifting its tap, starts the calm again.
        if (!m_entered || m_input->PressedCount() > 0) {
            m_calm = 0.0f;
        } else {
            m_calm += m_frameTime;
            m_armed = m_calm >= m_calmTime;
        }
    }
    m_untouched = m_entered && m_input->IsIdle() ? m_untouched + m_frameTime : 0.0f;
    // Once armed, every finger had been lifted, so a finger down began after.
    // One that is not accepted is handed on as lifted: the layouts still run,
    // but nothing is pressed.
    const bool pressed = m_armed && m_input->IsPressed(0);
    const Vector2 &position = m_input->Position(0);
    for (Layout *layout : m_layouts) {
        if (layout != nullptr) {
            layout->Update(m_frameTime, position.x, position.y, pressed);
        }
    }
}

void GameState::Draw()
{
    if (m_layouts[LayoutSlot_Main] != nullptr) {
        m_layouts[LayoutSlot_Main]->Draw();
    }
    if (!IsFinished(LayoutSlot_Enter)) {
        m_layouts[LayoutSlot_Enter]->Draw();
    }
    if (!IsFinished(LayoutSlot_Exit)) {
        m_layouts[LayoutSlot_Exit]->Draw();
    }
}

Layout *GameState::LoadLayout(unsigned slot, const char *fileName)
{
    Layout *layout = new Layout(m_soundManager, m_musicManager);
    LayoutFromXML::Load(layout, PathBuilder::Instance()->Build(fileName, PathKind_Resource).CStr());
    m_manager->ApplyHostVariables(layout);
    if (slot < LayoutSlot_Count) {
        delete m_layouts[slot];
        m_layouts[slot] = layout;
        m_finished[slot] = true;
    }
    if (slot < kRecordedSlots) {
        m_loaded[slot] = layout;
        m_loadedFiles[slot].Assign(fileName);
    }
    return layout;
}

unsigned GameState::ReloadLayouts(const char *fileName)
{
    unsigned count = 0;
    for (unsigned slot = 0; slot < kRecordedSlots; ++slot) {
        Layout *layout = m_loaded[slot];
        // A slot layout that was since replaced or dropped is not this one.
        if (layout == nullptr || (slot < LayoutSlot_Count && layout != m_layouts[slot]) ||
            !m_loadedFiles[slot].Equals(StringDyn(fileName))) {
            continue;
        }
        Layout_Variable kept[Layout::kVariableSlots];
        for (unsigned i = 0; i < Layout::kVariableSlots; ++i) {
            kept[i].name = layout->VariableSlots()[i].name;
            kept[i].text.Assign(layout->VariableSlots()[i].text);
        }
        const NameHash playing = layout->CurrentAnimation() != nullptr ? layout->CurrentAnimation()->Name() : 0;
        LayoutFromXML::Load(layout, PathBuilder::Instance()->Build(fileName, PathKind_Resource).CStr());
        StringDyn expression;
        for (const Layout_Variable &variable : kept) {
            if (variable.name != 0) {
                expression.Assign("=");
                expression.Append(variable.text);
                layout->SetVariable(variable.name, expression.CStr());
            }
        }
        if (playing != 0 && layout->FindAnimation(playing) != nullptr) {
            layout->PlayAnimation(playing);
        } else {
            layout->PlayAnimation("main");
        }
        layout->ResetTime();
        ++count;
    }
    return count;
}

void GameState::StartLayout(unsigned slot)
{
    if (slot == LayoutSlot_Enter) {
        // A finger that is down now went down before the screen was there.
        m_entered = false;
        m_armed = false;
        m_calm = 0.0f;
        m_untouched = 0.0f;
    }
    if (slot >= LayoutSlot_Count || m_layouts[slot] == nullptr) {
        return;
    }
    m_layouts[slot]->PlayAnimation("main");
    m_layouts[slot]->ResetTime();
    m_finished[slot] = false;
}

bool GameState::IsFinished(unsigned slot)
{
    if (slot >= LayoutSlot_Count || m_layouts[slot] == nullptr || m_finished[slot]) {
        return true;
    }
    if (m_layouts[slot]->GetVariable(kFinished).ToBool()) {
        // Reported on the next call, so the frame that set it is still drawn.
        m_finished[slot] = true;
    }
    return false;
}

void GameState::SetKeepMusic(bool on)
{
    if (on) {
        m_flags |= kFlagKeepMusic;
    } else {
        m_flags &= ~kFlagKeepMusic;
    }
}

} // namespace Tolva
