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
    explicit Curve(std::vector<Vec2> keys);
    double operator()(double t) const;
    bool Empty() const { return m_keys.empty(); }

private:
    std::vector<Vec2> m_keys;
    std::vector<double> m_slopes;
};

// One cross-section: half-width, centre height, and the heights of the top and
// bottom above and below the centre; the exponents shape the upper and lower
// halves (2: elliptic, larger: boxier).
struct Section {
    double halfWidth = 1.0;
    double centre = 0.0;
    double up = 1.0;
    double down = 1.0;
    double nUp = 2.0;
    double nDown = 2.0;
};

// A solid swept along z from z0 to z1. The section's size shrinks to nothing
// over the last `roundFront` units before z1 and the first `roundBack` after
// z0, following a quarter ellipse, so both ends are rounded.
class Loft {
public:
    Curve halfWidth, centre, up, down;
    double nUp = 2.5;
    double nDown = 2.5;
    double z0 = 0.0;
    double z1 = 1.0;
    double roundBack = 0.0;
    double roundFront = 0.0;

    Section At(double z) const;
    double operator()(const Vec3 &p) const;
};

} // namespace ModelGen
