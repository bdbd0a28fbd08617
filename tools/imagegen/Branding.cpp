// The studio's logo for the splash screen and the game's title lettering.
#include "Noise.h"
#include "Pictures.h"

#include <algorithm>
#include <cmath>

namespace ImageGen {

namespace {

// Letters of `text`, each turned by its own angle about its middle and
// bobbed up or down, stretched upwards by `stretch` from the baseline.
Shape Letters(const Font &font, const std::string &text, float size, Vector2 origin, float tracking,
              const std::vector<float> &turns, const std::vector<float> &bobs, float stretch)
{
    // Layout gives the plain, upright positions on the baseline; all the turning and bobbing
    // happens afterwards on the contours, so it does not affect the spacing.
    std::vector<Glyph> glyphs = font.Layout(text, size, origin, tracking);
    std::vector<Contour> all;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph &g = glyphs[i];
        // Lists shorter than the text are allowed: the remaining letters stay straight and on the
        // line.
        const float turn = i < turns.size() ? turns[i] : 0.0f;
        const float bob = i < bobs.size() ? bobs[i] : 0.0f;
        // The middle of the letter after stretching, measured from the baseline up. With the
        // baseline at 154, a top at 94 and a stretch of 1.35, the letter is 81 tall and turns
        // about y = 113.5.
        const Vector2 middle{(g.box.x0 + g.box.x1) * 0.5f, origin.y - (origin.y - g.box.y0) * stretch * 0.5f};
        for (const Contour &c : g.contours) {
            Contour placed;
            for (Vector2 v : c) {
                // Stretching comes before turning, so a tilted letter is not sheared. Points on
                // the baseline stay put, and parts hanging below it grow downwards.
                const Vector2 tall{v.x, origin.y + (v.y - origin.y) * stretch};
                // A positive turn is clockwise and a positive bob moves the letter down, since y
                // grows downwards.
                placed.push_back(Rotated(tall - middle, turn) + middle + Vector2{0.0f, bob});
            }
            all.push_back(std::move(placed));
        }
    }
    return Polygon(all);
}

void PaintTitle(Canvas &canvas, const Font &font)
{
    const float size = 86.0f;
    const float tracking = -1.0f;
    const std::string word = "Snapmaw";
    const float width = font.Width(word, size, tracking);
    // Centred on x = 256 by the width of the untouched word; the tilts are small enough not to be
    // counted. The seven turns and bobs below match the seven letters, so another word needs its
    // own lists.
    const Vector2 origin{256.0f - width * 0.5f, 154.0f};
    const Rect whole{0, 0, 512, 256};
    const Shape base = Baked(Letters(font, word, size, origin, tracking, {-7, 5, -4, 6, -3, 5, -6},
                                     {-2, 4, -3, 3, -4, 3, -2}, 1.35f),
                             whole);

    // A lower jaw under the word: a rounded gum with a row of teeth.
    const Shape gum = RoundBox({256, 218}, {170, 13}, 13);
    std::vector<Shape> teeth;
    for (int i = 0; i < 7; ++i) {
        // Seven teeth 48 apart, centred on the gum: x runs from 112 to 400, inside the gum's 86 to
        // 426.
        const float x = 256.0f + (static_cast<float>(i) - 3.0f) * 48.0f;
        teeth.push_back(ToothShape({{x, 194.0f}, 0.95f, 0.0f}));
    }
    const Shape row = Union(teeth);
    const Shape jaw = Baked(Union(gum, row), whole);

    // Shadow, then a cream outer line and a dark inner line around it all.
    const Shape everything = Union(Grow(base, 13.0f), Grow(jaw, 7.0f));
    // The borders are nested fills, largest first. Letters grow by 13 and then 10, the jaw by 7
    // and then 4, so a cream rim of 3 is left around both. Swapping the order would hide the inner
    // line.
    Shadow(canvas, everything, {0, 7}, 5.0f, Hex(0x0b2206, 0.45f));
    Fill(canvas, everything, Hex(0xfffbe8));
    Fill(canvas, Union(Grow(base, 10.0f), Grow(jaw, 4.0f)), Hex(0x1d3f14));

    // The jaw: pink gum, white teeth.
    Fill(canvas, gum, Cushion(gum, Linear({0, 206}, {0, 231}, {Hex(0xff8fa3), Hex(0xd9486a)}), 8.0f, 0.4f, 0.3f));
    // Each tooth is filled by itself, not as the joined row, so that the shading rounds every
    // tooth separately. They come after the gum and cover its front.
    for (const Shape &tooth : teeth) {
        Fill(canvas, tooth, Cushion(tooth, Linear({0, 176}, {0, 210}, {Hex(0xffffff), Hex(0xe4e6ea)}), 6.0f, 0.4f, 0.4f));
        Fill(canvas, Outline(tooth, 1.6f), Hex(0x1d3f14, 0.8f));
    }

    // The letters: a dark extruded side below a bright, rounded face.
    const Shape face = Grow(base, 3.5f);
    // The same face moved down by 6 and painted first, so only a strip along the lower edges stays
    // visible and reads as thickness.
    Fill(canvas, Moved(face, {0, 6}), Linear({0, 90}, {0, 200}, {Hex(0x2f7d25), Hex(0x1f5a19)}));
    Fill(canvas, face, Cushion(face, Linear({0, 70}, {0, 190}, {Hex(0xc4f56a), Hex(0x6fd040), Hex(0x34a030)}), 9.0f,
                               0.4f, 0.35f));
    // Faint scales on the face.
    Fill(canvas, Grow(face, -2.0f), [](Vector2 p, float) {
        // Cells about 16 pixels across. Only a thin seam along their borders is painted, full
        // below 0.02 and gone by 0.08, so the inside of each scale keeps the colour of the face.
        const Cells cell = Cellular(p.x / 16.0f, p.y / 16.0f, 77, 0.6f);
        const float seam = 1.0f - Smoothstep(0.02f, 0.08f, cell.edge);
        return Hex(0x1f6a1a, 0.2f * seam);
    });
    // A glossy band over the upper half of the letters.
    const Shape gloss = Intersect(Grow(base, 0.5f), Shape(
                                                        [](Vector2 p) {
                                                            // The lower edge of the gloss waves by 4 around y =
                                                            // 110, with one wave in about 180 pixels. The gloss
                                                            // is also 3 narrower than the face all round, which
                                                            // leaves an unglossed rim.
                                                            const float wave = 4.0f * std::sin(p.x * 0.035f);
                                                            return p.y - (110.0f + wave);
                                                        },
                                                        Everywhere()));
    Fill(canvas, gloss, Linear({0, 60}, {0, 112}, {Hex(0xffffff, 0.55f), Hex(0xffffff, 0.1f)}), 1.0f);
    // Small glints.
    Fill(canvas, Circle({origin.x + 20.0f, 86.0f}, 3.5f), Hex(0xffffff, 0.9f), 1.0f);
    // Placed from the measured width, so the glint stays on the last letter if size or tracking
    // changes.
    Fill(canvas, Circle({origin.x + width - 40.0f, 96.0f}, 3.0f), Hex(0xffffff, 0.85f), 1.0f);
}

// A feather along a curve from the nib end `a` through `control` to the tip `b`.
void PaintQuill(Canvas &canvas, Vector2 a, Vector2 control, Vector2 b)
{
    // The first fifth of the curve stays bare shaft; the vane covers the rest.
    const float vaneStart = 0.2f;
    auto point = [&](float t) { return QuadPoint(a, control, b, t); };
    auto normal = [&](float t) {
        // The direction is taken between two nearby points held inside the curve, so the start and
        // the end still give a usable normal.
        const Vector2 d = Normalised(point(std::min(1.0f, t + 0.01f)) - point(std::max(0.0f, t - 0.01f)));
        return Vector2{-d.y, d.x};
    };
    Contour vane;
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        const float t = vaneStart + (1.0f - vaneStart) * static_cast<float>(i) / static_cast<float>(steps);
        const float s = (t - vaneStart) / (1.0f - vaneStart);
        // The power moves the widest point towards the nib: the sine peaks where s is about 0.4,
        // not 0.5. The width is zero at both ends, so the two sides meet.
        const float w = std::sin(3.14159f * std::pow(s, 0.75f));
        vane.push_back(point(t) + normal(t) * (30.0f * w));
    }
    // Walks back from the tip to close the outline. This side is at most 19 wide against 30 on the
    // other, which makes the feather lopsided like a real one.
    for (int i = steps; i >= 0; --i) {
        const float t = vaneStart + (1.0f - vaneStart) * static_cast<float>(i) / static_cast<float>(steps);
        const float s = (t - vaneStart) / (1.0f - vaneStart);
        const float w = std::sin(3.14159f * std::pow(s, 0.75f));
        vane.push_back(point(t) - normal(t) * (19.0f * w));
    }
    Shape feather = Polygon(vane);
    // Splits in the vane, slanting towards the tip.
    const float splits[][3] = {{0.45f, 1.0f, 12.0f}, {0.66f, 1.0f, 10.0f}, {0.55f, -1.0f, 9.0f}};
    // Each entry holds the place on the curve, the side and the depth. The cut starts 34 from the
    // shaft, outside the vane, so that it opens the edge; a depth of 12 takes it in to 34 - 26.4 =
    // 7.6 from the shaft.
    for (const auto &split : splits) {
        const Vector2 edge = point(split[0]) + normal(split[0]) * (split[1] * 34.0f);
        const Vector2 inner = point(split[0] + 0.06f) + normal(split[0] + 0.06f) * (split[1] * (34.0f - split[2] * 2.2f));
        feather = Subtract(feather, Capsule(edge, inner, 1.3f));
    }
    feather = Baked(feather, Rect{0, 0, static_cast<float>(canvas.Width()), static_cast<float>(canvas.Height())});

    Fill(canvas, Grow(feather, 3.0f), Hex(0x1b1f5c));
    Fill(canvas, feather,
         Cushion(feather, Linear(point(0.3f), b, {Hex(0xffffff), Hex(0xd2f4f7), Hex(0x59d2db)}), 10.0f, 0.35f, 0.3f));
    // Barbs: fine lines from the shaft outwards.
    for (int i = 0; i < 22; ++i) {
        // Barbs start a little above the foot of the vane, at 0.25, and the last one leaves the
        // shaft at 0.97.
        const float t = vaneStart + 0.05f + 0.72f * static_cast<float>(i) / 21.0f;
        for (float side : {1.0f, -1.0f}) {
            const Vector2 from = point(t);
            const Vector2 to = point(std::min(1.0f, t + 0.09f)) + normal(t + 0.09f) * (side * 26.0f);
            Fill(canvas, Intersect(Grow(feather, -2.0f), Capsule(from, to, 0.55f)), Hex(0x2f8f9c, 0.35f));
        }
    }
    // The shaft and the nib.
    for (int i = 0; i < 40; ++i) {
        // The whole outline is painted before the light core in the next loop. Done in one loop,
        // each dark piece would cover the end of the light piece before it.
        const float t0 = static_cast<float>(i) / 40.0f;
        const float t1 = static_cast<float>(i + 1) / 40.0f;
        // Thins from 2.6 to about 0.6 towards the tip. The next loop has to use the same formula
        // to keep the outline an even 1.6.
        const float r = 2.6f * (1.0f - t0 * 0.8f);
        Fill(canvas, Capsule(point(t0), point(t1), r + 1.6f), Hex(0x1b1f5c));
    }
    for (int i = 0; i < 40; ++i) {
        const float t0 = static_cast<float>(i) / 40.0f;
        const float t1 = static_cast<float>(i + 1) / 40.0f;
        const float r = 2.6f * (1.0f - t0 * 0.8f);
        Fill(canvas, Capsule(point(t0), point(t1), r), Hex(0xfff4d6));
    }
    // Points out of the curve at its start, away from the feather, so the nib continues the shaft.
    // Its base lies slightly up the curve, at 0.02, to overlap the shaft and leave no gap.
    const Vector2 dir = Normalised(point(0.0f) - point(0.06f));
    const Vector2 side{-dir.y, dir.x};
    const Vector2 root = point(0.02f);
    const Shape nib = Grow(Polygon(Contour{root + side * 7.0f, root - side * 7.0f, root + dir * 30.0f}), 1.0f);
    Fill(canvas, Grow(nib, 2.5f), Hex(0x1b1f5c));
    Fill(canvas, nib, Cushion(nib, Linear(root, root + dir * 30.0f, {Hex(0xffe08a), Hex(0xe0a530)}), 5.0f, 0.5f, 0.5f));
    Fill(canvas, Capsule(root + dir * 6.0f, root + dir * 22.0f, 0.8f), Hex(0x7a4f10));
    Fill(canvas, Circle(root + dir * 8.0f, 2.0f), Hex(0x7a4f10));
}

void PaintLogo(Canvas &canvas, const Font &font)
{
    // The emblem: a round badge with the quill across it.
    const Vector2 c{104.0f, 128.0f};
    const Shape badge = Circle(c, 84.0f);
    Shadow(canvas, badge, {0, 6}, 6.0f, Hex(0x000000, 0.35f));
    // Nested discs again: 5 wider in white, 2 wider in dark, then the badge, giving a white rim of
    // 3 and a dark one of 2.
    Fill(canvas, Grow(badge, 5.0f), Hex(0xffffff));
    Fill(canvas, Grow(badge, 2.0f), Hex(0x1b1f5c));
    Fill(canvas, badge, Cushion(badge, Radial({c.x - 25, c.y - 30}, 120.0f, {Hex(0x5257c9), Hex(0x2e3290), Hex(0x1f2266)}),
                                14.0f, 0.35f, 0.2f));
    Fill(canvas, Outline(Circle(c, 74.0f), 2.0f), Hex(0xf4c85a, 0.8f));
    // Stars of ink around the quill.
    for (const auto &s : {Vector2{62.0f, 84.0f}, Vector2{150.0f, 168.0f}, Vector2{136.0f, 92.0f}}) {
        Fill(canvas, Polygon(StarContour(s, 4, 7.0f, 2.0f, 0.0f)), Hex(0xfff2c0, 0.9f));
    }
    // The quill is built on its own empty canvas of the same size, so its coordinates match the
    // badge. Its tip and nib reach past the badge's edge.
    Canvas quill(canvas.Width(), canvas.Height());
    PaintQuill(quill, {60.0f, 196.0f}, {92.0f, 126.0f}, {160.0f, 52.0f});
    canvas.Composite(quill);

    // The name, white letters with a deep outline so they read on light and dark.
    const std::string name = "Quillon";
    const float room = 280.0f; // from the badge to the right edge, less the outline
    // Shrinks the name only when it is too wide: a width of 350 at size 80 gives 80 * 280 / 350 =
    // 64. Short names stay at 80. The width is then measured again at the final size for centring.
    const float size = std::min(80.0f, 80.0f * room / font.Width(name, 80.0f, 1.0f));
    const float width = font.Width(name, size, 1.0f);
    const float left = 208.0f + (room - width) * 0.5f;
    const Shape letters =
        Baked(Polygon(ContoursOf(font.Layout(name, size, {left, 146.0f}, 1.0f))), Rect{190, 40, 512, 200});
    Shadow(canvas, Grow(letters, 6.0f), {0, 5}, 4.0f, Hex(0x000000, 0.35f));
    Fill(canvas, Grow(letters, 6.0f), Hex(0x1b1f5c));
    Fill(canvas, Grow(letters, 0.5f),
         Cushion(letters, Linear({0, 90}, {0, 146}, {Hex(0xffffff), Hex(0xdfe3ff)}), 4.0f, 0.3f, 0.2f));

    // "GAMES", spaced out under the name between two rules.
    const float small = 24.0f;
    const float spacing = 9.0f;
    const std::string games = "GAMES";
    const float gamesWidth = font.Width(games, small, spacing);
    // Centred under the name, so this line follows if the name's size or position changes.
    const float gamesLeft = left + (width - gamesWidth) * 0.5f;
    const Shape tag = Polygon(ContoursOf(font.Layout(games, small, {gamesLeft, 190.0f}, spacing)));
    // Each rule is 32 long and ends 10 short of the lettering, at about half the height of the
    // capitals.
    const Shape rules = Union(RoundBox({gamesLeft - 26.0f, 181.0f}, {16.0f, 2.0f}, 2.0f),
                              RoundBox({gamesLeft + gamesWidth + 26.0f, 181.0f}, {16.0f, 2.0f}, 2.0f));
    // Lettering and rules are joined before the outline is made, so no outline can fall over a
    // neighbour's face.
    Fill(canvas, Grow(Union(tag, rules), 3.5f), Hex(0x1b1f5c));
    Fill(canvas, Union(tag, rules), Linear({0, 172}, {0, 190}, {Hex(0xffe38a), Hex(0xf0b030)}));
}

} // namespace

void AddBranding(std::vector<Picture> &pictures)
{
    // Both painters use fixed coordinates for 512 by 256, so these sizes cannot be changed here
    // alone.
    pictures.push_back({"logo_quillon", 512, 256, false, PaintLogo});
    pictures.push_back({"title_snapmaw", 512, 256, false, PaintTitle});
}

} // namespace ImageGen
