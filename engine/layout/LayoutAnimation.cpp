/*
 * Plays the timelines of a layout's animations. Each frame an animation first turns the finger's
 * state into handler calls, then updates its items, so a variable written by a touch already
 * counts in the same frame's conditions. Each animation item picks one block by testing variables,
 * and that block finds the key for the time and writes the blended result into the item's values.
 * Drawing later copies those values into the layout item. Prepare must have run before a timeline
 * is evaluated, as it computes the key starts.
 */
#include "engine/layout/LayoutAnimation.h"

#include <cmath>
#include <vector>

namespace Tolva {

// ---------------------------------------------------------------- Layout_If

Layout_If::Layout_If(Layout_AnimationItem *owner) : m_owner(owner)
{
    // A block starts with a copy of the item's handlers. Handlers set on the item later do not
    // reach blocks that already exist.
    for (unsigned i = 0; i < 3; ++i) {
        handlers[i].name = owner->handlers[i].name;
        handlers[i].text.Assign(owner->handlers[i].text);
        handlerSounds[i] = owner->handlerSounds[i];
    }
}

Layout_Key *Layout_If::AddKey(float time, NameHash interpolation)
{
    Layout_Key *key = new Layout_Key(time, interpolation);
    if (m_keys.Add(key) == 0) {
        delete key;
        return nullptr;
    }
    return key;
}

// Turns the keys as written into a timeline. The order matters: starts first, then the gaps
// between keys, which need the starts, and last the values simply carried forward. It can run
// again, because the written times are kept apart from the computed starts and ends.
void Layout_If::Prepare()
{
    Layout *layout = m_owner->Owner();
    m_owner->values.CopyFrom(m_owner->GetItem()->values);
    const unsigned n = m_keys.Count();
    if (n == 0) {
        return;
    }
    m_keys[0]->values.Inherit(m_owner->values);

    // Starts and ends. A key written with a negative (or unreadable) time
    // after the first would start before its predecessor and could never be
    // reached; it is taken to follow at once instead, so starts never fall.
    for (unsigned i = 0; i < n; ++i) {
        Layout_Key *key = m_keys[i];
        if (!std::isfinite(key->time) || (i > 0 && key->time < 0.0f)) {
            key->time = 0.0f;
        }
    }
    // A key's time is its delay after the previous key, so starts add up: times 1, 2 and 3 give
    // starts 1, 3 and 6. Each end is the next key's start, and the last key ends where it starts.
    for (unsigned i = 0; i < n; ++i) {
        Layout_Key *key = m_keys[i];
        key->start = i == 0 ? key->time : m_keys[i - 1]->end;
        key->end = key->start + (i + 1 < n ? (std::isfinite(m_keys[i + 1]->time) && m_keys[i + 1]->time > 0.0f
                                                  ? m_keys[i + 1]->time
                                                  : 0.0f)
                                            : 0.0f);
        if (key->sound != 0) {
            layout->PreloadSound(key->sound);
        }
        if (key->music != 0) {
            layout->PreloadSong(key->music);
        }
    }

    // Fill the kinds a middle key leaves out but its neighbours give, linearly
    // at the key's own time, from the previous key towards the first later
    // key that gives the kind. Done kind by kind with the next giver looked up
    // from a table, so long timelines prepare in linear time.
    if (n >= 3) {
        std::vector<unsigned> nextGiver(n, n);
        for (unsigned kind = 0; kind < Layout_ValueKind_Count; ++kind) {
            unsigned next = n;
            // Walks backwards, so each entry holds the nearest later key that gives this kind, or
            // n when there is none.
            for (unsigned j = n; j-- > 0;) {
                nextGiver[j] = next;
                if (m_keys[j]->values.Has(kind)) {
                    next = j;
                }
            }
            // Going forwards lets a filled key serve as the previous one for the next. With starts
            // 0, 1, 2 and 4, and only the outer keys giving 0 and 8, the second key gets 2 and the
            // third gets 2 + 6 / 3 = 4.
            for (unsigned i = 1; i + 1 < n; ++i) {
                Layout_Values &mine = m_keys[i]->values;
                const Layout_Values &previous = m_keys[i - 1]->values;
                const unsigned j = nextGiver[i];
                if (mine.Has(kind) || !previous.Has(kind) || j >= n) {
                    continue;
                }
                const float span = m_keys[j]->start - m_keys[i - 1]->start;
                const float f = span > 0.000001f ? (m_keys[i]->start - m_keys[i - 1]->start) / span : 1.0f;
                unsigned count = 0;
                Layout_Float *slots = mine.Slots(kind, count);
                const Layout_Float *from = previous.Slots(kind, count);
                const Layout_Float *to = m_keys[j]->values.Slots(kind, count);
                for (unsigned c = 0; c < count; ++c) {
                    slots[c].number = from[c].number + (to[c].number - from[c].number) * f;
                }
                mine.Mark(kind);
            }
        }
    }
    // What is still missing has no later giver and holds the previous key's value. Done before the
    // filling above, this would make every kind look given and the ramps would be lost.
    for (unsigned i = 1; i < n; ++i) {
        m_keys[i]->values.Inherit(m_keys[i - 1]->values);
    }
    for (NameHash sound : handlerSounds) {
        if (sound != 0) {
            layout->PreloadSound(sound);
        }
    }
}

// Forgetting the last key lets the first one shown play its sound and other entry effects again.
void Layout_If::Restart()
{
    start = 0.0f;
    m_blendLeft = 0.0f;
    m_lastKey = nullptr;
}

// Must be called while the item still shows the values of the block being left, since those become
// the start of the blend. A length of 0 also ends a blend left over from before.
void Layout_If::StartBlend(float length)
{
    if (length > 0.0f) {
        m_blendStart.CopyFrom(m_owner->values);
        m_blendLeft = length;
        m_blendLength = length;
    } else {
        m_blendLeft = 0.0f;
    }
}

// Runs on each evaluation, not just on entering a key, so "+1" here counts frames. The variables
// are written before bindings are resolved, so the key's own values can follow them in the same
// frame.
void Layout_If::RunExpressions(const Layout_Key &key)
{
    Layout *layout = m_owner->Owner();
    for (unsigned i = 0; i < key.expressions.Count(); ++i) {
        layout->SetVariable(key.expressions[i]->name, key.expressions[i]->text.CStr());
    }
}

void Layout_If::Update(float time, float dt)
{
    Evaluate(time, dt, 0);
}

// Finds the key for the time, follows its jump if it has one, and otherwise writes the item's
// values. Those come either from a running blend or from the mix of this key and the next.
void Layout_If::Evaluate(float time, float dt, unsigned hops)
{
    Layout *layout = m_owner->Owner();
    // A jump calls this function again, so lastTime ends up as the time landed on.
    m_owner->lastTime = time;
    const float t = time - start;
    const unsigned n = m_keys.Count();
    if (n == 0) {
        m_lastKey = nullptr;
        return;
    }
    unsigned k = 0;
    // Picks the last key that has started, relying on starts that never fall. Of several keys with
    // the same start the last one wins, and before the first start key 0 is used.
    for (unsigned i = 1; i < n && m_keys[i]->start <= t; ++i) {
        k = i;
    }
    Layout_Key *r = m_keys[k];
    RunExpressions(*r);

    // Jumps and loops evaluate the timeline again elsewhere. A chain of them
    // (an offset landing on another key with an offset) is followed a bounded
    // number of times; past that the key is shown as if it had none.
    if (r->timeOffset != 0.0f && hops < kMaxOffsetHops) {
        if (r->timeOffset > 0.0f) {
            Evaluate(time + r->timeOffset, dt, hops + 1);
        } else {
            // A negative offset repeats the stretch of length c before this key. For a key at 5
            // with offset -2, t = 5.5 gives 3 + fmod(5.5 - 1, 2) = 3.5, and so does t = 7.5. The
            // inner fmod makes the loop begin exactly when the key is reached.
            const float c = -r->timeOffset;
            Evaluate(start + (r->start - c) + std::fmod(t - std::fmod(r->start, c), c), dt, hops + 1);
        }
        // A key that jumps has run its expressions, but its values and entry effects are not used.
        return;
    }

    constexpr unsigned kCaptured = 1u << Layout_ValueKind_Captured;
    // Smoothing eases a bound position that changes under a key. The values from the last resolve
    // are kept before the bindings are read again; if a position number then differs, the item
    // glides from the old values over the smoothing time. The first pass only records, having
    // nothing to compare with.
    if (m_blendLeft <= 0.0f && r->smoothing > 0.0f) {
        const bool wasCaptured = (m_blendStart.present & kCaptured) != 0;
        m_blendStart.CopyFrom(r->values);
        m_blendStart.present |= kCaptured;
        r->values.ResolveBindings(*layout);
        if (wasCaptured) {
            for (unsigned i = 0; i < 3; ++i) {
                if (m_blendStart.position[i].number != r->values.position[i].number) {
                    m_blendLeft = m_blendLength = r->smoothing;
                    break;
                }
            }
        }
    } else {
        r->values.ResolveBindings(*layout);
    }

    // With a blend length of 0.5 and a dt of 0.1, the first frame leaves 0.4 and shows a fifth of
    // the way to the key. Keys keep resolving their bindings meanwhile, so the target may move.
    if (m_blendLeft > 0.0f) {
        m_blendLeft -= dt;
        m_owner->values.CopyFrom(m_blendStart);
        // The start record may carry the capture mark; the shown values do not.
        m_owner->values.present &= ~kCaptured;
        m_owner->values.BlendTowards(r->values, 1.0f - m_blendLeft / m_blendLength, r->interpolation);
        // Returning before m_lastKey is set holds back the key's entry effects until the blend is
        // over.
        return;
    }

    // Entry effects play once, on the first evaluation that shows this key. A loop that comes back
    // to it from another key plays them again.
    if (r != m_lastKey) {
        if (!r->animation.IsEmpty()) {
            layout->PlayAnimation(HashName(layout->Resolve(r->animation).CStr()));
        }
        if (r->toFront) {
            m_owner->GetAnimation()->BringToFront(m_owner);
        }
        if (r->sound != 0) {
            layout->PlaySound(r->sound);
        }
        if (r->music != 0) {
            layout->PlaySong(r->music);
        }
    }

    m_owner->values.CopyFrom(r->values);
    if (k + 1 < n) {
        Layout_Key *q = m_keys[k + 1];
        RunExpressions(*q);
        // The next key's bindings must be current before it serves as the blend's target.
        q->values.ResolveBindings(*layout);
        const float span = q->start - r->start;
        if (span > 0.000001f) {
            // The share of the way to the next key: from start 1 to start 3, t = 1.5 gives 0.25.
            // Before the first key's start it would be negative, and the clamp shows that key
            // unchanged.
            float f = (t - r->start) / span;
            if (f < 0.0f) {
                f = 0.0f;
            }
            m_owner->values.BlendTowards(q->values, f, r->interpolation);
        }
    }
    m_lastKey = r;
}

// Index 0 is the press, 1 the end of the press, and 2 a release that counts as a tap.
void Layout_If::Fire(unsigned index)
{
    if (index >= 3) {
        return;
    }
    Layout *layout = m_owner->Owner();
    if (handlers[index].name != 0) {
        layout->SetVariable(handlers[index].name, handlers[index].text.CStr());
    }
    if (handlerSounds[index] != 0) {
        layout->PlaySound(handlerSounds[index]);
    }
}

// ----------------------------------------------------- Layout_AnimationItem

Layout_AnimationItem::Layout_AnimationItem(Layout_Item *item, Layout_Animation *animation)
    : Layout_Object(item->Name(), item->Owner()), m_item(item), m_animation(animation)
{
}

Layout_If *Layout_AnimationItem::AddBlock()
{
    Layout_If *block = new Layout_If(this);
    if (m_blocks.Add(block) == 0) {
        delete block;
        return nullptr;
    }
    return block;
}

void Layout_AnimationItem::Prepare()
{
    for (unsigned i = 0; i < m_blocks.Count(); ++i) {
        m_blocks[i]->Prepare();
    }
}

void Layout_AnimationItem::Restart()
{
    m_currentBlock = nullptr;
    lastTime = 0.0f;
    for (unsigned i = 0; i < m_blocks.Count(); ++i) {
        m_blocks[i]->Restart();
    }
}

// The first conditional block whose test holds wins, wherever unconditional ones stand. If none
// holds, the last unconditional block is the fallback; without one the item keeps its last values.
void Layout_AnimationItem::Update(float time, float dt)
{
    Layout_If *taken = nullptr;
    Layout_If *candidate = nullptr;
    for (unsigned i = 0; i < m_blocks.Count(); ++i) {
        Layout_If *block = m_blocks[i];
        if (block->condition == 0) {
            candidate = block;
        } else if (m_layout->TestVariable(block->condition, block->compared, block->mode)) {
            taken = block;
            break;
        }
    }
    if (taken == nullptr) {
        taken = candidate;
    }
    if (taken == nullptr) {
        m_currentBlock = nullptr;
    } else if (taken != m_currentBlock) {
        if (m_currentBlock != nullptr) {
            // This has to come before Prepare below, which overwrites the item's values that the
            // blend starts from.
            taken->StartBlend(m_currentBlock->leaveBlendTime);
        }
        m_currentBlock = taken;
        if (taken->rewind) {
            taken->Prepare();
            // Makes the block's local time 0 at this moment, so its timeline plays from the
            // beginning.
            taken->start = time;
        } else if (taken->startFromLastTime) {
            taken->start = -lastTime;
        }
    }
    if (m_currentBlock != nullptr) {
        m_currentBlock->Update(time, dt);
    }
}

// An untouchable item still reports a hit, which lets it shield the items beneath it from the
// finger.
Layout_Hit Layout_AnimationItem::HitTest(float x, float y, float rect[4]) const
{
    if (!values.Bounds(x, y, rect)) {
        return Layout_Hit_Outside;
    }
    return touchable ? Layout_Hit_Touchable : Layout_Hit_Hit;
}

void Layout_AnimationItem::Fire(unsigned index)
{
    // No block is current before the first update or when no condition holds; the first block then
    // answers.
    Layout_If *block = m_currentBlock != nullptr ? m_currentBlock : Block(0);
    if (block != nullptr) {
        block->Fire(index);
        return;
    }
    // An item without any block runs the handlers written on it directly.
    if (index < 3) {
        if (handlers[index].name != 0) {
            m_layout->SetVariable(handlers[index].name, handlers[index].text.CStr());
        }
        if (handlerSounds[index] != 0) {
            m_layout->PlaySound(handlerSounds[index]);
        }
    }
}

void Layout_AnimationItem::Draw()
{
    // Several animations may use the same layout item, so the values are copied in right before
    // drawing it.
    m_item->values.CopyFrom(values);
    m_item->Draw();
}

// --------------------------------------------------------- Layout_Animation

Layout_AnimationItem *Layout_Animation::AddItem(Layout_Item *item)
{
    Layout_AnimationItem *animationItem = new Layout_AnimationItem(item, this);
    if (m_items.Add(animationItem) == 0) {
        delete animationItem;
        return nullptr;
    }
    // The item must be in both lists or in neither: m_items serves updates and touches,
    // m_drawOrder serves drawing. A failure here therefore undoes the first Add.
    if (m_drawOrder.Add(animationItem) == 0) {
        m_items.RemoveAt(m_items.Count() - 1);
        return nullptr;
    }
    return animationItem;
}

void Layout_Animation::Prepare()
{
    for (unsigned i = 0; i < m_items.Count(); ++i) {
        m_items[i]->Prepare();
    }
}

void Layout_Animation::Restart()
{
    // A press in progress is dropped without running its release handlers.
    m_pressed = nullptr;
    for (unsigned i = 0; i < m_items.Count(); ++i) {
        m_items[i]->Restart();
    }
}

Layout_AnimationItem *Layout_Animation::FindItem(NameHash name) const
{
    for (unsigned i = 0; i < m_items.Count(); ++i) {
        if (m_items[i]->Name() == name) {
            return m_items[i];
        }
    }
    return nullptr;
}

// Only the drawing order changes. Touches go on searching m_items, and an update walking that list
// is not disturbed when a key calls this.
void Layout_Animation::BringToFront(Layout_AnimationItem *item)
{
    for (unsigned i = 0; i < m_drawOrder.Count(); ++i) {
        if (m_drawOrder[i] == item) {
            m_drawOrder.Move(i, m_drawOrder.Count() - 1);
            return;
        }
    }
}

void Layout_Animation::Update(float time, float dt, float x, float y, bool down)
{
    if (down || m_pressed != nullptr) {
        if (m_pressed != nullptr) {
            bool inside = true;
            if (m_pressed->leaveTracking) {
                // Leaving is judged against the rectangle stored at the press, so an item that
                // moves under the finger does not lose it. Without leaveTracking the finger counts
                // as inside wherever it goes.
                inside = x >= m_pressedRect[0] && y >= m_pressedRect[1] && x <= m_pressedRect[2] &&
                         y <= m_pressedRect[3];
            }
            if (!inside) {
                Layout_AnimationItem *left = m_pressed;
                m_pressed = nullptr;
                // Sliding off ends the press without handler 2, so no tap is reported. If the
                // finger is still down next frame, the search below runs again and may press
                // another item.
                left->Fire(1);
            } else if (!down) {
                Layout_AnimationItem *released = m_pressed;
                m_pressed = nullptr;
                released->Fire(1);
                released->Fire(2);
            }
        } else {
            // Searches from the last item added to the first and stops at the first one hit,
            // touchable or not.
            for (unsigned i = m_items.Count(); i-- > 0;) {
                float rect[4];
                const Layout_Hit hit = m_items[i]->HitTest(x, y, rect);
                if (hit == Layout_Hit_Outside) {
                    continue;
                }
                if (hit == Layout_Hit_Touchable) {
                    m_pressed = m_items[i];
                    for (unsigned c = 0; c < 4; ++c) {
                        m_pressedRect[c] = rect[c];
                    }
                    m_pressed->Fire(0);
                }
                break;
            }
        }
    }
    for (unsigned i = 0; i < m_items.Count(); ++i) {
        m_items[i]->Update(time, dt);
    }
}

void Layout_Animation::Draw()
{
    // Later entries are drawn over earlier ones, which is why BringToFront moves an item to the
    // end.
    for (unsigned i = 0; i < m_drawOrder.Count(); ++i) {
        m_drawOrder[i]->Draw();
    }
}

} // namespace Tolva
