// A floating-point RGBA picture that shapes are painted into, and the PNG
// writer that turns it into the game's texture files.
#pragma once

#include "engine/core/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ImageGen {

// Points and directions are the engine's Tolva::Vector2 (with its Dot and
// Normalised); Length is also spelt as a free function here, so that it can
// take a point written in braces.
using Tolva::Dot;
using Tolva::Normalised;
using Tolva::Vector2;
inline float Length(const Vector2 &a) { return a.Length(); }
// Turned clockwise on the picture (y points down) by `degrees`.
Vector2 Rotated(Vector2 a, float degrees);

// A colour with straight (not premultiplied) alpha, channels 0..1.
struct Colour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

// 0xRRGGBB with the given alpha.
Colour Hex(uint32_t rgb, float alpha = 1.0f);
Colour Mix(Colour a, Colour b, float t);
// Towards white / black by t, alpha kept.
Colour Lighter(Colour c, float t);
Colour Darker(Colour c, float t);
Colour WithAlpha(Colour c, float alpha);
Colour Scaled(Colour c, float factor); // RGB times factor, alpha kept

inline float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline float Smoothstep(float edge0, float edge1, float x)
{
    const float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}
inline float Mixf(float a, float b, float t) { return a + (b - a) * t; }

class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Paints `c` over the pixel; `coverage` scales its alpha. Pixels outside
    // the picture are ignored.
    void Over(int x, int y, Colour c, float coverage = 1.0f);
    // Replaces the pixel.
    void Set(int x, int y, Colour c);
    // The pixel as a straight colour (transparent black outside).
    Colour At(int x, int y) const;
    // Paints `other` over this picture, moved by (dx, dy) whole pixels.
    void Composite(const Canvas &other, int dx = 0, int dy = 0, float opacity = 1.0f);

    // Writes an 8-bit PNG: RGB when `opaque` (alpha dropped), otherwise RGBA.
    // Fully transparent pixels take the colour of their nearest visible
    // neighbours, so filtering at the edges of a shape shows no dark fringe.
    bool WritePng(const std::string &path, bool opaque) const;

private:
    int m_width;
    int m_height;
    std::vector<float> m_pixels; // premultiplied RGBA
};

} // namespace ImageGen
