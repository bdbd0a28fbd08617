/*
 * Evaluates smooth curves and the lofted solids built from them. For a point, the loft clamps z to
 * its length, reads its four curves there, shrinks the section near rounded ends and measures the
 * point against the resulting outline. The result is negative inside, so a loft can serve as a
 * Field.
 */
#include "Shapes.h"

namespace ModelGen {

Curve::Curve(std::vector<Vector2> keys) : m_keys(std::move(keys))
{
    const size_t n = m_keys.size();
    m_slopes.assign(n, 0.0f);
    if (n < 2) {
        return;
    }
    std::vector<float> secants(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        // Keys must have strictly rising x, or this divides by zero.
        secants[i] = (m_keys[i + 1].y - m_keys[i].y) / (m_keys[i + 1].x - m_keys[i].x);
    }
    m_slopes[0] = secants[0];
    m_slopes[n - 1] = secants[n - 2];
    for (size_t i = 1; i + 1 < n; ++i) {
        // A peak or dip gets a flat slope, so the curve doesn't pass the key's value; secants 1
        // and 3 give 2.
        m_slopes[i] = (secants[i - 1] * secants[i] <= 0.0f) ? 0.0f : 0.5f * (secants[i - 1] + secants[i]);
    }
    // Fritsch-Carlson limits keep each piece monotone.
    for (size_t i = 0; i + 1 < n; ++i) {
        if (secants[i] == 0.0f) {
            m_slopes[i] = m_slopes[i + 1] = 0.0f;
            continue;
        }
        const float a = m_slopes[i] / secants[i], b = m_slopes[i + 1] / secants[i];
        const float s = a * a + b * b;
        // Slopes relative to the secant are scaled back onto a circle of radius 3: a = 1 and b = 5
        // give s = 26 and t = 0.588, so they become 0.588 and 2.94.
        if (s > 9.0f) {
            const float t = 3.0f / std::sqrt(s);
            m_slopes[i] = t * a * secants[i];
            m_slopes[i + 1] = t * b * secants[i];
        }
    }
}

float Curve::operator()(float t) const
{
    if (m_keys.empty()) {
        return 0.0f;
    }
    if (t <= m_keys.front().x) {
        return m_keys.front().y;
    }
    if (t >= m_keys.back().x) {
        return m_keys.back().y;
    }
    size_t i = 0;
    while (i + 2 < m_keys.size() && t > m_keys[i + 1].x) {
        ++i;
    }
    const float h = m_keys[i + 1].x - m_keys[i].x;
    const float s = (t - m_keys[i].x) / h;
    const float s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * m_keys[i].y + (s3 - 2 * s2 + s) * h * m_slopes[i] +
           (-2 * s3 + 3 * s2) * m_keys[i + 1].y + (s3 - s2) * h * m_slopes[i + 1];
}

Section Loft::At(float z) const
{
    Section s;
    s.halfWidth = halfWidth(z);
    s.centre = centre(z);
    s.up = up(z);
    s.down = down(z);
    s.nUp = nUp;
    s.nDown = nDown;
    float shrink = 1.0f;
    if (roundFront > 0.0f && z > z1 - roundFront) {
        // With z1 = 10 and roundFront = 2, z = 9.2 gives t = 0.6 and a shrink of 0.8.
        const float t = Clamp((z - (z1 - roundFront)) / roundFront, 0.0f, 1.0f);
        shrink = std::sqrt(std::max(0.0f, 1.0f - t * t));
    }
    if (roundBack > 0.0f && z < z0 + roundBack) {
        const float t = Clamp((z0 + roundBack - z) / roundBack, 0.0f, 1.0f);
        shrink = std::min(shrink, std::sqrt(std::max(0.0f, 1.0f - t * t)));
    }
    s.halfWidth *= shrink;
    s.up *= shrink;
    s.down *= shrink;
    return s;
}

float Loft::operator()(const Vector3 &p) const
{
    const float z = Clamp(p.z, z0, z1);
    const Section s = At(z);
    const float dy = p.y - s.centre;
    float d;
    if (s.halfWidth < 1e-3f) {
        d = std::sqrt(p.x * p.x + dy * dy);
    } else {
        // One scale for both halves keeps the value continuous across the centre line.
        const float b = std::max(dy >= 0.0f ? s.up : s.down, 1e-4f);
        const float n = dy >= 0.0f ? s.nUp : s.nDown;
        const float u = std::pow(std::fabs(p.x) / s.halfWidth, n) + std::pow(std::fabs(dy) / b, n);
        // The root is 1 on the outline and 0 at the centre. With half-width 2 and up = down = 1, a
        // point at x = 4 on the centre line reads (2 - 1) * 1 = 1.
        d = (std::pow(u, 1.0f / n) - 1.0f) * std::min(s.halfWidth, 0.5f * (s.up + s.down));
    }
    const float dz = std::fabs(p.z - z);
    if (dz > 0.0f) {
        // Beyond an end, a point within the outline is measured straight along z; otherwise both
        // distances combine.
        d = d > 0.0f ? std::sqrt(d * d + dz * dz) : dz;
    }
    return d;
}

} // namespace ModelGen
