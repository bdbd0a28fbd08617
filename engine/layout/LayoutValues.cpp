/*
 * Holds the arithmetic on layout values: easing a progress fraction, copying, inheriting and
 * blending value sets, and hit testing. The operations that go kind by kind reach their numbers
 * through Slots, so one loop serves kinds of one, three or four components. Copying, blending and
 * Bounds read only the plain numbers, so ResolveBindings has to run first wherever a slot is bound
 * to a variable.
 */
#include "engine/layout/LayoutValues.h"

#include "engine/layout/Layout.h"

#include <cmath>

namespace Tolva {

namespace {
constexpr float kHalfPi = 1.5707964f;
constexpr NameHash kHard = HashName("hard");
constexpr NameHash kSqr = HashName("sqr");
constexpr NameHash kSin = HashName("sin");
constexpr NameHash kSin2 = HashName("sin2");
constexpr NameHash kCos = HashName("cos");
constexpr NameHash kCos2 = HashName("cos2");
} // namespace

// Maps progress to a blend factor without clamping t. At t = 0.5, sqr gives 0.25, sin about 0.707,
// sin2 about 0.383, cos about 0.293 and cos2 about 0.076. An unrecognised hash falls through to
// linear.
float LayoutEase(NameHash interpolation, float t)
{
    switch (interpolation) {
    case kHard:
        // The threshold sits just under 1 so that progress which rounding left slightly short
        // still makes the jump.
        return t >= 0.99999f ? 1.0f : 0.0f;
    case kSqr:
        return t * t;
    case kSin:
        return std::sin(t * kHalfPi);
    case kSin2:
        return std::sin(t * t * kHalfPi);
    case kCos:
        return 1.0f - std::cos(t * kHalfPi);
    case kCos2:
        return 1.0f - std::cos(t * t * kHalfPi);
    default:
        return t;
    }
}

Layout_Values::Layout_Values()
{
    // These numbers are set without Mark, so the constructor does not itself flag their kinds as
    // present.
    scale.number = 1.0f;
    uv[2].number = 1.0f;
    uv[3].number = 1.0f;
    for (Layout_Float &channel : colour) {
        channel.number = 1.0f;
    }
    endAngle.number = 360.0f;
    masterVolume.number = 1.0f;
    musicVolume.number = 1.0f;
}

// Each count must match the length of the member returned, since callers index up to it. An
// unknown kind gives null with count 0, so their loops do nothing.
const Layout_Float *Layout_Values::Slots(unsigned kind, unsigned &count) const
{
    switch (kind) {
    case Layout_ValueKind_Anchor: count = 3; return anchor;
    case Layout_ValueKind_Position: count = 3; return position;
    case Layout_ValueKind_Scale: count = 1; return &scale;
    case Layout_ValueKind_Size: count = 3; return size;
    case Layout_ValueKind_Uv: count = 4; return uv;
    case Layout_ValueKind_Color: count = 4; return colour;
    case Layout_ValueKind_Alpha: count = 1; return &alpha;
    case Layout_ValueKind_Rotation: count = 1; return &rotation;
    case Layout_ValueKind_Scissor: count = 4; return scissor;
    case Layout_ValueKind_StartAngle: count = 1; return &startAngle;
    case Layout_ValueKind_EndAngle: count = 1; return &endAngle;
    case Layout_ValueKind_MasterVolume: count = 1; return &masterVolume;
    case Layout_ValueKind_MusicVolume: count = 1; return &musicVolume;
    default: count = 0; return nullptr;
    }
}

Layout_Float *Layout_Values::Slots(unsigned kind, unsigned &count)
{
    // Casting const away is sound here because this overload is only called on a non-const object.
    return const_cast<Layout_Float *>(static_cast<const Layout_Values *>(this)->Slots(kind, count));
}

void Layout_Values::CopyFrom(const Layout_Values &other)
{
    if (&other == this) {
        return;
    }
    present = other.present;
    for (unsigned kind = 0; kind < Layout_ValueKind_Count; ++kind) {
        unsigned count = 0;
        Layout_Float *mine = Slots(kind, count);
        const Layout_Float *theirs = other.Slots(kind, count);
        for (unsigned i = 0; i < count; ++i) {
            // Only the number is copied; this object's slot keeps its own binding, and a later
            // ResolveBindings would overwrite the number from it.
            mine[i].number = theirs[i].number;
        }
    }
    picture.Assign(other.picture);
    halign = other.halign;
    valign = other.valign;
}

// Fills gaps from another set, but leaves the presence flags alone: an inherited kind still counts
// as absent and can be inherited again.
void Layout_Values::Inherit(const Layout_Values &other)
{
    if (&other == this) {
        return;
    }
    for (unsigned kind = 0; kind < Layout_ValueKind_Count; ++kind) {
        if (Has(kind)) {
            continue;
        }
        unsigned count = 0;
        Layout_Float *mine = Slots(kind, count);
        const Layout_Float *theirs = other.Slots(kind, count);
        for (unsigned i = 0; i < count; ++i) {
            mine[i].number = theirs[i].number;
        }
    }
    // Zero means no alignment was chosen.
    if (halign == 0) {
        halign = other.halign;
    }
    if (valign == 0) {
        valign = other.valign;
    }
    if (picture.IsEmpty()) {
        picture.Assign(other.picture);
    }
}

void Layout_Values::ResolveBindings(const Layout &layout)
{
    for (unsigned kind = 0; kind < Layout_ValueKind_Count; ++kind) {
        if (!Has(kind)) {
            continue;
        }
        unsigned count = 0;
        Layout_Float *slots = Slots(kind, count);
        for (unsigned i = 0; i < count; ++i) {
            if (slots[i].binding != 0) {
                // The binding stays in place, so another call picks up the variable's new value.
                slots[i].number = static_cast<float>(layout.GetVariable(slots[i].binding).ToFloat());
            }
        }
    }
}

bool Layout_Values::Bounds(float x, float y, float rect[4]) const
{
    // Written as a negated comparison so that a NaN alpha is rejected too. On this path rect is
    // left unwritten.
    if (!(alpha.number > 0.0f)) {
        return false;
    }
    const float s = scale.number;
    // The anchor offset scales with the item: position 100, anchor 10, size 50 and scale 2 span 80
    // to 180. Edges count as inside, and rect is filled even when the point misses.
    rect[0] = position[0].number - anchor[0].number * s;
    rect[1] = position[1].number - anchor[1].number * s;
    rect[2] = rect[0] + size[0].number * s;
    rect[3] = rect[1] + size[1].number * s;
    return x >= rect[0] && y >= rect[1] && x <= rect[2] && y <= rect[3];
}

void Layout_Values::Fill(const Layout_Values &a, const Layout_Values &b, float f)
{
    for (unsigned kind = 0; kind < Layout_ValueKind_Count; ++kind) {
        // Interpolation needs both ends, and a kind already present here wins.
        if (Has(kind) || !a.Has(kind) || !b.Has(kind)) {
            continue;
        }
        unsigned count = 0;
        Layout_Float *mine = Slots(kind, count);
        const Layout_Float *from = a.Slots(kind, count);
        const Layout_Float *to = b.Slots(kind, count);
        for (unsigned i = 0; i < count; ++i) {
            mine[i].number = from[i].number + (to[i].number - from[i].number) * f;
        }
        Mark(kind);
    }
}

void Layout_Values::BlendTowards(const Layout_Values &target, float t, NameHash interpolation)
{
    const float f = LayoutEase(interpolation, t);
    for (unsigned kind = 0; kind < Layout_ValueKind_Count; ++kind) {
        if (!target.Has(kind)) {
            continue;
        }
        unsigned count = 0;
        Layout_Float *mine = Slots(kind, count);
        const Layout_Float *to = target.Slots(kind, count);
        for (unsigned i = 0; i < count; ++i) {
            // Starts from the current number, so repeated calls compound: from 0 towards 10 with
            // factor 0.5 gives 5, then 7.5.
            mine[i].number += (to[i].number - mine[i].number) * f;
        }
    }
}

} // namespace Tolva
