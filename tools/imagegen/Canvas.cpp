/*
 * Holds a picture as floating-point pixels, blends colours into it and saves it as a PNG, along
 * with the small colour and rotation helpers the painters use. Pixels are stored with colour
 * already multiplied by alpha: Over and Set multiply on the way in, and At divides on the way out,
 * so callers deal only in plain colours. Composite and WritePng both read through At. Saving turns
 * the pixels into bytes, fills in colour behind the transparent ones, packs the rows and passes
 * them to libpng.
 */
#include "Canvas.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ImageGen {

// With y growing downwards a positive angle turns clockwise: {0, -1}, which is up, turned by 90
// becomes {1, 0}, which is right.
Vector2 Rotated(Vector2 a, float degrees)
{
    const float r = degrees * 0.017453292f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return {a.x * c - a.y * s, a.x * s + a.y * c};
}

// Takes red from the high byte down to blue: 0xff8000 gives 1.0, about 0.5 and 0. Bits above the
// lowest 24 are ignored.
Colour Hex(uint32_t rgb, float alpha)
{
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

// t is not clamped, so values outside 0 to 1 run past the two colours. Alpha is blended as well.
Colour Mix(Colour a, Colour b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Moves each channel towards white by the share t, and a negative t darkens instead. Alpha is
// kept.
Colour Lighter(Colour c, float t) { return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a}; }

Colour Darker(Colour c, float t) { return {c.r * (1 - t), c.g * (1 - t), c.b * (1 - t), c.a}; }

Colour WithAlpha(Colour c, float alpha) { return {c.r, c.g, c.b, alpha}; }

// Can push channels above 1; they are clamped only when the colour is written to a canvas.
Colour Scaled(Colour c, float factor) { return {c.r * factor, c.g * factor, c.b * factor, c.a}; }


// Four floats per pixel, all zero, which means fully transparent. The sizes are widened before
// multiplying so that a large picture does not overflow int.
Canvas::Canvas(int width, int height)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0.0f)
{
}

void Canvas::Over(int x, int y, Colour c, float coverage)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return;
    }
    // Coverage is how much of the pixel the shape fills, so it simply scales the alpha.
    const float a = Clamp01(c.a * coverage);
    if (a <= 0.0f) {
        return;
    }
    float *p = &m_pixels[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4];
    const float keep = 1.0f - a;
    // Old colour is already multiplied by its alpha and only needs scaling by what shows through.
    // Half-covering opaque black with white gives 0.5 in each channel and leaves alpha at 0.5 +
    // 0.5 = 1.
    p[0] = Clamp01(c.r) * a + p[0] * keep;
    p[1] = Clamp01(c.g) * a + p[1] * keep;
    p[2] = Clamp01(c.b) * a + p[2] * keep;
    p[3] = a + p[3] * keep;
}

// Replaces the pixel, alpha included, where Over would blend with what is there.
void Canvas::Set(int x, int y, Colour c)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return;
    }
    float *p = &m_pixels[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4];
    const float a = Clamp01(c.a);
    p[0] = Clamp01(c.r) * a;
    p[1] = Clamp01(c.g) * a;
    p[2] = Clamp01(c.b) * a;
    p[3] = a;
}

Colour Canvas::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return {0, 0, 0, 0};
    }
    const float *p = &m_pixels[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4];
    // An empty pixel has no colour to recover, and dividing by its zero alpha would give invalid
    // numbers.
    if (p[3] <= 0.0f) {
        return {0, 0, 0, 0};
    }
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

void Canvas::Composite(const Canvas &other, int dx, int dy, float opacity)
{
    for (int y = 0; y < other.m_height; ++y) {
        for (int x = 0; x < other.m_width; ++x) {
            // Parts shifted outside this canvas are dropped by Over, so any offset may be given.
            Over(x + dx, y + dy, other.At(x, y), opacity);
        }
    }
}

namespace {

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

// Gives every fully transparent pixel the average colour of its visible
// neighbours, growing outwards ring by ring, and then the average of the whole
// picture to whatever is left.
void BleedColours(std::vector<uint8_t> &rgba, int width, int height)
{
    // Only colour bytes change here, never alpha, so the picture itself looks the same. It matters
    // when the image is scaled with smoothing, where hidden black would otherwise darken the
    // edges.
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> known(count);
    double sum[3] = {0, 0, 0};
    double weight = 0;
    for (size_t i = 0; i < count; ++i) {
        known[i] = rgba[i * 4 + 3] > 0 ? 1 : 0;
        const double a = rgba[i * 4 + 3] / 255.0;
        for (int c = 0; c < 3; ++c) {
            // Weighted by alpha, so faint edge pixels count for little in the overall average.
            sum[c] += rgba[i * 4 + c] * a;
        }
        weight += a;
    }
    if (weight <= 0.0) {
        return; // nothing visible: transparent black is as good as any colour
    }
    std::vector<size_t> fresh;
    // Each pass grows the colour by one pixel, diagonals included, so it reaches at most 16 pixels
    // from the visible part.
    for (int pass = 0; pass < 16; ++pass) {
        fresh.clear();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
                if (known[i] != 0) {
                    continue;
                }
                int acc[3] = {0, 0, 0};
                int n = 0;
                for (int oy = -1; oy <= 1; ++oy) {
                    for (int ox = -1; ox <= 1; ++ox) {
                        const int nx = x + ox;
                        const int ny = y + oy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height) {
                            continue;
                        }
                        const size_t j = static_cast<size_t>(ny) * static_cast<size_t>(width) + static_cast<size_t>(nx);
                        if (known[j] == 1) {
                            for (int c = 0; c < 3; ++c) {
                                acc[c] += rgba[j * 4 + c];
                            }
                            ++n;
                        }
                    }
                }
                if (n > 0) {
                    for (int c = 0; c < 3; ++c) {
                        rgba[i * 4 + c] = static_cast<uint8_t>(acc[c] / n);
                    }
                    // Remembered but not yet marked as known. Marking it at once would let later
                    // pixels in the same pass copy from it, and colour would run right and down in
                    // scan order.
                    fresh.push_back(i);
                }
            }
        }
        if (fresh.empty()) {
            break;
        }
        for (size_t i : fresh) {
            known[i] = 1;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        if (known[i] == 0) {
            for (int c = 0; c < 3; ++c) {
                rgba[i * 4 + c] = static_cast<uint8_t>(sum[c] / weight);
            }
        }
    }
}

// libpng reports errors by a long jump back here; nothing in this frame
// changes after setjmp, so nothing is clobbered.
bool WriteRows(png_structp png, png_infop info, FILE *file, int width, int height, bool opaque, png_bytep *rows)
{
    // Has to come before the calls below, which jump here on an error. Keep objects with
    // destructors out of this function, since a jump past them is undefined.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool Canvas::WritePng(const std::string &path, bool opaque) const
{
    const int channels = opaque ? 3 : 4;
    std::vector<uint8_t> rgba(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4);
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const Colour c = At(x, y);
            uint8_t *q = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4];
            q[0] = ToByte(c.r);
            q[1] = ToByte(c.g);
            q[2] = ToByte(c.b);
            // An opaque file drops alpha and keeps the plain colour, without blending it onto a
            // background.
            q[3] = opaque ? 255 : ToByte(c.a);
            // Alpha below about 0.002 rounds to zero. Such a pixel is cleared, and BleedColours
            // then treats it as empty.
            if (q[3] == 0) {
                q[0] = q[1] = q[2] = 0;
            }
        }
    }
    if (!opaque) {
        BleedColours(rgba, m_width, m_height);
    }
    std::vector<uint8_t> rows(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) *
                              static_cast<size_t>(channels));
    for (size_t i = 0, n = static_cast<size_t>(m_width) * static_cast<size_t>(m_height); i < n; ++i) {
        for (int c = 0; c < channels; ++c) {
            rows[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = rgba[i * 4 + static_cast<size_t>(c)];
        }
    }

    // Opened only once all the pixels are ready. Every return after this point has to close it.
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        return false;
    }
    std::vector<png_bytep> pointers(static_cast<size_t>(m_height));
    for (int y = 0; y < m_height; ++y) {
        // These point into rows, which must stay alive and unresized until WriteRows is done.
        pointers[static_cast<size_t>(y)] =
            &rows[static_cast<size_t>(y) * static_cast<size_t>(m_width) * static_cast<size_t>(channels)];
    }
    const bool ok = WriteRows(png, info, file, m_width, m_height, opaque, pointers.data());
    png_destroy_write_struct(&png, &info);
    // fclose stands first so that it runs even if writing failed. It also flushes, so a full disk
    // can show up only here. On failure a partial file stays behind.
    return std::fclose(file) == 0 && ok;
}

} // namespace ImageGen
