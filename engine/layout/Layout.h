// A screen layout: the items, animations and named variables of one screen.
// Variables are the channel between game code and layouts.
#pragma once

#include "engine/core/Hash.h"
#include "engine/core/String.h"

namespace Tolva {

class SoundManager;
class MusicManager;

struct Layout_Variable {
    NameHash name = 0; // 0 marks a free slot
    StringDyn text;
};

class Layout {
public:
    static constexpr unsigned kVariableSlots = 256;

    Layout(SoundManager *sounds, MusicManager *music);
    ~Layout();
    Layout(const Layout &) = delete;
    Layout &operator=(const Layout &) = delete;

    // The variable's text, or the shared empty string when it was never written.
    const StringDyn &GetVariable(NameHash name) const;
    const StringDyn &GetVariable(const char *name) const { return GetVariable(HashName(name)); }
    // Writes a variable; a write to a 257th distinct name does nothing.
    void SetVariable(NameHash name, const char *value);
    void SetVariable(const char *name, const char *value) { SetVariable(HashName(name), value); }
    void ClearVariables();

    // Asks for the animation with this name; it starts at the next update.
    void PlayAnimation(const char *name);
    void ResetTime() { m_time = 0.0f; }
    float Time() const { return m_time; }

    // One frame with the first finger's normalised position and whether it is down.
    void Update(float dt, float u, float v, bool down);
    void Draw();

    SoundManager *Sounds() const { return m_sounds; }
    MusicManager *Music() const { return m_music; }

private:
    // The slot holding `name`, or the first free one; null when the table is full.
    Layout_Variable *SlotFor(NameHash name);

    SoundManager *m_sounds;
    MusicManager *m_music;
    float m_time = 0.0f;
    NameHash m_pendingAnimation = 0;
    NameHash m_currentAnimation = 0;
    Layout_Variable *m_variables;
};

} // namespace Tolva
