// Surfaces of the crocodile (tileable skin and belly) and the particle sprites.
#include "Noise.h"
#include "Pictures.h"

#include <cmath>
#include <vector>

namespace ImageGen {

namespace {

// Softens a height map that wraps at its edges: three box blurs of the given
// radius in each direction, close to a Gaussian.
void BlurWrapped(std::vector<float> &map, int w, int h, int radius)
{
    // Each direction reads one buffer and writes the other, so no sum picks up values that were
    // already blurred. After every pass the result is back in map.
    std::vector<float> tmp(map.size());
    const float inv = 1.0f / static_cast<float>(2 * radius + 1);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                float sum = 0.0f;
                for (int k = -radius; k <= radius; ++k) {
                    // Adding w once keeps the index from going negative as long as radius is at
                    // most w: x = 0, k = -2, w = 256 gives 254, a pixel at the opposite edge.
                    sum += map[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>((x + k + w) % w)];
                }
                tmp[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = sum * inv;
            }
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                float sum = 0.0f;
                for (int k = -radius; k <= radius; ++k) {
                    sum += tmp[static_cast<size_t>((y + k + h) % h) * static_cast<size_t>(w) + static_cast<size_t>(x)];
                }
                map[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = sum * inv;
            }
        }
    }
}

// A height map that wraps at its edges, lit from the upper left; the
// surface colour comes from `albedo` for each pixel.
void PaintRelief(Canvas &canvas, const std::vector<float> &height, float depth,
                 const std::function<Colour(int x, int y)> &albedo, float shine)
{
    const int w = canvas.Width();
    const int h = canvas.Height();
    // Neighbours wrap round the canvas, so the light on the left edge continues that on the right.
    // The inner remainder may be negative, hence the second one: x = -1 at w = 256 gives -1, then
    // 255. The map must hold width times height values, row by row.
    auto at = [&](int x, int y) {
        x = (x % w + w) % w;
        y = (y % h + h) % h;
        return height[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    };
    // Direction towards the light, close to unit length. y grows downward, so the negative x and y
    // mean upper left.
    const float lx = -0.45f;
    const float ly = -0.6f;
    const float lz = 0.66f;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The normal is (nx, ny, 1) before inv scales it to unit length. The difference spans
            // two pixels and is not halved, so depth includes that factor and a larger depth means
            // steeper relief.
            const float nx = -(at(x + 1, y) - at(x - 1, y)) * depth;
            const float ny = -(at(x, y + 1) - at(x, y - 1)) * depth;
            const float inv = 1.0f / std::sqrt(nx * nx + ny * ny + 1.0f);
            const float diffuse = (nx * lx + ny * ly + lz) * inv;
            // Half-vector highlight for a viewer straight above.
            const float hx = lx;
            const float hy = ly;
            const float hz = lz + 1.0f;
            const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
            // Flat ground already has a small glint: 1.66 / 1.82 is about 0.91, and its 24th power
            // about 0.11. Slopes tilted towards the upper left come closer to 1.
            const float glint = std::pow(std::max(0.0f, (nx * hx + ny * hy + hz) * inv / hl), 24.0f);
            Colour c = albedo(x, y);
            // Flat ground has a diffuse of 0.66 and so a light of about 0.88; slopes facing the
            // light go slightly above 1, those turned away fall well below.
            const float light = 0.42f + 0.7f * diffuse;
            c = Scaled(c, light);
            c = Lighter(c, glint * shine);
            c.a = 1.0f;
            canvas.Set(x, y, c);
        }
    }
}

// Builds three maps first, height, groove and tone, then lets PaintRelief light the height while
// the albedo callback colours each pixel from the other two. The canvas must be square, since its
// width alone sizes the maps.
void PaintSkin(Canvas &canvas)
{
    const int size = canvas.Width();
    const int cellsAcross = 8;
    // Converts pixels to cells: 8 / 256 makes a scale about 32 pixels wide. u and v therefore run
    // from 0 to 8 over the picture.
    const float scale = static_cast<float>(cellsAcross) / static_cast<float>(size);
    std::vector<float> height(static_cast<size_t>(size) * static_cast<size_t>(size));
    std::vector<float> groove(height.size());
    std::vector<float> tone(height.size());
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) * scale;
            const float v = (static_cast<float>(y) + 0.5f) * scale;
            // A gentle warp keeps the rows of scales from looking ruled.
            const float wu = u + 0.18f * (Fractal(u * 0.5f, v * 0.5f, 3, 2, cellsAcross / 2) - 0.5f);
            const float wv = v + 0.18f * (Fractal(u * 0.5f, v * 0.5f, 4, 2, cellsAcross / 2) - 0.5f);
            const Cells cell = Cellular(wu, wv, 11, 0.55f, cellsAcross);
            const float rim = Smoothstep(0.0f, 0.3f, cell.edge);
            // Highest at the cell's centre and falling with the square of the distance: nearest =
            // 0.5 gives 0.7, and from about 0.91 on it is 0.
            const float dome = 1.0f - std::min(1.0f, cell.nearest * cell.nearest * 1.2f);
            const float grain = Fractal(u * 4.0f, v * 4.0f, 5, 3, cellsAcross * 4);
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
            height[i] = rim * (0.75f + 0.25f * dome) + 0.05f * grain;
            // Much narrower than the rim (0.05 against 0.3), so the dark line sits only at the
            // bottom of the slope between two scales.
            groove[i] = 1.0f - Smoothstep(0.0f, 0.05f, cell.edge);
            // Taken from the cell's id, so a whole scale shares one shade: id 250 gives 0.25 and
            // later a brightness factor of 0.95.
            tone[i] = static_cast<float>(cell.id % 1000) / 1000.0f;
        }
    }
    // Only the height is softened, which rounds the slopes; groove and tone stay sharp for the
    // colours. It must run before PaintRelief takes its differences.
    BlurWrapped(height, size, size, 2);
    const Colour green = Hex(0x5fae3e);
    const Colour olive = Hex(0x7a9c32);
    const Colour deep = Hex(0x2c5a22);
    PaintRelief(canvas, height, 7.5f,
                [&](int x, int y) {
                    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
                    const float u = static_cast<float>(x) / static_cast<float>(size);
                    const float v = static_cast<float>(y) / static_cast<float>(size);
                    // Broad darker and more olive patches, as on a real hide.
                    const float patch = Fractal(u * 3.0f, v * 3.0f, 23, 3, 3);
                    Colour c = Mix(green, olive, Smoothstep(0.45f, 0.75f, patch) * 0.7f);
                    // The edges are given in falling order, so the darkening grows as patch drops
                    // from 0.5 to 0.2, while the olive above grows with high values.
                    c = Darker(c, 0.22f * Smoothstep(0.5f, 0.2f, patch));
                    c = Scaled(c, 0.9f + 0.2f * tone[i]);
                    return Mix(c, deep, groove[i] * 0.65f);
                },
                0.35f);
}

void PaintBelly(Canvas &canvas)
{
    const int size = canvas.Width();
    const int columns = 4;
    const int rows = 5;
    const float cw = static_cast<float>(size) / static_cast<float>(columns);
    const float rh = static_cast<float>(size) / static_cast<float>(rows);
    Dice dice(7);
    float shift[rows];
    // Each row is pushed sideways by up to 0.22 of a plate, about 14 pixels at 256, so the upright
    // seams of neighbouring rows need not line up.
    for (float &s : shift) {
        s = dice.Range(-0.22f, 0.22f) * cw;
    }
    std::vector<float> height(static_cast<size_t>(size) * static_cast<size_t>(size));
    std::vector<float> groove(height.size());
    std::vector<float> tone(height.size());
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(size);
            const float v = static_cast<float>(y) / static_cast<float>(size);
            // Seams that wander a little, as grown plates do.
            const float py = std::fmod(static_cast<float>(y) + 0.5f + 6.0f * (Fractal(u * 3.0f, v * 3.0f, 51, 2, 3) - 0.5f) +
                                           static_cast<float>(size),
                                       static_cast<float>(size));
            // The division may round up to rows itself just below the lower edge; the limit keeps
            // shift[row] inside its array.
            const int row = std::min(static_cast<int>(py / rh), rows - 1);
            float px = static_cast<float>(x) + 0.5f - shift[row] + 8.0f * (Fractal(u * 3.0f, v * 3.0f, 52, 2, 3) - 0.5f);
            px = std::fmod(px + static_cast<float>(size), static_cast<float>(size));
            const int column = static_cast<int>(px / cw);
            const float lx = px - (static_cast<float>(column) + 0.5f) * cw;
            const float ly = py - (static_cast<float>(row) + 0.5f) * rh;
            // Rounded plate inside its cell.
            const float radius = 6.0f;
            // Distance to a rounded box, negative inside. The plate stops 1.8 pixels short of its
            // cell on each side, leaving a 3.6 pixel seam. At 256 pixels the centre gives -23.8
            // and the middle of an upright seam 1.8.
            const float qx = std::fabs(lx) - (cw * 0.5f - 1.8f) + radius;
            const float qy = std::fabs(ly) - (rh * 0.5f - 1.8f) + radius;
            const float d = std::sqrt(std::max(qx, 0.0f) * std::max(qx, 0.0f) + std::max(qy, 0.0f) * std::max(qy, 0.0f)) +
                            std::min(std::max(qx, qy), 0.0f) - radius;
            const float grain = Fractal(u * 16.0f, v * 16.0f, 31, 3, 16);
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
            // The flank climbs over the first 7 pixels inside the plate; the last term adds a
            // faint rise up to 20 pixels in, so the top is not quite flat.
            height[i] = Smoothstep(-0.5f, 7.0f, -d) * 0.9f + 0.05f * grain + 0.02f * Clamp01(-d / 20.0f);
            groove[i] = 1.0f - Smoothstep(-1.0f, 1.5f, -d);
            tone[i] = Hash01(column + 7 * row, row, 5);
        }
    }
    const Colour cream = Hex(0xf2e3b3);
    const Colour warm = Hex(0xe8cf95);
    const Colour seam = Hex(0x8d7444);
    PaintRelief(canvas, height, 2.5f,
                [&](int x, int y) {
                    const size_t i = static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x);
                    const float u = static_cast<float>(x) / static_cast<float>(size);
                    const float v = static_cast<float>(y) / static_cast<float>(size);
                    const float patch = Fractal(u * 4.0f, v * 4.0f, 41, 2, 4);
                    Colour c = Mix(cream, warm, 0.35f * tone[i] + 0.4f * patch);
                    return Mix(c, seam, groove[i] * 0.7f);
                },
                0.25f);
}

// Works on a fixed 64 x 64 area, so the size given in AddSurfaces has to match.
void PaintPuff(Canvas &canvas)
{
    const Vector2 c{32.0f, 32.0f};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const Vector2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            const float r = Length(p - c);
            const float lumps = Fractal(p.x * 0.09f, p.y * 0.09f, 3, 3);
            const float fine = Fractal(p.x * 0.2f, p.y * 0.2f, 9, 2);
            // Noise shifts the radius at which the puff fades, which makes the outline lumpy. With
            // lumps at 0.5 the fade runs from about 9.5 to 27 pixels; higher values pull it
            // inward.
            const float edge = r / 27.0f + 0.35f * (lumps - 0.5f);
            float alpha = 1.0f - Smoothstep(0.35f, 1.0f, edge);
            alpha *= 0.82f + 0.3f * (fine - 0.5f);
            alpha *= 1.0f - Smoothstep(26.0f, 31.0f, r); // nothing at the sprite's border
            // A touch of volume: lit from above, a little grey below.
            const float shade = 1.0f - 0.12f * Clamp01((p.y - c.y) / 28.0f + 0.3f);
            canvas.Set(x, y, {shade, shade, shade, Clamp01(alpha)});
        }
    }
}

void PaintSpark(Canvas &canvas)
{
    const Vector2 c{32.0f, 32.0f};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Supersampled 3 x 3: the rays are thinner than a pixel at their tips.
            float alpha = 0.0f;
            for (int sy = 0; sy < 3; ++sy) {
                for (int sx = 0; sx < 3; ++sx) {
                    const Vector2 p{static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 3.0f,
                               static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 3.0f};
                    const Vector2 q = p - c;
                    const float r = Length(q);
                    // A bright core and a wider, weaker halo. Their sum is 1.45 at the centre, so
                    // each sample is clamped before averaging.
                    float a = std::exp(-(r * r) / 30.0f) + 0.45f * std::exp(-(r * r) / 150.0f);
                    for (int axis = 0; axis < 2; ++axis) {
                        const float along = std::fabs(axis == 0 ? q.x : q.y);
                        const float across = std::fabs(axis == 0 ? q.y : q.x);
                        const float reach = 1.0f - along / 30.0f;
                        if (reach > 0.0f) {
                            // Rays thin from 3.4 pixels at the centre to 0.4 at the tip; the
                            // constant part keeps the Smoothstep range from shrinking to zero.
                            const float width = 0.4f + 3.0f * reach * reach;
                            a += reach * reach * (1.0f - Smoothstep(0.0f, width, across));
                        }
                    }
                    alpha += Clamp01(a);
                }
            }
            alpha /= 9.0f;
            canvas.Set(x, y, {1.0f, 1.0f, 1.0f, alpha});
        }
    }
}

} // namespace

// Only registers the pictures; the painters run later, when main calls paint on a canvas of the
// size given here.
void AddSurfaces(std::vector<Picture> &pictures)
{
    pictures.push_back({"croco_skin", 256, 256, true, [](Canvas &canvas, const Font &) { PaintSkin(canvas); }});
    pictures.push_back({"croco_belly", 256, 256, true, [](Canvas &canvas, const Font &) { PaintBelly(canvas); }});
    pictures.push_back({"particle_puff", 64, 64, false, [](Canvas &canvas, const Font &) { PaintPuff(canvas); }});
    pictures.push_back({"particle_spark", 64, 64, false, [](Canvas &canvas, const Font &) { PaintSpark(canvas); }});
}

} // namespace ImageGen
