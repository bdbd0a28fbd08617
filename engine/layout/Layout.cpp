/*
 * Runs one screen. The layout owns its items and animations, keeps a fixed table of named
 * variables, and moves the current animation forward once a frame. Variables are stored as text
 * whatever was written, so arithmetic parses the old text and prints the result. After loading,
 * Prepare has to run before the first Update. PlayAnimation only records a request; Update makes
 * the switch, then hands the time and the finger's position to the animation.
 */
#include "engine/layout/Layout.h"

#include "engine/audio/MusicManager.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/NumberText.h"
#include "engine/layout/LayoutAnimation.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace Tolva {

Layout::Layout(SoundManager *sounds, MusicManager *music)
    : m_variables(new Layout_Variable[kVariableSlots]), m_sounds(sounds), m_music(music)
{
}

Layout::~Layout()
{
    // Animations go before items because their animation items hold plain pointers to the items.
    // The two managers are borrowed and are not deleted.
    delete[] m_variables;
    m_animations.Clear();
    m_items.Clear();
}

Layout_Item *Layout::AddItem(NameHash name)
{
    Layout_Item *item = new Layout_Item(name, this);
    // Add answers 0 on failure. The array then does not own the item, so it is deleted here and
    // the caller gets null.
    if (m_items.Add(item) == 0) {
        delete item;
        return nullptr;
    }
    return item;
}

Layout_Animation *Layout::AddAnimation(NameHash name)
{
    Layout_Animation *animation = new Layout_Animation(name, this);
    if (m_animations.Add(animation) == 0) {
        delete animation;
        return nullptr;
    }
    return animation;
}

Layout_Item *Layout::FindItem(NameHash name) const
{
    for (unsigned i = 0; i < m_items.Count(); ++i) {
        if (m_items[i]->Name() == name) {
            return m_items[i];
        }
    }
    return nullptr;
}

Layout_Animation *Layout::FindAnimation(NameHash name) const
{
    for (unsigned i = 0; i < m_animations.Count(); ++i) {
        if (m_animations[i]->Name() == name) {
            return m_animations[i];
        }
    }
    return nullptr;
}

// Items come first: loading a picture can set the item's size, and preparing a timeline copies the
// item's values as its starting point.
void Layout::Prepare()
{
    for (unsigned i = 0; i < m_items.Count(); ++i) {
        m_items[i]->LoadResources();
    }
    for (unsigned i = 0; i < m_animations.Count(); ++i) {
        m_animations[i]->Prepare();
    }
}

void Layout::SetCoordinates(const float rect[4])
{
    for (unsigned i = 0; i < 4; ++i) {
        m_coords[i] = rect[i];
    }
}

// Slots fill from the front and are never freed singly, so the first free slot proves that the
// name is not in the table. Asking for a new name claims that slot at once, even before any text
// is written.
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
        // Used slots are contiguous, so nothing can follow a free one.
        if (m_variables[i].name == 0) {
            break;
        }
    }
    return EmptyString;
}

// Only one level is followed: if the variable's own text starts with '$', it is returned as it
// stands. The pointer may lead into that variable's text, so use it before the variable is written
// again.
const char *Layout::Resolve(const char *text) const
{
    if (text == nullptr) {
        return "";
    }
    if (text[0] == '$') {
        return GetVariable(HashName(text + 1)).CStr();
    }
    return text;
}

const StringDyn &Layout::Resolve(const StringDyn &text) const
{
    if (text[0] == '$') {
        return GetVariable(HashName(text.CStr() + 1));
    }
    return text;
}

// The first character picks the operation and the rest is its operand. With "5" stored, "+1"
// leaves "6.000000", while "6" has no operator and is stored as it is. A negative number must be
// written "=-5", because "-5" subtracts.
void Layout::SetVariable(NameHash name, const char *expression)
{
    if (expression == nullptr) {
        expression = "";
    }
    Layout_Variable *slot = SlotFor(name);
    if (slot == nullptr) {
        return;
    }
    const char op = expression[0];
    // The operand may point into this very variable's text: every operator
    // reads its number before the text is written, and Assign copies from
    // its own buffer safely, so nothing is copied (and nothing allocated) here.
    const char *operand = op != 0 ? Resolve(expression + 1) : "";
    const double current = slot->text.ToFloat();
    // Arithmetic results are rounded to float and printed with six decimals; only '%' and ':'
    // print whole numbers. This matters to TestVariable, which compares text: "6.000000" is not
    // "6", but ":1" turns the first into the second.
    switch (op) {
    case '%': {
        const long a = slot->text.ToInt();
        const long b = std::strtol(operand, nullptr, 10);
        // A zero divisor (and -1, whose remainder is always 0 but whose
        // division can overflow) gives 0 instead of a trap.
        slot->text.Format("%ld", (b == 0 || b == -1) ? 0L : a % b);
        break;
    }
    case '*':
        slot->text.Format("%f", static_cast<double>(static_cast<float>(current * ReadDouble(operand))));
        break;
    case '+':
        slot->text.Format("%f", static_cast<double>(static_cast<float>(current + ReadDouble(operand))));
        break;
    case '-':
        slot->text.Format("%f", static_cast<double>(static_cast<float>(current - ReadDouble(operand))));
        break;
    case '/': {
        const double divisor = ReadDouble(operand);
        const float q = divisor == 0.0 ? 0.0f : static_cast<float>(current / divisor);
        slot->text.Format("%f", static_cast<double>(q));
        break;
    }
    case ':': {
        const double divisor = ReadDouble(operand);
        // Division truncated towards zero: "7" with ":2" gives 3.5 and stores "3". A zero divisor
        // or a result that is not finite stores "0".
        const double q = divisor == 0.0 ? 0.0 : std::trunc(current / divisor);
        long n = 0;
        if (std::isfinite(q)) {
            // Quotients beyond the integer range stay at its ends.
            n = q >= 9.0e18 ? LONG_MAX : q <= -9.0e18 ? LONG_MIN : static_cast<long>(q);
        }
        slot->text.Format("%ld", n);
        break;
    }
    case '=':
        slot->text.Assign(operand);
        break;
    case '~':
        slot->text.Format("%f", static_cast<double>(static_cast<float>(1.0 - ReadDouble(operand))));
        break;
    default:
        // No operator: the whole expression is the value, so "$other" copies that variable and an
        // empty expression clears the text.
        slot->text.Assign(Resolve(expression));
        break;
    }
}

void Layout::SetInt(NameHash name, long n)
{
    Layout_Variable *slot = SlotFor(name);
    if (slot != nullptr) {
        slot->text.Format("%ld", n);
    }
}

void Layout::SetFloat(NameHash name, float x)
{
    Layout_Variable *slot = SlotFor(name);
    if (slot != nullptr) {
        slot->text.Format("%f", static_cast<double>(x));
    }
}

// A name that was never written reads as empty text, so mode 1 holds for it against any text that
// is not empty.
bool Layout::TestVariable(NameHash name, const StringDyn &text, int mode) const
{
    const bool same = GetVariable(name).Equals(text);
    if (mode == 0) {
        return same;
    }
    if (mode == 1) {
        return !same;
    }
    return false;
}

// All slots are freed together. Freeing one in the middle would hide the slots after it from
// GetVariable.
void Layout::ClearVariables()
{
    for (unsigned i = 0; i < kVariableSlots; ++i) {
        m_variables[i].name = 0;
        m_variables[i].text.Clear();
    }
}

void Layout::Reset()
{
    m_time = 0.0f;
    m_current = nullptr;
    m_pending = nullptr;
    ClearVariables();
}

// The two pointers lead into m_animations, so they are cleared before it is. Variables and time
// are kept.
void Layout::DropContent()
{
    m_current = nullptr;
    m_pending = nullptr;
    m_animations.Clear();
    m_items.Clear();
}

// Asking for the current animation does not restart it, but does cancel an earlier request, as
// does an unknown name. The timelines are rewound here, while the layout's time is left alone.
void Layout::PlayAnimation(NameHash name)
{
    m_pending = FindAnimation(name);
    if (m_pending == m_current) {
        m_pending = nullptr;
    } else if (m_pending != nullptr) {
        m_pending->Restart();
    }
}

void Layout::Update(float dt, float u, float v, bool down)
{
    // Switching here, before the animation runs, means that a key asking for another animation in
    // mid-update takes effect next frame. The time carries over but is capped: at time 12 with a
    // timeCap of 5, the new animation starts at 5.
    if (m_pending != nullptr) {
        m_current = m_pending;
        m_pending = nullptr;
        if (m_time > m_current->timeCap) {
            m_time = m_current->timeCap;
        }
    }
    if (m_current != nullptr) {
        // Maps the normalised position onto the coordinate rectangle: with the default 480 by 320,
        // u = 0.5 and v = 0.25 give 240 and 80.
        const float x = m_coords[0] + (m_coords[2] - m_coords[0]) * u;
        const float y = m_coords[1] + (m_coords[3] - m_coords[1]) * v;
        m_current->Update(m_time, dt, x, y, down);
        // Added after the update, so the first frame is evaluated at the starting time. Without a
        // current animation the time stands still.
        m_time += dt;
    }
}

void Layout::PreloadSound(NameHash name)
{
    if (m_sounds != nullptr) {
        m_sounds->Load(name);
    }
}

void Layout::PlaySound(NameHash name)
{
    if (m_sounds != nullptr) {
        m_sounds->Play(name);
    }
}

void Layout::PreloadSong(NameHash name)
{
    if (m_music != nullptr) {
        m_music->Load(name);
    }
}

void Layout::PlaySong(NameHash name)
{
    if (m_music != nullptr) {
        m_music->Play(name);
    }
}

void Layout::SetMasterVolume(float v)
{
    if (m_sounds != nullptr) {
        // The qualifier selects the namespace's function; without it this member would call itself
        // endlessly.
        Tolva::SetMasterVolume(v);
    }
    if (m_music != nullptr) {
        m_music->SetMusicVolume(v);
    }
}

void Layout::SetMusicVolume(float v)
{
    if (m_music != nullptr) {
        m_music->SetMusicVolume(v);
    }
}

} // namespace Tolva
