// A screen layout: the items, animations and named variables of one screen.
// Variables are the channel between game code and layouts: game code writes
// values that keys follow and conditions test, touch handlers and keys write
// values that game code polls.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Hash.h"
#include "engine/core/RefCounting.h"
#include "engine/core/String.h"
#include "engine/layout/LayoutValues.h"

namespace Tolva {

class SoundManager;
class MusicManager;
class Texture2D;
class Font;
class Model;
class Layout;
class Layout_Animation;

// Base of items, animations and animation items: a hashed name and the owner.
class Layout_Object {
public:
    Layout_Object(NameHash name, Layout *layout) : m_name(name), m_layout(layout) {}
    virtual ~Layout_Object() = default;
    Layout_Object(const Layout_Object &) = delete;
    Layout_Object &operator=(const Layout_Object &) = delete;

    NameHash Name() const { return m_name; }
    Layout *Owner() const { return m_layout; }

protected:
    NameHash m_name;
    Layout *m_layout;
};

// One drawable thing: a picture, a text, or a model it only holds.
class Layout_Item : public Layout_Object {
public:
    static constexpr unsigned kFlagOpaque = 1u;

    Layout_Item(NameHash name, Layout *layout);
    ~Layout_Item() override;

    // Fetches the named picture, font or model from the resource registry;
    // a picture without a given size takes the texture's size.
    void LoadResources();
    // Draws with the current values (copied in by the animation item).
    void Draw();
    // Draws the quad, pie or text of the current values.
    void Render(Texture2D *texture, Font *font);

    Texture2D *GetTexture() const { return m_texture.Get(); }
    Font *GetFont() const { return m_font.Get(); }
    Model *GetModel() const { return m_model.Get(); }

    NameHash pictureName = 0;
    NameHash fontName = 0;
    NameHash modelName = 0;
    float charWidth = -1.0f;
    unsigned flags = 0;
    StringDyn text;
    Layout_Values values;
    Layout_Values baseValues;

private:
    void DrawPie(const struct Layout_Quad &quad);
    void DrawText(Font *font, const float colour[4]);

    SmartPointer<Texture2D> m_texture;
    SmartPointer<Font> m_font;
    SmartPointer<Model> m_model;
};

class Layout {
public:
    static constexpr unsigned kVariableSlots = 256;

    // Either manager may be null: sounds or music then stay silent.
    Layout(SoundManager *sounds, MusicManager *music);
    ~Layout();
    Layout(const Layout &) = delete;
    Layout &operator=(const Layout &) = delete;

    // Building (the loader's side).
    Layout_Item *AddItem(NameHash name);
    Layout_Animation *AddAnimation(NameHash name);
    // The first item defined with this name, or null.
    Layout_Item *FindItem(NameHash name) const;
    Layout_Animation *FindAnimation(NameHash name) const;
    unsigned ItemCount() const { return m_items.Count(); }
    Layout_Item *Item(unsigned i) const { return i < m_items.Count() ? m_items[i] : nullptr; }
    unsigned AnimationCount() const { return m_animations.Count(); }
    Layout_Animation *Animation(unsigned i) const { return i < m_animations.Count() ? m_animations[i] : nullptr; }
    // After loading: every item loads its resources, every animation prepares its timelines.
    void Prepare();
    void SetCoordinates(const float rect[4]);
    const float *Coordinates() const { return m_coords; }

    // Variables.
    // The variable's text, or the shared empty string when it was never written.
    const StringDyn &GetVariable(NameHash name) const;
    const StringDyn &GetVariable(const char *name) const { return GetVariable(HashName(name)); }
    // Applies a variable expression ("+1", "=$other", "~$x", "5", ...); a write
    // to a 257th distinct name does nothing.
    void SetVariable(NameHash name, const char *expression);
    void SetVariable(const char *name, const char *expression) { SetVariable(HashName(name), expression); }
    void SetInt(NameHash name, long n);
    void SetInt(const char *name, long n) { SetInt(HashName(name), n); }
    void SetFloat(NameHash name, float x);
    void SetFloat(const char *name, float x) { SetFloat(HashName(name), x); }
    // Mode 0: the text equals `text`; mode 1: it differs; other modes: false.
    bool TestVariable(NameHash name, const StringDyn &text, int mode) const;
    // "$name" gives the variable's text; anything else is answered as it is.
    const StringDyn &Resolve(const StringDyn &text) const;
    const char *Resolve(const char *text) const;
    void ClearVariables();
    // The kVariableSlots variable slots (a name of 0 marks a free one).
    const Layout_Variable *VariableSlots() const { return m_variables; }

    // Running.
    // Time 0, no current or pending animation, no variables.
    void Reset();
    // Drops every item and animation, for reading a file again into this layout.
    void DropContent();
    // Asks for the animation with this name; it starts at the next update.
    void PlayAnimation(NameHash name);
    void PlayAnimation(const char *name) { PlayAnimation(HashName(name)); }
    Layout_Animation *CurrentAnimation() const { return m_current; }
    void ResetTime() { m_time = 0.0f; }
    float Time() const { return m_time; }

    // One frame with the first finger's normalised position and whether it is down.
    void Update(float dt, float u, float v, bool down);
    void Draw();
    // Draws behind what was drawn so far with depth: at the far end of the
    // depth range, writing no depth, only where nothing nearer lies. A
    // backdrop drawn this way after opaque 3D content costs only the pixels
    // that show (what lies in front must be opaque: nothing blends over it).
    void DrawBehind();
    // Orthographic projection of the coordinate rectangle, identity model-view.
    void SetProjection() const;

    // Audio through the managers; nothing without them.
    void PreloadSound(NameHash name);
    void PlaySound(NameHash name);
    void PreloadSong(NameHash name);
    void PlaySong(NameHash name);
    void SetMasterVolume(float v);
    void SetMusicVolume(float v);

    SoundManager *Sounds() const { return m_sounds; }
    MusicManager *Music() const { return m_music; }

private:
    // The slot holding `name`, or the first free one; null when the table is full.
    Layout_Variable *SlotFor(NameHash name);

    float m_time = 0.0f;
    Layout_Animation *m_current = nullptr;
    Layout_Animation *m_pending = nullptr;
    Array<Layout_Item *, DeletePolicy_Delete> m_items;
    Array<Layout_Animation *, DeletePolicy_Delete> m_animations;
    Layout_Variable *m_variables;
    float m_coords[4] = {0.0f, 0.0f, 480.0f, 320.0f};
    SoundManager *m_sounds;
    MusicManager *m_music;
};

} // namespace Tolva
