#include "Noise.h"

#include <cmath>

namespace ImageGen {

namespace {

uint32_t Mix32(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

int Wrap(int v, int period)
{
    if (period <= 0) {
        return v;
    }
    const int m = v % period;
    return m < 0 ? m + period : m;
}

uint32_t CellHash(int x, int y, uint32_t seed)
{
    return Mix32(static_cast<uint32_t>(x) * 0x8da6b343U ^ static_cast<uint32_t>(y) * 0xd8163841U ^ seed * 0xcb1ab31fU);
}

float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

} // namespace

float Hash01(int x, int y, uint32_t seed)
{
    return static_cast<float>(CellHash(x, y, seed) >> 8) / 16777216.0f;
}

float ValueNoise(float x, float y, uint32_t seed, int period)
{
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const float tx = Fade(x - fx);
    const float ty = Fade(y - fy);
    const int x0 = Wrap(ix, period);
    const int x1 = Wrap(ix + 1, period);
    const int y0 = Wrap(iy, period);
    const int y1 = Wrap(iy + 1, period);
    const float a = Hash01(x0, y0, seed);
    const float b = Hash01(x1, y0, seed);
    const float c = Hash01(x0, y1, seed);
    const float d = Hash01(x1, y1, seed);
    const float top = a + (b - a) * tx;
    const float bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

float Fractal(float x, float y, uint32_t seed, int octaves, int period)
{
    float sum = 0.0f;
    float weight = 0.0f;
    float amplitude = 1.0f;
    float scale = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * ValueNoise(x * scale, y * scale, seed + static_cast<uint32_t>(i) * 101u,
                                      period > 0 ? period * static_cast<int>(scale) : 0);
        weight += amplitude;
        amplitude *= 0.5f;
        scale *= 2.0f;
    }
    return sum / weight;
}

Cells Cellular(float x, float y, uint32_t seed, float jitter, int period)
{
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    Cells out;
    out.nearest = 1e9f;
    out.second = 1e9f;
    for (int oy = -2; oy <= 2; ++oy) {
        for (int ox = -2; ox <= 2; ++ox) {
            const int cx = ix + ox;
            const int cy = iy + oy;
            const int wx = Wrap(cx, period);
            const int wy = Wrap(cy, period);
            const uint32_t h = CellHash(wx, wy, seed);
            const float jx = (static_cast<float>(h & 0xFFFF) / 65535.0f - 0.5f) * jitter;
            const float jy = (static_cast<float>(h >> 16) / 65535.0f - 0.5f) * jitter;
            const float px = static_cast<float>(cx) + 0.5f + jx;
            const float py = static_cast<float>(cy) + 0.5f + jy;
            const float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            if (d < out.nearest) {
                out.second = out.nearest;
                out.nearest = d;
                out.id = h;
                out.cx = px;
                out.cy = py;
            } else if (d < out.second) {
                out.second = d;
            }
        }
    }
    // Distance to the nearest cell border: to the bisectors between the
    // nearest point and each of its neighbours.
    out.edge = 1e9f;
    for (int oy = -2; oy <= 2; ++oy) {
        for (int ox = -2; ox <= 2; ++ox) {
            const int cx = ix + ox;
            const int cy = iy + oy;
            const uint32_t h = CellHash(Wrap(cx, period), Wrap(cy, period), seed);
            const float qx = static_cast<float>(cx) + 0.5f + (static_cast<float>(h & 0xFFFF) / 65535.0f - 0.5f) * jitter;
            const float qy = static_cast<float>(cy) + 0.5f + (static_cast<float>(h >> 16) / 65535.0f - 0.5f) * jitter;
            const float dx = qx - out.cx;
            const float dy = qy - out.cy;
            const float len = std::sqrt(dx * dx + dy * dy);
            if (len < 1e-5f) {
                continue; // the nearest point itself
            }
            const float mx = (qx + out.cx) * 0.5f - x;
            const float my = (qy + out.cy) * 0.5f - y;
            const float e = (mx * dx + my * dy) / len;
            if (e < out.edge) {
                out.edge = e;
            }
        }
    }
    return out;
}

float Dice::Next()
{
    m_state = m_state * 1664525u + 1013904223u;
    return static_cast<float>(Mix32(m_state) >> 8) / 16777216.0f;
}

} // namespace ImageGen
