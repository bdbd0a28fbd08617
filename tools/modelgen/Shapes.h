// Shape building blocks: smooth curves through key values and lofted solids
// whose cross-section (a rounded superellipse) changes along the z axis.
#pragma once

#include "Math.h"
#include "Sdf.h"

#include <vector>

namespace ModelGen {

// A smooth curve through (t, value) keys, sorted by t: monotone cubic
// interpolation (no overshoot between keys), constant beyond the ends.
class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<Vector2> keys);
    float operator()(float t) const;
    bool Empty() const { return m_keys.empty(); }

private:
    std::vector<Vector2> m_keys;
    std::vector<float> m_slopes;
};

// One cross-section: half-width, centre height, and the heights of the top and
// bottom above and below the centre; the exponents shape the upper and lower
// halves (2: elliptic, larger: boxier).
struct Section {
    float halfWidth = 1.0;
    float centre = 0.0;
    float up = 1.0;
    float down = 1.0;
    float nUp = 2.0;
    float nDown = 2.0;
};

// A solid swept along z from z0 to z1. The section's size shrinks to nothing
// over the last `roundFront` units before z1 and the first `roundBack` after
// z0, following a quarter ellipse, so both ends are rounded.
class Loft {
public:
    Curve halfWidth, centre, up, down;
    float nUp = 2.5;
    float nDown = 2.5;
    float z0 = 0.0;
    float z1 = 1.0;
    float roundBack = 0.0;
    float roundFront = 0.0;

    Section At(float z) const;
    float operator()(const Vector3 &p) const;
};

} // namespace ModelGen
