// The generator's own small helpers beside the engine's vectors and matrices
// (Tolva::Vector2, Vector3 and Matrix4: points are row vectors multiplied
// from the left, and each operation appends its effect).
#pragma once

#include "engine/core/Vector.h"

#include <algorithm>
#include <cmath>

namespace ModelGen {

using Tolva::Matrix4;
using Tolva::Vector2;
using Tolva::Vector3;

constexpr float kPi = Tolva::kPi;

inline float Radians(float degrees)
{
    return degrees * Tolva::kDegToRad;
}

inline Vector3 Lerp(const Vector3 &a, const Vector3 &b, float t)
{
    return a + (b - a) * t;
}

inline float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

inline float Clamp(float v, float lo, float hi)
{
    return std::min(std::max(v, lo), hi);
}

} // namespace ModelGen
