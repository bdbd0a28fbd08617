#include "engine/layout/Layout.h"

namespace Tolva {

Layout::Layout(SoundManager *sounds, MusicManager *music)
    : m_sounds(sounds), m_music(music), m_variables(new Layout_Variable[kVariableSlots])
{
}

Layout::~Layout()
{
    delete[] m_variables;
}

Layout_Variable *Layout::SlotFor(NameHash name)
{
    for (unsigned i = 0; i < kVariableSlots; ++i) {
        if (m_variables[i].name == name || m_variables[i].name == 0) {
            m_variables[i].name = name;
            return &m_variables[i];
        }
    }
    return nullptr;
}

const StringDyn &Layout::GetVariable(NameHash name) const
{
    for (unsigned i = 0; i < kVariableSlots; ++i) {
        if (m_variables[i].name == name) {
            return m_variables[i].text;
        }
        if (m_variables[i].name == 0) {
            break;
        }
    }
    return EmptyString;
}

void Layout::SetVariable(NameHash name, const char *value)
{
    Layout_Variable *slot = SlotFor(name);
    if (slot != nullptr) {
        slot->text.Assign(value);
    }
}

void Layout::ClearVariables()
{
    for (unsigned i = 0; i < kVariableSlots; ++i) {
        m_variables[i].name = 0;
        m_variables[i].text.Clear();
    }
}

void Layout::PlayAnimation(const char *name)
{
    const NameHash id = HashName(name);
    if (id != m_currentAnimation) {
        m_pendingAnimation = id;
    }
}

void Layout::Update(float dt, float /*u*/, float /*v*/, bool /*down*/)
{
    if (m_pendingAnimation != 0) {
        m_currentAnimation = m_pendingAnimation;
        m_pendingAnimation = 0;
    }
    if (m_currentAnimation != 0) {
        m_time += dt;
    }
}

void Layout::Draw()
{
}

} // namespace Tolva
