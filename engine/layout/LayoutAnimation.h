// The animated side of a layout: animations made of animation items, each
// choosing one condition block per frame and running its timeline of keys.
#pragma once

#include "engine/core/Array.h"
#include "engine/layout/Layout.h"

namespace Tolva {

class Layout_AnimationItem;

// A point on a timeline: values, the curve to the next key and arrival events.
struct Layout_Key {
    Layout_Key(float writtenTime, NameHash curve) : time(writtenTime), interpolation(curve) {}
    ~Layout_Key() = default;
    Layout_Key(const Layout_Key &) = delete;
    Layout_Key &operator=(const Layout_Key &) = delete;

    float time;          // as written: seconds after the previous key (first key: its start)
    float start = 0.0f;  // on the block's timeline
    float end = 0.0f;    // start of the next key
    NameHash interpolation;
    float timeOffset = 0.0f; // > 0 jumps ahead, < 0 loops back
    Layout_Values values;
    StringDyn animation; // animation to switch to on arrival, or a $ reference
    Array<Layout_Variable *, DeletePolicy_Delete> expressions;
    float smoothing = 0.0f;
    bool toFront = false;
    NameHash sound = 0;
    NameHash music = 0;
};

// A condition block: chosen when its variable test holds; runs its keys.
class Layout_If {
public:
    // The most times one update re-evaluates the timeline for time offsets
    // that land on further keys with offsets.
    static constexpr unsigned kMaxOffsetHops = 8;

    explicit Layout_If(Layout_AnimationItem *owner);
    ~Layout_If() = default;
    Layout_If(const Layout_If &) = delete;
    Layout_If &operator=(const Layout_If &) = delete;

    Layout_Key *AddKey(float time, NameHash interpolation);
    void Prepare();
    void Restart();
    void Update(float time, float dt);
    void StartBlend(float length);
    // Runs touch handler 0 (enter), 1 (leave) or 2 (click) and its sound.
    void Fire(unsigned index);

    unsigned KeyCount() const { return m_keys.Count(); }
    Layout_Key *Key(unsigned i) const { return i < m_keys.Count() ? m_keys[i] : nullptr; }
    Layout_Key *LastKey() const { return m_lastKey; }
    float BlendLeft() const { return m_blendLeft; }

    NameHash condition = 0;
    StringDyn compared;
    int mode = 0;
    float start = 0.0f;
    bool rewind = false;
    bool startFromLastTime = false;
    float leaveBlendTime = 0.0f;
    Layout_Variable handlers[3];
    NameHash handlerSounds[3] = {0, 0, 0};

private:
    void Evaluate(float time, float dt, unsigned hops);
    void RunExpressions(const Layout_Key &key);

    Layout_AnimationItem *m_owner;
    Array<Layout_Key *, DeletePolicy_Delete> m_keys;
    Layout_Key *m_lastKey = nullptr;
    Layout_Values m_blendStart;
    float m_blendLeft = 0.0f;
    float m_blendLength = 0.0f;
};

enum Layout_Hit {
    Layout_Hit_Outside = 0,
    Layout_Hit_Hit = 1,
    Layout_Hit_Touchable = 2,
};

// One item's part in an animation.
class Layout_AnimationItem : public Layout_Object {
public:
    Layout_AnimationItem(Layout_Item *item, Layout_Animation *animation);
    ~Layout_AnimationItem() override = default;

    // Appends a block that starts with this item's default handlers.
    Layout_If *AddBlock();
    void Prepare();
    void Update(float time, float dt);
    Layout_Hit HitTest(float x, float y, float rect[4]) const;
    void Fire(unsigned index);
    void Draw();

    Layout_Item *GetItem() const { return m_item; }
    Layout_Animation *GetAnimation() const { return m_animation; }
    unsigned BlockCount() const { return m_blocks.Count(); }
    Layout_If *Block(unsigned i) const { return i < m_blocks.Count() ? m_blocks[i] : nullptr; }
    Layout_If *CurrentBlock() const { return m_currentBlock; }
    void Restart();

    bool touchable = false;
    bool leaveTracking = true;
    Layout_Values values;
    float lastTime = 0.0f;
    Layout_Variable handlers[3];
    NameHash handlerSounds[3] = {0, 0, 0};

private:
    Layout_Item *m_item;
    Layout_Animation *m_animation;
    Array<Layout_If *, DeletePolicy_Delete> m_blocks;
    Layout_If *m_currentBlock = nullptr;
};

class Layout_Animation : public Layout_Object {
public:
    Layout_Animation(NameHash name, Layout *layout) : Layout_Object(name, layout) {}
    ~Layout_Animation() override = default;

    Layout_AnimationItem *AddItem(Layout_Item *item);
    void Prepare();
    void Restart();
    void Update(float time, float dt, float x, float y, bool down);
    void Draw();
    Layout_AnimationItem *FindItem(const char *name) const { return FindItem(HashName(name)); }
    Layout_AnimationItem *FindItem(NameHash name) const;
    void BringToFront(Layout_AnimationItem *item);

    unsigned ItemCount() const { return m_items.Count(); }
    Layout_AnimationItem *Item(unsigned i) const { return i < m_items.Count() ? m_items[i] : nullptr; }
    Layout_AnimationItem *DrawnItem(unsigned i) const { return i < m_drawOrder.Count() ? m_drawOrder[i] : nullptr; }
    Layout_AnimationItem *Pressed() const { return m_pressed; }

    float timeCap = 0.0f;

private:
    Array<Layout_AnimationItem *, DeletePolicy_Delete> m_items;
    Array<Layout_AnimationItem *, DeletePolicy_NoDelete> m_drawOrder;
    Layout_AnimationItem *m_pressed = nullptr;
    float m_pressedRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace Tolva
