// The players' chips and the fly.
#include "Pictures.h"

#include <cmath>

namespace ImageGen {

namespace {

struct ChipColour {
    const char *name;
    uint32_t base;
    uint32_t rim; // the inserts around the edge
};

// The game turns a chip so that the corner between the picture's right and
// bottom edges points away from the middle of the table, towards the seat of
// its player. The chip is shaded the same from every side, and its one
// directional mark, the white arrowhead on the rim with the tooth in the
// middle aiming at it, points that way: at the player whose chip it is.
constexpr float kTowardsPlayer = 135.0f; // degrees clockwise from the picture's up

void PaintChip(Canvas &canvas, const ChipColour &colours)
{
    const Vector2 c{64.0f, 64.0f};
    const float radius = 61.0f;
    const Colour base = Hex(colours.base);
    const Colour dark = Darker(base, 0.55f);
    const Colour rim = Hex(colours.rim);

    // Body: the edge rolls off evenly all round.
    const Shape body = Circle(c, radius);
    Fill(canvas, body, [base](Vector2, float d) {
        const float t = Clamp01(-d / 7.0f);
        return Darker(base, 0.32f * (1.0f - t) * (1.0f - t));
    });

    // Inserts around the rim; the one towards the player is the arrowhead.
    for (int k = 0; k < 8; ++k) {
        const float angle = 45.0f * static_cast<float>(k);
        if (std::fabs(angle - kTowardsPlayer) < 1.0f) {
            continue;
        }
        const Shape insert = Turned(RoundBox({c.x, c.y - 52.5f}, {6.5f, 7.0f}, 2.5f), c, angle);
        Fill(canvas, insert, [rim](Vector2, float d) { return Darker(rim, 0.18f * Clamp01(1.0f + d / 3.0f)); });
        Fill(canvas, Outline(insert, 1.0f), WithAlpha(dark, 0.45f));
    }
    const Shape arrow = Turned(
        Grow(Polygon(Contour{{c.x, c.y - 59.0f}, {c.x + 9.5f, c.y - 45.5f}, {c.x - 9.5f, c.y - 45.5f}}), 1.5f), c,
        kTowardsPlayer);
    Fill(canvas, arrow, Solid(Hex(0xffffff)));
    Fill(canvas, Outline(arrow, 1.4f), WithAlpha(dark, 0.7f));

    // The crisp outer edge.
    Fill(canvas, Outline(Circle(c, radius - 0.7f), 1.6f), dark);

    // A groove around the inner field: dark below a light lip, the same all round.
    Fill(canvas, Outline(Circle(c, 44.5f), 2.2f), WithAlpha(Darker(base, 0.45f), 0.85f));
    Fill(canvas, Outline(Circle(c, 42.4f), 1.4f), WithAlpha(Lighter(base, 0.45f), 0.7f));

    // Inner field with a soft sheen in the middle.
    const Shape field = Circle(c, 41.6f);
    Fill(canvas, field, Radial(c, 41.6f, {Lighter(base, 0.22f), Lighter(base, 0.08f), base}));

    // A dashed ring.
    for (int k = 0; k < 20; ++k) {
        const float angle = 18.0f * static_cast<float>(k) + 9.0f;
        const Vector2 a = c + Rotated({-4.0f, -36.0f}, angle);
        const Vector2 b = c + Rotated({4.0f, -36.0f}, angle);
        Fill(canvas, Capsule(a, b, 1.6f), WithAlpha(Lighter(base, 0.6f), 0.9f));
    }

    // The middle: a raised inlay holding a tooth that aims at the arrowhead.
    const Shape inlay = Circle(c, 27.0f);
    Fill(canvas, Grow(inlay, 1.0f), WithAlpha(Darker(base, 0.5f), 0.55f), 1.5f);
    Fill(canvas, inlay, [base](Vector2, float d) {
        const float t = Clamp01(-d / 6.0f);
        return Mix(Darker(base, 0.12f), Lighter(base, 0.3f), t);
    });
    const Shape tooth = ToothShape({c, 0.78f, kTowardsPlayer});
    Fill(canvas, Grow(tooth, 1.8f), WithAlpha(dark, 0.8f));
    Fill(canvas, tooth, [](Vector2, float d) {
        const float t = Clamp01(-d / 4.0f);
        return Mix(Hex(0xdfe3e8), Hex(0xffffff), t);
    });

    // A faint gloss over the whole face, brightest in the middle.
    Fill(canvas, Circle(c, 58.0f), Radial(c, 58.0f, {Hex(0xffffff, 0.16f), Hex(0xffffff, 0.05f), Hex(0xffffff, 0.0f)}));
}

} // namespace

Shape ToothShape(const Frame &frame)
{
    // Drawn pointing up around (0, 0): a broad root, curved flanks and a blunt tip.
    Path path;
    path.MoveTo({-10.0f, 11.0f})
        .CubicTo({-10.5f, 0.0f}, {-3.0f, -10.0f}, {0.0f, -17.0f})
        .CubicTo({3.0f, -10.0f}, {10.5f, 0.0f}, {10.0f, 11.0f})
        .CubicTo({6.0f, 17.0f}, {-6.0f, 17.0f}, {-10.0f, 11.0f});
    return frame.S(Grow(path.ToShape(), 1.2f));
}

void PaintFly(Canvas &canvas, const Frame &f)
{
    const Colour ink = Hex(0x181a20);
    const float outline = f.L(2.6f);

    // Legs, under everything: three pairs, each bent once.
    const Vector2 legs[3][3] = {{{8, -14}, {20, -24}, {24, -38}},
                           {{11, -2}, {28, 2}, {36, 14}},
                           {{9, 8}, {22, 22}, {26, 40}}};
    for (const auto &leg : legs) {
        for (float side : {-1.0f, 1.0f}) {
            const Vector2 a = f.P({leg[0].x * side, leg[0].y});
            const Vector2 b = f.P({leg[1].x * side, leg[1].y});
            const Vector2 e = f.P({leg[2].x * side, leg[2].y});
            Fill(canvas, Union(Capsule(a, b, f.L(2.2f)), Capsule(b, e, f.L(1.7f))), ink);
        }
    }

    // Body parts, joined smoothly, with one outline around them all.
    const Shape abdomen = f.S(Ellipse({0, 22}, 15.5f, 23.0f));
    const Shape thorax = f.S(Ellipse({0, -6}, 14.0f, 13.0f));
    const Shape head = f.S(Ellipse({0, -25}, 13.0f, 9.5f));
    const Shape body = SmoothUnion(SmoothUnion(abdomen, thorax, f.L(4.0f)), head, f.L(3.0f));
    Fill(canvas, Grow(body, outline), ink);
    Fill(canvas, abdomen, Cushion(abdomen, Linear(f.P({0, 0}), f.P({0, 45}), {Hex(0x596270), Hex(0x3a4049)}),
                                  f.L(9.0f), 0.45f, 0.3f));
    // Segment bands across the abdomen.
    for (float y : {10.0f, 21.0f, 32.0f}) {
        const Shape band = Intersect(abdomen, f.S(Outline(Ellipse({0, y - 9.0f}, 22.0f, 12.0f), 2.2f)));
        Fill(canvas, band, WithAlpha(Hex(0x22262d), 0.75f));
    }
    Fill(canvas, thorax,
         Cushion(thorax, Linear(f.P({0, -18}), f.P({0, 6}), {Hex(0x6a7482), Hex(0x474e59)}), f.L(8.0f), 0.45f, 0.35f));
    // The stripes on the back of a house fly.
    for (float x : {-5.5f, 0.0f, 5.5f}) {
        const Shape stripe = Intersect(Grow(thorax, -f.L(2.5f)), f.S(Capsule({x, -15}, {x * 0.8f, 3}, 1.5f)));
        Fill(canvas, stripe, WithAlpha(Hex(0x23272e), 0.8f));
    }
    Fill(canvas, head, Cushion(head, Solid(Hex(0x4b525d)), f.L(6.0f), 0.4f, 0.3f));

    // Big red compound eyes with a glint.
    for (float side : {-1.0f, 1.0f}) {
        const Shape eye = f.S(Turned(Ellipse({side * 8.5f, -27.5f}, 7.5f, 9.0f), {side * 8.5f, -27.5f}, side * 25.0f));
        Fill(canvas, Grow(eye, f.L(1.6f)), ink);
        Fill(canvas, eye, Cushion(eye, Radial(f.P({side * 7.0f, -30.0f}), f.L(10.0f), {Hex(0xe0543f), Hex(0x9c2318)}),
                                  f.L(6.0f), 0.5f, 0.45f));
        Fill(canvas, f.S(Circle({side * 7.0f, -31.0f}, 2.2f)), Hex(0xffffff, 0.9f));
    }

    // Wings over the abdomen: clear film with dark veins.
    for (float side : {-1.0f, 1.0f}) {
        const Vector2 pivot{side * 19.0f, 16.0f};
        const Shape wing = f.S(Turned(Ellipse(pivot, 12.5f, 30.0f), pivot, -side * 22.0f));
        Fill(canvas, wing, [&](Vector2, float d) {
            const float t = Clamp01(-d / f.L(8.0f));
            return Mix(Hex(0xe9f4ff, 0.72f), Hex(0xcfe6ff, 0.42f), t);
        });
        for (float bend : {-5.0f, 0.0f, 5.0f}) {
            const Vector2 root = f.P({side * 9.0f, -6.0f});
            const Vector2 mid = f.P({side * (18.0f + bend * 0.6f), 16.0f});
            const Vector2 tip = f.P({side * (27.0f + bend), 40.0f - std::fabs(bend) * 0.8f});
            const Shape vein = Intersect(Grow(wing, -f.L(1.0f)),
                                         Union(Capsule(root, mid, f.L(0.7f)), Capsule(mid, tip, f.L(0.6f))));
            Fill(canvas, vein, WithAlpha(Hex(0x2c3440), 0.45f));
        }
        Fill(canvas, Outline(wing, f.L(1.8f)), WithAlpha(ink, 0.85f));
        // A light glint near the front edge.
        Fill(canvas,
             f.S(Turned(Ellipse({side * 15.0f, 6.0f}, 2.5f, 8.0f), {side * 15.0f, 6.0f}, -side * 22.0f)),
             Hex(0xffffff, 0.55f), f.L(1.2f));
    }
}

void PaintStar(Canvas &canvas, Vector2 centre, float radius, Colour fill, Colour outline, float degrees)
{
    const Shape star = Grow(Polygon(StarContour(centre, 5, radius * 0.92f, radius * 0.45f, degrees)), radius * 0.08f);
    Fill(canvas, Grow(star, std::max(1.5f, radius * 0.12f)), outline);
    Fill(canvas, star, Cushion(star, Solid(fill), radius * 0.35f, 0.45f, 0.4f));
    Fill(canvas, Circle(centre + Vector2{-radius * 0.22f, -radius * 0.22f}, radius * 0.12f), Hex(0xffffff, 0.8f),
         radius * 0.05f);
}

void AddTokens(std::vector<Picture> &pictures)
{
    static const ChipColour chips[] = {
        {"chip_blau", 0x2f7fe3, 0xdcebff},     {"chip_gruen", 0x33ad45, 0xe0f7d8},
        {"chip_lila", 0x9650d8, 0xf0e0ff},     {"chip_orange", 0xff8a1c, 0xfff0d8},
        {"chip_velloria", 0xf7c91c, 0xfffbe0}, {"chip_rot", 0xe23b3b, 0xffe2e0},
        {"chip_schwarz", 0x34383f, 0xd8dce2},  {"chip_tuerk", 0x18c0bb, 0xdcfbf8},
    };
    for (const ChipColour &chip : chips) {
        pictures.push_back({chip.name, 128, 128, false, [chip](Canvas &canvas, const Font &) { PaintChip(canvas, chip); }});
    }
    pictures.push_back({"fliege", 128, 128, false,
                        [](Canvas &canvas, const Font &) { PaintFly(canvas, {{64.0f, 62.0f}, 1.0f, 0.0f}); }});
}

} // namespace ImageGen
