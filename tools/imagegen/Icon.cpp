// The desktop icon: the crocodile's open jaw on a rounded green tile, painted
// at each size the icon theme asks for (drawn in 256 units, scaled). The
// browser version's app icons show the same head alone on the backdrop's
// dark green, edge to edge: one for any use, and a maskable one whose head
// stays inside the middle circle that every launcher's mask keeps.
#include "Pictures.h"

#include <cmath>

namespace ImageGen {

namespace {

// The backdrop's colour, which the page and the web app manifest also name.
constexpr uint32_t kBackdrop = 0x12382a;

// The head in 256 units: `s` pixels per unit, its 256 x 256 square at `origin`.
void PaintHead(Canvas &canvas, float s, Vector2 origin)
{
    auto P = [s, origin](float x, float y) { return origin + Vector2(x * s, y * s); };

    // The mouth: a dark red inside between the two jaws.
    const Shape mouth = Ellipse(P(128, 150), 78.0f * s, 44.0f * s);
    Fill(canvas, mouth, Radial(P(128, 160), 80.0f * s, {Hex(0xb3263e), Hex(0x6e1024)}));

    // The upper jaw with its two eye bumps, and the lower jaw.
    const Shape upper = Union(RoundBox(P(128, 100), Vector2(98.0f * s, 34.0f * s), 34.0f * s),
                              Union(Circle(P(80, 64), 28.0f * s), Circle(P(176, 64), 28.0f * s)));
    const Shape lower = RoundBox(P(128, 202), Vector2(90.0f * s, 22.0f * s), 22.0f * s);
    const Paint skin = Linear(P(0, 30), P(0, 230), {Hex(0xb8ef5e), Hex(0x6fd040), Hex(0x3f9a2e)});
    for (const Shape *jaw : {&upper, &lower}) {
        Fill(canvas, Grow(*jaw, 3.0f * s), Hex(0x143a12));
        Fill(canvas, *jaw, Cushion(*jaw, skin, 12.0f * s, 0.35f, 0.3f));
    }

    // Teeth: five down from the upper jaw, four up from the lower one.
    const float scale = 0.9f * s;
    for (int i = 0; i < 5; ++i) {
        const Shape tooth = ToothShape({P(72.0f + 28.0f * static_cast<float>(i), 142.0f), scale, 180.0f});
        Fill(canvas, Grow(tooth, 1.2f * s), Hex(0x143a12, 0.8f));
        Fill(canvas, tooth, Hex(0xfbfbf5));
    }
    for (int i = 0; i < 4; ++i) {
        const Shape tooth = ToothShape({P(86.0f + 28.0f * static_cast<float>(i), 170.0f), scale, 0.0f});
        Fill(canvas, Grow(tooth, 1.2f * s), Hex(0x143a12, 0.8f));
        Fill(canvas, tooth, Hex(0xfbfbf5));
    }

    // Eyes: white with a dark slit, looking at the player.
    for (float x : {80.0f, 176.0f}) {
        Fill(canvas, Circle(P(x, 62), 15.0f * s), Hex(0xfff6c8));
        Fill(canvas, Ellipse(P(x + 2.0f, 63), 4.5f * s, 10.0f * s), Hex(0x1a1a10));
        Fill(canvas, Circle(P(x - 4.0f, 56), 3.0f * s), Hex(0xffffff, 0.9f));
    }
    // Nostrils.
    Fill(canvas, Ellipse(P(112, 96), 6.0f * s, 4.0f * s), Hex(0x2c6a22));
    Fill(canvas, Ellipse(P(144, 96), 6.0f * s, 4.0f * s), Hex(0x2c6a22));
}

void PaintIcon(Canvas &canvas, const Font &)
{
    const float s = static_cast<float>(canvas.Width()) / 256.0f;
    auto P = [s](float x, float y) { return Vector2(x * s, y * s); };

    // The tile, a little inset so that the shadow fits.
    const Shape tile = RoundBox(P(128, 126), P(114, 114), 46.0f * s);
    Shadow(canvas, tile, P(0, 4), 4.0f * s, Hex(0x000000, 0.35f));
    Fill(canvas, tile,
         Cushion(tile, Linear(P(0, 12), P(0, 240), {Hex(0x2f8f4a), Hex(0x1d5e37), Hex(kBackdrop)}), 14.0f * s, 0.3f,
                 0.25f));
    PaintHead(canvas, s, {0, 0});
}

// The head at `share` of the picture's width, centred on the backdrop's
// colour with a soft light behind it. The head's drawing spans about 200 of
// its 256 units, so a share of 0.72 keeps it inside the maskable icon's
// safe circle (80 % of the width across).
void PaintAppIcon(Canvas &canvas, float share)
{
    const float size = static_cast<float>(canvas.Width());
    const Shape all = RoundBox({size / 2, size / 2}, {size, size}, 0.0f);
    Fill(canvas, all, Radial({size / 2, size * 0.45f}, size * 0.7f, {Hex(0x1d5e37), Hex(kBackdrop)}));
    const float s = size * share / 256.0f;
    PaintHead(canvas, s, Vector2(size / 2, size / 2) - Vector2(128.0f * s, 132.0f * s));
}

} // namespace

void AddIcons(std::vector<Picture> &pictures)
{
    for (int size : {48, 128, 256}) {
        pictures.push_back({"snapmaw-" + std::to_string(size), size, size, false, PaintIcon, true});
    }
    for (int size : {192, 512}) {
        pictures.push_back({"snapmaw-app-" + std::to_string(size), size, size, true,
                            [](Canvas &canvas, const Font &) { PaintAppIcon(canvas, 0.9f); }, true});
    }
    pictures.push_back({"snapmaw-maskable-512", 512, 512, true,
                        [](Canvas &canvas, const Font &) { PaintAppIcon(canvas, 0.72f); }, true});
}

} // namespace ImageGen
