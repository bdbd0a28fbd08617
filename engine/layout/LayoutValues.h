// The value record that describes how a layout item looks at one moment,
// the variable record, and the easing curves that keys interpolate with.
#pragma once

#include "engine/core/Hash.h"
#include "engine/core/String.h"

namespace Tolva {

class Layout;

// One named text: a layout variable, a touch handler or a key's expression.
struct Layout_Variable {
    NameHash name = 0; // 0 marks a free slot / an undefined handler
    StringDyn text;
};

// One number slot; a non-zero binding names the variable it follows.
struct Layout_Float {
    float number = 0.0f;
    NameHash binding = 0;
};

// The kinds of values, numbered by their bit in the present-kinds set.
enum Layout_ValueKind {
    Layout_ValueKind_Anchor = 0,
    Layout_ValueKind_Position = 1,
    Layout_ValueKind_Scale = 2,
    Layout_ValueKind_Size = 3,
    Layout_ValueKind_Uv = 4,
    Layout_ValueKind_Color = 5,
    Layout_ValueKind_Alpha = 6,
    Layout_ValueKind_Rotation = 7,
    Layout_ValueKind_Scissor = 8,
    Layout_ValueKind_StartAngle = 9,
    Layout_ValueKind_EndAngle = 10,
    Layout_ValueKind_MasterVolume = 11,
    Layout_ValueKind_MusicVolume = 12,
    Layout_ValueKind_Count = 13,
    // Only on the blend start record of a condition block: it holds a key's
    // values captured for the glide test.
    Layout_ValueKind_Captured = 13,
};

constexpr NameHash kInterpolationLerp = HashName("lerp");
constexpr NameHash kAlignLeft = HashName("left");
constexpr NameHash kAlignRight = HashName("right");
constexpr NameHash kAlignCenter = HashName("center");
constexpr NameHash kAlignTop = HashName("top");
constexpr NameHash kAlignBottom = HashName("bottom");

// The eased factor for the raw factor t under the named curve.
float LayoutEase(NameHash interpolation, float t);

struct Layout_Values {
    Layout_Values();

    bool Has(unsigned kind) const { return (present & (1u << kind)) != 0; }
    void Mark(unsigned kind) { present |= 1u << kind; }
    // The slots of a kind and how many there are (0 for an unknown kind).
    Layout_Float *Slots(unsigned kind, unsigned &count);
    const Layout_Float *Slots(unsigned kind, unsigned &count) const;

    // Present kinds, numbers (not bindings), picture text and alignments.
    void CopyFrom(const Layout_Values &other);
    // Numbers of every kind not present here; alignments and picture only where unset.
    void Inherit(const Layout_Values &other);
    // Refreshes the numbers of bound slots of the present kinds from their variables.
    void ResolveBindings(const Layout &layout);
    // The rectangle (x0, y0, x1, y1) and whether (x, y) lies in it, edges included;
    // never inside while alpha is not above 0.
    bool Bounds(float x, float y, float rect[4]) const;
    // For kinds absent here but present in both a and b: a + (b - a) * f, now present.
    void Fill(const Layout_Values &a, const Layout_Values &b, float f);
    // Moves the kinds present in target towards it by the eased factor of t.
    void BlendTowards(const Layout_Values &target, float t, NameHash interpolation);

    unsigned present = 0;
    Layout_Float anchor[3];
    Layout_Float position[3];
    Layout_Float size[3];
    Layout_Float uv[4];
    Layout_Float colour[4];
    Layout_Float scale;
    Layout_Float alpha;
    Layout_Float rotation;
    Layout_Float startAngle;
    Layout_Float endAngle;
    Layout_Float masterVolume;
    Layout_Float musicVolume;
    Layout_Float scissor[4];
    NameHash halign = 0;
    NameHash valign = 0;
    StringDyn picture;
};

} // namespace Tolva
