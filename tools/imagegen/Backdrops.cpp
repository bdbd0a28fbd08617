// The two full-screen backdrops: a bright swamp for the menus and a calm mud
// bank seen from above for the game.
#include "Noise.h"
#include "Pictures.h"

#include <algorithm>
#include <cmath>

namespace ImageGen {

namespace {

// A leaf or blade along the curve a -> control -> b: `width` at its base,
// tapering to a point; `serrate` > 0 notches its edges like a palm frond.
Shape Blade(Vector2 a, Vector2 control, Vector2 b, float width, float serrate = 0.0f, float bulge = 0.0f)
{
    // A serrated blade gets 60 steps because one point in three is pulled in, which cuts 20
    // notches along each edge; a smooth blade needs fewer points.
    const int steps = serrate > 0.0f ? 60 : 24;
    Contour left;
    Contour right;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        // The direction comes from two points 0.01 either side of t, clamped to the curve so both
        // ends use a one-sided difference. Its perpendicular n is what pushes the two edges apart.
        const Vector2 p = QuadPoint(a, control, b, t);
        const Vector2 d = Normalised(QuadPoint(a, control, b, std::min(1.0f, t + 0.01f)) -
                                QuadPoint(a, control, b, std::max(0.0f, t - 0.01f)));
        const Vector2 n{-d.y, d.x};
        // The half width falls straight to zero at the tip, while bulge swells the middle. With
        // width 16 and bulge 1.2 the base half width is 8, and halfway along it is 8 * 0.5 * 2.2 =
        // 8.8, so the outline reads as a leaf and not as a spike.
        float w = width * 0.5f * (1.0f - t) * (1.0f + bulge * std::sin(3.14159f * t));
        if (serrate > 0.0f && i % 3 == 1) {
            w *= 1.0f - serrate;
        }
        left.push_back(p + n * w);
        right.push_back(p - n * w);
    }
    // The left edge runs from base to tip and the right edge is added backwards, tip to base. In
    // any other order the outline would cross itself.
    Contour outline = left;
    outline.insert(outline.end(), right.rbegin(), right.rend());
    return Polygon(outline);
}

void PaintCloud(Canvas &canvas, Vector2 at, float scale)
{
    const Vector2 puffs[] = {{-60, 8}, {-30, -14}, {5, -26}, {38, -12}, {64, 6}, {0, 10}, {-36, 14}, {34, 14}};
    // Radii pair with puffs by index, and the loop below is bound to eight of each, so the two
    // arrays and the loop limit must change together.
    const float radii[] = {26, 32, 38, 30, 22, 28, 24, 24};
    Shape cloud = Circle(at + puffs[0] * scale, radii[0] * scale);
    for (int i = 1; i < 8; ++i) {
        cloud = SmoothUnion(cloud, Circle(at + puffs[i] * scale, radii[i] * scale), 8.0f * scale);
    }
    // Cuts the cloud flat 26 units below its centre. The lower puffs reach further, for example 10
    // + 28 = 38, so this is what gives the cloud its level base.
    cloud = Intersect(cloud, Shape([at, scale](Vector2 p) { return p.y - (at.y + 26.0f * scale); }, Everywhere()));
    Fill(canvas, Moved(cloud, {0, 6 * scale}), Hex(0x6aa8d8, 0.18f), 6.0f * scale);
    Fill(canvas, cloud, Linear(at + Vector2{0, -50 * scale}, at + Vector2{0, 26 * scale}, {Hex(0xffffff), Hex(0xffffff), Hex(0xd6e8f6)}),
         1.0f);
}

void PaintPalm(Canvas &canvas, Vector2 base, Vector2 bend, Vector2 top, float scale, uint32_t seed)
{
    // Trunk: a tapering curve with ring marks.
    const int pieces = 26;
    for (int i = 0; i < pieces; ++i) {
        // t0 and t1 are the ends of one short piece on the trunk's curve. Each piece has a
        // constant radius taken at its lower end, from 13 at the foot to about 8.2 for the last
        // one, before scale.
        const float t0 = static_cast<float>(i) / pieces;
        const float t1 = static_cast<float>(i + 1) / pieces;
        const Vector2 a = QuadPoint(base, bend, top, t0);
        const Vector2 b = QuadPoint(base, bend, top, t1);
        const float r = (13.0f - 5.0f * t0) * scale;
        const Shape piece = Capsule(a, b, r);
        // Outline and face are painted piece by piece on purpose: the dark outline of a piece
        // falls across the end of the one below, which adds fine ridges. Painting all outlines
        // first would leave a smooth pole.
        Fill(canvas, Grow(piece, 2.0f), Hex(0x4a3219));
        Fill(canvas, piece, Linear(a + Vector2{-r, 0}, a + Vector2{r, 0}, {Hex(0xc08a52), Hex(0xa2703e), Hex(0x7d5330)}));
        // Every second piece gets a ring: an arc of a circle 1.6 radii wide around its upper end,
        // clipped to the piece so that it stays on the trunk.
        if (i % 2 == 1) {
            Fill(canvas, Intersect(piece, Outline(Circle(b, r * 1.6f), 1.6f * scale)), Hex(0x5a3a1d, 0.6f));
        }
    }
    // Fronds radiating from the top, drooping at their ends.
    Dice dice(seed);
    // Degrees with 0 to the right and -90 straight up, since y grows downwards; 160 therefore
    // points left and slightly down. The added 90 below converts this to a turn away from the
    // upward vector.
    const float angles[] = {-160, -125, -90, -55, -20, 15, 160, 195};
    for (float angle : angles) {
        const float length = dice.Range(95.0f, 125.0f) * scale;
        const Vector2 dir = Rotated({0, -1}, angle + 90.0f);
        // The tip drops by 0.45 of the length while the control point is lifted by 0.25, which
        // makes the frond arch. For the upright frond with length 100, the tip lies 55 above the
        // crown and the control point 85 above it.
        const Vector2 tip = top + dir * length + Vector2{0, length * 0.45f};
        const Vector2 control = top + dir * (length * 0.6f) + Vector2{0, -length * 0.25f};
        const Shape frond = Blade(top, control, tip, 34.0f * scale, 0.55f, 0.6f);
        Fill(canvas, Grow(frond, 1.5f), Hex(0x1f5a24));
        Fill(canvas, frond, Linear(top, tip, {Hex(0x7ed35a), Hex(0x46a83e), Hex(0x2f8a35)}));
        // The rib uses the same three points as the frond, so it stays on its centre line.
        const Shape rib = Blade(top, control, tip, 3.0f * scale);
        Fill(canvas, rib, Hex(0xc6ef9a, 0.7f));
    }
    // Coconuts.
    for (const Vector2 &o : {Vector2{-8, 6}, Vector2{7, 8}, Vector2{0, 14}}) {
        // Painted after the fronds, so the nuts cover the place where all the blades meet.
        const Shape nut = Circle(top + o * scale, 7.5f * scale);
        Fill(canvas, Grow(nut, 1.5f), Hex(0x3a2412));
        Fill(canvas, nut, Cushion(nut, Solid(Hex(0x8a5a2c)), 4.0f * scale, 0.5f, 0.4f));
    }
}

void PaintLilyPad(Canvas &canvas, Vector2 at, float rx, float ry, float notch, bool flower)
{
    const Shape disc = Ellipse(at, rx, ry);
    // The notch is an angle in degrees, 0 pointing up the picture and growing clockwise. The cut
    // reaches 1.3 rx from the centre, past the rim, so it opens the edge of the pad; its width is
    // about 12 degrees, to the anticlockwise side of that angle.
    const Vector2 notchTip = at + Rotated({0, -rx * 1.3f}, notch);
    const Vector2 notchA = at + Rotated({-rx * 0.28f, -rx * 1.3f}, notch);
    const Shape cut = Polygon(Contour{at, notchA, notchTip});
    // The triangle is built for a round pad of radius rx, so each point is stretched vertically
    // before the test. On a 48 by 16 pad, a point 16 below the centre is tested as if it were 48
    // below.
    const Shape wedge = Shape([=](Vector2 p) {
        // The wedge in the flattened view: undo the squash so the cut is a true slice.
        const Vector2 q{p.x, at.y + (p.y - at.y) * rx / ry};
        // Undoing the squash also stretches distances, by up to rx / ry. Scaling back by ry / rx
        // keeps the result from exceeding the true distance.
        return cut(q) * ry / rx;
    }, disc.Bounds());
    const Shape pad = Subtract(disc, wedge);
    Fill(canvas, Moved(pad, {3, 4}), Hex(0x0b3d4a, 0.3f), 3.0f);
    Fill(canvas, Grow(pad, 1.5f), Hex(0x1f6b2a));
    Fill(canvas, pad, Cushion(pad, Radial(at + Vector2{-rx * 0.2f, -ry * 0.3f}, rx * 1.1f,
                                          {Hex(0x8fdc6a), Hex(0x5dbb4a), Hex(0x3f9a3a)}),
                              ry * 0.5f, 0.35f, 0.2f));
    // Nine veins 40 degrees apart, starting 20 degrees past the notch, so they fall at 20, 60 and
    // so on up to 340 and none runs into the cut.
    for (int k = 0; k < 9; ++k) {
        const float a = notch + 40.0f * static_cast<float>(k) + 20.0f;
        Vector2 d = Rotated({0, -1}, a);
        // Squashes the direction by the pad's own radii, so each vein ends at 85 percent of the
        // way to the rim however flat the pad is.
        d = {d.x * rx * 0.85f, d.y * ry * 0.85f};
        Fill(canvas, Intersect(pad, Capsule(at, at + d, 0.9f)), Hex(0x2f7f33, 0.45f));
    }
    if (flower) {
        const Vector2 c = at + Vector2{rx * 0.15f, -ry * 0.35f};
        // Two rings of seven petals, 51.4 degrees apart to fill the circle. The second ring is
        // shorter and turned by 25 degrees, about half a step, so its petals lie over the gaps of
        // the first. Petal sizes are fixed and do not follow rx.
        for (int layer = 0; layer < 2; ++layer) {
            for (int k = 0; k < 7; ++k) {
                const float a = static_cast<float>(k) * 51.4f + static_cast<float>(layer) * 25.0f - 90.0f;
                const float len = layer == 0 ? 18.0f : 13.0f;
                const Vector2 tip = c + Rotated({0, -len}, a) * 1.0f + Vector2{0, -4.0f};
                const Shape petal = TaperedCapsule(c, tip, 4.0f, 5.5f);
                Fill(canvas, Grow(petal, 1.2f), Hex(0xa8345f));
                Fill(canvas, petal, Linear(c, tip, {Hex(0xff8fb5), Hex(0xffe3ee)}));
            }
        }
        const Shape middle = Circle(c + Vector2{0, -3}, 5.0f);
        Fill(canvas, Grow(middle, 1.2f), Hex(0xb07a10));
        Fill(canvas, middle, Cushion(middle, Solid(Hex(0xffd84a)), 3.0f, 0.5f, 0.5f));
    }
}

void PaintReeds(Canvas &canvas, float x0, float x1, float bottom, float reach, uint32_t seed, bool leanRight)
{
    Dice dice(seed);
    const int count = 13;
    for (int i = 0; i < count; ++i) {
        // Every property of a reed is drawn from the one dice in this order. Adding, removing or
        // moving a draw changes this reed and all the later ones.
        const float x = dice.Range(x0, x1);
        const float height = reach * dice.Range(0.55f, 1.0f);
        // Most reeds lean to the chosen side, and a few lean up to 10 the other way so that the
        // clump does not look combed.
        const float lean = (leanRight ? 1.0f : -1.0f) * dice.Range(-10.0f, 45.0f);
        // The root sits 10 below the given bottom, so with a bottom at the picture's edge the cut
        // end stays out of sight.
        const Vector2 a{x, bottom + 10.0f};
        const Vector2 tip{x + lean, bottom - height};
        const Vector2 control{x + lean * 0.2f, bottom - height * 0.6f};
        const Colour green = Mix(Hex(0x3f9a3a), Hex(0x7cc850), dice.Next());
        const Shape blade = Blade(a, control, tip, dice.Range(10.0f, 16.0f));
        Fill(canvas, Grow(blade, 1.5f), Hex(0x1d4f22));
        Fill(canvas, blade, Linear(a, tip, {Darker(green, 0.25f), green, Lighter(green, 0.3f)}));
        if (i % 3 == 0) {
            // A cattail on a stalk.
            const Vector2 stalkTop{x + lean * 0.5f + 6.0f, bottom - height * 1.05f};
            Fill(canvas, Capsule(a, stalkTop, 2.0f), Hex(0x2f6b2a));
            // The head covers the stretch from 0.62 to 0.9 of the way up, which leaves a bit of
            // bare stalk showing above it.
            const Vector2 h0 = QuadPoint(a, {x + 3.0f, bottom - height * 0.6f}, stalkTop, 0.62f);
            const Vector2 h1 = QuadPoint(a, {x + 3.0f, bottom - height * 0.6f}, stalkTop, 0.9f);
            const Shape head = Capsule(h0, h1, 6.5f);
            Fill(canvas, Grow(head, 1.5f), Hex(0x3a2210));
            Fill(canvas, head, Cushion(head, Solid(Hex(0x8a5430)), 4.0f, 0.5f, 0.4f));
        }
    }
}

void PaintMenuBackdrop(Canvas &canvas, const Font &)
{
    // Only the sky and water loop follows the canvas size. The horizon and all positions below are
    // fixed for 640 by 960, and things are painted from far to near, each layer covering the last.
    const int w = canvas.Width();
    const int h = canvas.Height();
    const float horizon = 600.0f;
    // Sky and water as one field of colour.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float fy = static_cast<float>(y) + 0.5f;
            const float fx = static_cast<float>(x) + 0.5f;
            Colour c;
            if (fy < horizon) {
                const float t = fy / horizon;
                // Two blends joined at 60 percent of the sky, where both give the same colour, so
                // no seam shows. At y = 480, t is 0.8 and the second blend is halfway. The water
                // below does the same with its join at 30 percent.
                c = t < 0.6f ? Mix(Hex(0x6cc4ff), Hex(0xaee3ff), t / 0.6f) : Mix(Hex(0xaee3ff), Hex(0xe6f8ff), (t - 0.6f) / 0.4f);
            } else {
                const float t = (fy - horizon) / (static_cast<float>(h) - horizon);
                c = t < 0.3f ? Mix(Hex(0x8fdde6), Hex(0x45b5c8), t / 0.3f) : Mix(Hex(0x45b5c8), Hex(0x1f8aa6), (t - 0.3f) / 0.7f);
                // Slow swell in the water's colour.
                const float swell = Fractal(fx * 0.01f, fy * 0.03f, 91, 3);
                // Swell below 0.4 makes the amount negative, and Lighter then darkens slightly, so
                // one call gives both crests and troughs. The noise is sampled three times faster
                // in y than in x, which stretches the swell sideways.
                c = Lighter(c, 0.08f * (swell - 0.4f));
            }
            canvas.Set(x, y, c);
        }
    }
    // The sun's glow and rays, high on the right.
    const Vector2 sun{500, 150};
    Fill(canvas, Circle(sun, 340.0f), [sun](Vector2 p, float) {
        const Vector2 q = p - sun;
        const float r = Length(q);
        const float angle = std::atan2(q.y, q.x);
        // Twelve rays around the circle. The factor has to stay a whole number, or the pattern
        // would break where atan2 jumps from pi to -pi, left of the sun.
        const float ray = 0.5f + 0.5f * std::cos(angle * 12.0f);
        // Squaring the fall-off takes the glow smoothly to zero at radius 340, the edge of the
        // filled circle, so the circle's rim cannot be seen.
        const float fall = 1.0f - Clamp01(r / 340.0f);
        return Hex(0xfffbe0, fall * fall * (0.45f + 0.25f * ray));
    });
    Glow(canvas, Circle(sun, 52.0f), 40.0f, Hex(0xfff6c0, 0.8f));
    Fill(canvas, Circle(sun, 52.0f), Radial(sun, 52.0f, {Hex(0xffffff), Hex(0xfffbd8), Hex(0xfff0a0)}));

    PaintCloud(canvas, {150, 160}, 1.25f);
    PaintCloud(canvas, {470, 330}, 0.8f);
    PaintCloud(canvas, {40, 360}, 0.6f);

    // Far hills, hazy, then a bushy tree line.
    const Shape farHills([](Vector2 p) {
        // The ridge moves between y = 470 and 570, inside the bounds given below. The result is
        // negative under the ridge, and the 0.9 makes up in part for a vertical gap being longer
        // than the real distance to a slope.
        const float top = 520.0f + 34.0f * std::sin(p.x * 0.011f + 0.8f) + 16.0f * std::sin(p.x * 0.027f + 2.0f);
        return (top - p.y) * 0.9f;
    }, Rect{0, 450, 640, 610});
    Fill(canvas, Intersect(farHills, Shape([horizon](Vector2 p) { return p.y - horizon; }, Everywhere())),
         Linear({0, 480}, {0, 600}, {Hex(0xa9dcb4), Hex(0x8ccca0)}));
    Dice dice(5);
    std::vector<Shape> bushes;
    // Starts and ends outside the picture so the row has no ragged ends. Steps are at most 44 and
    // radii at least 22, so neighbours leave no gap between them sideways.
    for (float x = -20.0f; x < 680.0f; x += dice.Range(26.0f, 44.0f)) {
        const float r = dice.Range(22.0f, 40.0f);
        bushes.push_back(Circle({x, 585.0f - r * 0.55f - 14.0f * std::sin(x * 0.012f)}, r));
    }
    // A low strip that closes the dips between bushes whose circles end above the shore. The cut
    // at the horizon then trims everything to a straight base.
    bushes.push_back(RoundBox({320, 592}, {340, 12}, 4));
    const Shape treeLine = Intersect(Union(bushes), Shape([horizon](Vector2 p) { return p.y - horizon; }, Everywhere()));
    Fill(canvas, treeLine, Cushion(treeLine, Linear({0, 520}, {0, 600}, {Hex(0x7fce62), Hex(0x4fa94a)}), 10.0f, 0.35f, 0.15f));
    // The shore: a bright line where the water meets the land.
    Fill(canvas, RoundBox({320, horizon + 2.0f}, {340, 3}, 3), Hex(0xe8fbff, 0.8f), 1.0f);

    // Sparkles and ripples on the water, wider towards the viewer.
    Dice ripples(17);
    for (int i = 0; i < 46; ++i) {
        const float t = ripples.Next();
        // Squaring t crowds the ripples towards the horizon: t = 0.5 gives y = 614 + 0.25 * 340 =
        // 699, not the midpoint. Length and thickness grow with the same t and opacity falls, so
        // the far ones look small and bright.
        const float y = horizon + 14.0f + t * t * (static_cast<float>(h) - horizon - 20.0f);
        const float x = ripples.Range(-20.0f, 660.0f);
        const float len = 8.0f + 40.0f * t * ripples.Range(0.5f, 1.0f);
        Fill(canvas, Capsule({x - len, y}, {x + len, y}, 0.8f + 1.6f * t), Hex(0xffffff, 0.25f + 0.2f * (1.0f - t)));
    }
    // Reflection of the sun on the water.
    Fill(canvas, Ellipse({500, horizon + 70.0f}, 70.0f, 40.0f), Hex(0xfffbe0, 0.35f), 30.0f);

    // Palms on the far shore, their feet in the grass.
    PaintPalm(canvas, {585, 606}, {600, 500}, {545, 372}, 1.0f, 3);
    PaintPalm(canvas, {36, 604}, {14, 540}, {62, 446}, 0.8f, 8);
    // Painted after both palms, so the tufts hide where the trunks end.
    for (const Vector2 &foot : {Vector2{585, 604}, Vector2{36, 602}}) {
        for (int k = 0; k < 9; ++k) {
            // Nine blades fan from -60 to 60 degrees. The control point turns by only half the
            // angle, so a blade leaves the ground more upright than it ends.
            const float a = -60.0f + 15.0f * static_cast<float>(k);
            const Vector2 tip = foot + Rotated({0, -26.0f}, a);
            const Shape blade = Blade(foot + Vector2{0, 4}, foot + Rotated({0, -14.0f}, a * 0.5f), tip, 6.0f);
            Fill(canvas, blade, Linear(foot, tip, {Hex(0x3f8f3a), Hex(0x8fd860)}));
        }
    }

    // These pads are about a third as tall as they are wide, as water is seen from a low angle
    // here; the game's pads are nearly round.
    PaintLilyPad(canvas, {555, 720}, 48, 16, 30.0f, false);
    PaintLilyPad(canvas, {90, 805}, 62, 22, -40.0f, true);
    PaintLilyPad(canvas, {470, 880}, 70, 25, 160.0f, true);
    PaintLilyPad(canvas, {210, 930}, 54, 19, 100.0f, false);
    PaintLilyPad(canvas, {360, 655}, 30, 10, 60.0f, false);

    // The reeds come after the pads because they stand nearest the viewer. Each clump leans mostly
    // towards the middle of the picture.
    PaintReeds(canvas, -10.0f, 70.0f, 960.0f, 330.0f, 21, true);
    PaintReeds(canvas, 575.0f, 650.0f, 960.0f, 360.0f, 22, false);

    // Brighter at the top, a little deeper at the bottom corners.
    Fill(canvas, RoundBox({320, 480}, {400, 560}, 0), [](Vector2 p, float) {
        // The centre is at y = 360, above the middle, so the lower corners lie further out. They
        // reach r = 1.13 and almost the full 0.35, while the upper ones stop at 0.91 and about
        // 0.23.
        const float dx = (p.x - 320.0f) / 420.0f;
        const float dy = (p.y - 360.0f) / 720.0f;
        const float r = std::sqrt(dx * dx + dy * dy);
        return Hex(0x0a2a3a, 0.35f * Smoothstep(0.55f, 1.15f, r));
    });
}

void PaintGameBackdrop(Canvas &canvas, const Font &)
{
    const int w = canvas.Width();
    const int h = canvas.Height();
    const Vector2 mouth{320, 640}; // the crocodile's open jaw lies around here
    // Zero within 170 pixels of the mouth and one beyond 360. It scales the sand ripples and
    // decides where loose things may lie, keeping the area around the jaw plain.
    auto calm = [mouth](Vector2 p) { return Smoothstep(170.0f, 360.0f, Length(p - mouth)); };
    // Where the water reaches in: the top left and bottom right corners.
    auto wetness = [](Vector2 p) {
        const float n = Fractal(p.x * 0.006f, p.y * 0.006f, 61, 3);
        // Both values are rough pixel distances from the shoreline, positive on the water side,
        // with noise to make the shore wander. Without noise the upper water would end at x = 333
        // along the top edge and y = 454 down the left.
        const float topLeft = 250.0f + 90.0f * (n - 0.5f) - (p.x * 0.75f + p.y * 0.55f);
        const float bottomRight = (p.x - 640.0f) * 0.6f + (p.y - 960.0f) * 0.8f + 230.0f + 90.0f * (n - 0.5f);
        return std::max(topLeft, bottomRight); // > 0 in the water
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Vector2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            const float broad = Fractal(p.x * 0.004f, p.y * 0.004f, 71, 4);
            const float grain = Fractal(p.x * 0.35f, p.y * 0.35f, 72, 2);
            Colour mud = Mix(Hex(0xdcbc84), Hex(0xb58c58), Smoothstep(0.25f, 0.75f, broad));
            // Grain of 0.5 leaves the colour as it is; lower values darken and higher ones lighten
            // it by a few percent.
            mud = Scaled(mud, 0.96f + 0.08f * grain);
            // Ripple marks left in the sand, faint and absent near the jaw.
            const float warp = 60.0f * Fractal(p.x * 0.01f, p.y * 0.01f, 73, 2);
            // Slanting waves about 68 pixels apart, bent by warp so that the marks do not run as
            // ruled lines.
            const float ripple = std::sin((p.y * 0.8f + p.x * 0.25f + warp) * 0.11f);
            mud = Darker(mud, 0.05f * (0.5f + 0.5f * ripple) * calm(p));
            const float wet = wetness(p);
            Colour c = mud;
            // The damp tint starts 26 before the edge and stays at its full 0.7 past it, so the
            // water further down blends in from damp sand, not dry.
            if (wet > -26.0f) {
                // Damp sand darkens towards the water's edge.
                c = Mix(mud, Hex(0x9e7a4a), Smoothstep(-26.0f, 0.0f, wet) * 0.7f);
            }
            // Everything below works on the wet value: colour reaches its deepest at 170, the
            // water fades in over the first 3, and the foam is strongest from 4 to 8 and gone by
            // 13.
            if (wet > 0.0f) {
                const float depth = Clamp01(wet / 170.0f);
                Colour water = Mix(Hex(0x63c4c2), Hex(0x1f7f98), Smoothstep(0.0f, 1.0f, depth));
                // Shifts the lookup by noise, with a separate seed for each axis, so the 40 pixel
                // cells lose their regular grid.
                const float wx = p.x / 40.0f + 1.2f * Fractal(p.x * 0.02f, p.y * 0.02f, 75, 2);
                const float wy = p.y / 40.0f + 1.2f * Fractal(p.x * 0.02f, p.y * 0.02f, 76, 2);
                const Cells caustic = Cellular(wx, wy, 74, 0.9f);
                // Light gathers where the distance to a cell border is near zero, giving a net of
                // bright lines. At full depth only 40 percent of it is left.
                water = Lighter(water, 0.16f * (1.0f - Smoothstep(0.0f, 0.06f, caustic.edge)) * (1.0f - depth * 0.6f));
                const float edge = Smoothstep(0.0f, 3.0f, wet);
                c = Mix(c, water, edge);
                // A line of foam along the shore.
                c = Mix(c, Hex(0xf4fbf8), 0.75f * (1.0f - Smoothstep(2.0f, 7.0f, std::fabs(wet - 6.0f))));
            }
            canvas.Set(x, y, c);
        }
    }
    // Pebbles and tufts of grass on the dry sand, away from the jaw.
    Dice dice(33);
    // Seventy tries, not seventy pebbles: spots near the jaw or the water are skipped. A limit of
    // 0.9 on calm keeps them about 323 pixels from the mouth.
    for (int i = 0; i < 70; ++i) {
        const Vector2 p{dice.Range(0.0f, 640.0f), dice.Range(0.0f, 960.0f)};
        const float r = dice.Range(5.0f, 13.0f);
        if (calm(p) < 0.9f || wetness(p) > -10.0f) {
            continue;
        }
        // Half a turn is enough, since an ellipse looks the same after 180 degrees.
        const Shape pebble = Turned(Ellipse(p, r, r * dice.Range(0.6f, 0.9f)), p, dice.Range(0.0f, 180.0f));
        // Shadows on the sand fall down and to the right, here and for the grass and leaves below.
        // Anything new lying there should follow this.
        Fill(canvas, Moved(pebble, {2, 2.5f}), Hex(0x5a4020, 0.35f), 1.5f);
        const Colour stone = Mix(Hex(0x9b9488), Hex(0xc9c0b0), dice.Next());
        Fill(canvas, pebble, Cushion(pebble, Solid(stone), r * 0.7f, 0.5f, 0.45f));
    }
    for (int i = 0; i < 28; ++i) {
        const Vector2 p{dice.Range(0.0f, 640.0f), dice.Range(0.0f, 960.0f)};
        // Stricter than for pebbles, since blades reach up to 42 from their root. The same goes
        // for the leaves, which reach 46.
        if (calm(p) < 0.95f || wetness(p) > -12.0f) {
            continue;
        }
        for (int k = 0; k < 9; ++k) {
            const float a = dice.Range(-75.0f, 75.0f);
            const float len = dice.Range(20.0f, 42.0f);
            const Vector2 tip = p + Rotated({0, -len}, a);
            // Turning the control point by only 0.4 of the angle keeps the blade upright at the
            // root and bends it near the end.
            const Vector2 control = p + Rotated({0, -len * 0.6f}, a * 0.4f);
            const Shape blade = Blade(p, control, tip, dice.Range(5.0f, 8.0f));
            Fill(canvas, Moved(blade, {3, 3}), Hex(0x4a3a18, 0.25f), 1.5f);
            Fill(canvas, blade, Linear(p, tip, {Hex(0x4f9a36), Hex(0x9bd45a)}));
        }
    }
    // Leaves blown onto the sand.
    for (int i = 0; i < 30; ++i) {
        const Vector2 p{dice.Range(0.0f, 640.0f), dice.Range(0.0f, 960.0f)};
        if (calm(p) < 0.97f || wetness(p) > -10.0f) {
            continue;
        }
        const float a = dice.Range(0.0f, 360.0f);
        const float len = dice.Range(30.0f, 46.0f);
        const Vector2 tip = p + Rotated({0, -len}, a);
        // The sideways offset is turned along with the leaf, so each one curves the same way
        // relative to its own stem.
        const Vector2 control = p + Rotated({len * 0.15f, -len * 0.5f}, a);
        // The bulge of 1.2 gives a rounded leaf; the midrib at the end reuses the same curve
        // without it.
        const Shape leaf = Blade(p, control, tip, len * 0.4f, 0.0f, 1.2f);
        const Colour tone = Mix(Hex(0x6fae3c), Hex(0xc8a040), dice.Next());
        Fill(canvas, Moved(leaf, {3, 4}), Hex(0x4a3010, 0.3f), 2.0f);
        Fill(canvas, Grow(leaf, 1.2f), Darker(tone, 0.45f));
        Fill(canvas, leaf, Cushion(leaf, Linear(p, tip, {Darker(tone, 0.1f), Lighter(tone, 0.25f)}), 5.0f, 0.35f, 0.2f));
        Fill(canvas, Blade(p, control, tip, 1.6f), Lighter(tone, 0.4f));
    }
    // Placed by hand inside the two wet corners, so they have to move if the shoreline in wetness
    // does.
    PaintLilyPad(canvas, {70, 90}, 44, 40, 200.0f, true);
    PaintLilyPad(canvas, {175, 40}, 32, 29, 110.0f, false);
    PaintLilyPad(canvas, {560, 880}, 50, 46, 20.0f, false);
    PaintLilyPad(canvas, {600, 770}, 26, 24, 300.0f, false);

    // Darker towards every edge.
    Fill(canvas, RoundBox({320, 480}, {400, 560}, 0), [](Vector2 p, float) {
        // Centred 60 below the middle, closer to the jaw. The side edges at that height get about
        // half of the 0.6, and the top corners get all of it.
        const float dx = (p.x - 320.0f) / 380.0f;
        const float dy = (p.y - 540.0f) / 560.0f;
        const float r = std::sqrt(dx * dx + dy * dy);
        return Hex(0x1a0e04, 0.6f * Smoothstep(0.45f, 1.25f, r));
    });
}

} // namespace

void AddBackdrops(std::vector<Picture> &pictures)
{
    // Keep 640 by 960 in step with the painters, which place nearly everything by fixed
    // coordinates. Both set every pixel before drawing over it, so no part of either picture stays
    // empty.
    pictures.push_back({"backdrop_menu", 640, 960, true, PaintMenuBackdrop});
    pictures.push_back({"backdrop_game", 640, 960, true, PaintGameBackdrop});
}

} // namespace ImageGen
