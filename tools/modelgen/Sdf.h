// Signed distance helpers for sculpting the crocodile out of smooth solids:
// negative inside, positive outside, roughly in model units. Only the zero set
// and the gradient direction near it matter for the meshes, so some of these
// are bounds rather than exact distances.
#pragma once

#include "Math.h"

#include <functional>

namespace ModelGen {

using Field = std::function<float(const Vector3 &)>;

inline float SdSphere(const Vector3 &p, const Vector3 &centre, float radius)
{
    return (p - centre).Length() - radius;
}

// An ellipsoid with semi-axes r, scaled so that the value is close to a
// distance near the surface.
inline float SdEllipsoid(const Vector3 &p, const Vector3 &centre, const Vector3 &r)
{
    const Vector3 q = p - centre;
    const Vector3 a(q.x / r.x, q.y / r.y, q.z / r.z);
    const Vector3 b(q.x / (r.x * r.x), q.y / (r.y * r.y), q.z / (r.z * r.z));
    const float k0 = a.Length();
    const float k1 = b.Length();
    if (k1 < 1e-9f) {
        return -std::min(r.x, std::min(r.y, r.z));
    }
    return k0 * (k0 - 1.0f) / k1;
}

// A segment from a to b with radius ra at a and rb at b (a rounded cone).
inline float SdRoundCone(const Vector3 &p, const Vector3 &a, const Vector3 &b, float ra, float rb)
{
    const Vector3 ba = b - a;
    const float l2 = Dot(ba, ba);
    const float rr = ra - rb;
    const float a2 = l2 - rr * rr;
    const float il2 = 1.0f / l2;
    const Vector3 pa = p - a;
    const float y = Dot(pa, ba);
    const float z = y - l2;
    const Vector3 xv = pa * l2 - ba * y;
    const float x2 = Dot(xv, xv);
    const float y2 = y * y * l2;
    const float z2 = z * z * l2;
    const float k = (rr >= 0 ? 1.0f : -1.0f) * rr * rr * x2;
    if ((z >= 0 ? 1.0f : -1.0f) * a2 * z2 > k) {
        return std::sqrt(x2 + z2) * il2 - rb;
    }
    if ((y >= 0 ? 1.0f : -1.0f) * a2 * y2 < k) {
        return std::sqrt(x2 + y2) * il2 - ra;
    }
    return (std::sqrt(x2 * a2 * il2) + y * rr) * il2 - ra;
}

inline float SdCapsule(const Vector3 &p, const Vector3 &a, const Vector3 &b, float radius)
{
    const Vector3 pa = p - a, ba = b - a;
    const float h = Clamp(Dot(pa, ba) / Dot(ba, ba), 0.0f, 1.0f);
    return (pa - ba * h).Length() - radius;
}

// Polynomial smooth minimum: joins two solids with a fillet of about k.
inline float SmoothUnion(float a, float b, float k)
{
    if (k <= 0.0f) {
        return std::min(a, b);
    }
    const float h = Clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return Lerp(b, a, h) - k * h * (1.0f - h);
}

// Removes b from a with a fillet of about k.
inline float SmoothSubtract(float a, float b, float k)
{
    return -SmoothUnion(-a, b, k);
}

inline float SmoothIntersect(float a, float b, float k)
{
    return -SmoothUnion(-a, -b, k);
}

} // namespace ModelGen
