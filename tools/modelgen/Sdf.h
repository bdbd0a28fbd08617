// Signed distance helpers for sculpting the crocodile out of smooth solids:
// negative inside, positive outside, roughly in model units. Only the zero set
// and the gradient direction near it matter for the meshes, so some of these
// are bounds rather than exact distances.
#pragma once

#include "Math.h"

#include <functional>

namespace ModelGen {

using Field = std::function<double(const Vec3 &)>;

inline double SdSphere(const Vec3 &p, const Vec3 &centre, double radius)
{
    return (p - centre).Length() - radius;
}

// An ellipsoid with semi-axes r, scaled so that the value is close to a
// distance near the surface.
inline double SdEllipsoid(const Vec3 &p, const Vec3 &centre, const Vec3 &r)
{
    const Vec3 q = p - centre;
    const Vec3 a(q.x / r.x, q.y / r.y, q.z / r.z);
    const Vec3 b(q.x / (r.x * r.x), q.y / (r.y * r.y), q.z / (r.z * r.z));
    const double k0 = a.Length();
    const double k1 = b.Length();
    if (k1 < 1e-9) {
        return -std::min(r.x, std::min(r.y, r.z));
    }
    return k0 * (k0 - 1.0) / k1;
}

// A segment from a to b with radius ra at a and rb at b (a rounded cone).
inline double SdRoundCone(const Vec3 &p, const Vec3 &a, const Vec3 &b, double ra, double rb)
{
    const Vec3 ba = b - a;
    const double l2 = Dot(ba, ba);
    const double rr = ra - rb;
    const double a2 = l2 - rr * rr;
    const double il2 = 1.0 / l2;
    const Vec3 pa = p - a;
    const double y = Dot(pa, ba);
    const double z = y - l2;
    const Vec3 xv = pa * l2 - ba * y;
    const double x2 = Dot(xv, xv);
    const double y2 = y * y * l2;
    const double z2 = z * z * l2;
    const double k = (rr >= 0 ? 1.0 : -1.0) * rr * rr * x2;
    if ((z >= 0 ? 1.0 : -1.0) * a2 * z2 > k) {
        return std::sqrt(x2 + z2) * il2 - rb;
    }
    if ((y >= 0 ? 1.0 : -1.0) * a2 * y2 < k) {
        return std::sqrt(x2 + y2) * il2 - ra;
    }
    return (std::sqrt(x2 * a2 * il2) + y * rr) * il2 - ra;
}

inline double SdCapsule(const Vec3 &p, const Vec3 &a, const Vec3 &b, double radius)
{
    const Vec3 pa = p - a, ba = b - a;
    const double h = Clamp(Dot(pa, ba) / Dot(ba, ba), 0.0, 1.0);
    return (pa - ba * h).Length() - radius;
}

// Polynomial smooth minimum: joins two solids with a fillet of about k.
inline double SmoothUnion(double a, double b, double k)
{
    if (k <= 0.0) {
        return std::min(a, b);
    }
    const double h = Clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
    return Lerp(b, a, h) - k * h * (1.0 - h);
}

// Removes b from a with a fillet of about k.
inline double SmoothSubtract(double a, double b, double k)
{
    return -SmoothUnion(-a, b, k);
}

inline double SmoothIntersect(double a, double b, double k)
{
    return -SmoothUnion(-a, -b, k);
}

} // namespace ModelGen
