// Screen furniture: buttons, the text panel, switches, the seating circle,
// the spinner arrow, the "snap" burst, the hint hand and the plain white square.
#include "Noise.h"
#include "Pictures.h"

#include <cmath>

namespace ImageGen {

namespace {

// The light grey family of the tintable controls: a layout's colour
// multiplies them, so they stay close to white and keep their shading.
const Colour kFace = Hex(0xffffff);
const Colour kFaceLow = Hex(0xd4d8de);
const Colour kRim = Hex(0x7c828c);

// The pill shared by the button and its glow.
Shape ButtonPill() { return RoundBox({256, 60}, {240, 46}, 46); }

void PaintPressable(Canvas &canvas, const Shape &shape, float top, float bottom, float radius)
{
    Shadow(canvas, shape, {0, 6}, 6.0f, Hex(0x000000, 0.35f));
    Fill(canvas, Grow(shape, 3.0f), kRim);
    Fill(canvas, shape, Cushion(shape, Linear({0, top}, {0, bottom}, {kFace, Hex(0xf1f3f5), kFaceLow}), radius * 0.35f,
                                0.25f, 0.1f));
    // A glassy band over the upper half.
    const float middle = top + (bottom - top) * 0.48f;
    const Shape band = Intersect(Grow(shape, -5.0f), Shape([middle](Vector2 p) { return p.y - middle; }, Everywhere()));
    Fill(canvas, band, Linear({0, top}, {0, middle}, {Hex(0xffffff, 0.85f), Hex(0xffffff, 0.25f)}), 1.0f);
    // A soft shade along the lower inside edge.
    InnerShadow(canvas, shape, {0, -5}, 4.0f, Hex(0x5a6270, 0.25f));
}

void PaintButton(Canvas &canvas, const Font &) { PaintPressable(canvas, ButtonPill(), 14.0f, 106.0f, 46.0f); }

void PaintButtonGlow(Canvas &canvas, const Font &)
{
    const Shape pill = ButtonPill();
    Fill(canvas, Grow(pill, 12.0f), [pill](Vector2 p, float) {
        const float d = pill(p);
        const float outside = Clamp01(1.0f - std::max(0.0f, d) / 12.0f);
        const float inside = Clamp01(1.0f + std::min(0.0f, d) / 14.0f);
        const float a = d >= 0.0f ? outside * outside : inside * inside * 0.8f;
        return Hex(0xffffff, a);
    });
    Fill(canvas, Outline(pill, 4.0f), Hex(0xffffff), 0.0f);
}

void PaintButtonRound(Canvas &canvas, const Font &)
{
    const Shape disc = Circle({64, 59}, 52.0f);
    PaintPressable(canvas, disc, 7.0f, 111.0f, 52.0f);
}

void PaintPanel(Canvas &canvas, const Font &)
{
    const Shape panel = RoundBox({256, 252}, {240, 240}, 42);
    Shadow(canvas, panel, {0, 8}, 8.0f, Hex(0x000000, 0.28f));
    Fill(canvas, Grow(panel, 4.0f), Hex(0xc9d2dc, 0.95f));
    Fill(canvas, panel, Linear({0, 12}, {0, 492}, {Hex(0xffffff, 0.88f), Hex(0xf2f4f7, 0.85f)}));
    // A fine light line inside the border, and a faint shade below it.
    Fill(canvas, Outline(Grow(panel, -3.0f), 2.0f), Hex(0xffffff, 0.9f));
    InnerShadow(canvas, panel, {0, 4}, 5.0f, Hex(0x8090a0, 0.2f));
}

void PaintSeatingCircle(Canvas &canvas, const Font &)
{
    const Vector2 c{256, 256};
    const float ring = 246.0f; // drawn 640 across, this is 307 of the 320 reference pixels of the seats
    // A faint fill that grows towards the ring.
    Fill(canvas, Circle(c, ring), [c, ring](Vector2 p, float) {
        const float t = Length(p - c) / ring;
        return Hex(0xffffff, 0.05f + 0.12f * t * t * t);
    });
    // A soft band under the dots, then the dots with a glow.
    Fill(canvas, Outline(Circle(c, ring), 10.0f), Hex(0xffffff, 0.18f), 3.0f);
    const int dots = 48;
    for (int i = 0; i < dots; ++i) {
        const Vector2 at = c + Rotated({0, -ring}, 360.0f * static_cast<float>(i) / dots);
        const float r = i % 2 == 0 ? 5.5f : 3.5f;
        Glow(canvas, Circle(at, r), 4.5f, Hex(0xffffff, 0.45f));
        Fill(canvas, Circle(at, r), Radial(at - Vector2{1.2f, 1.2f}, r * 1.4f, {Hex(0xffffff), Hex(0xeef6ff)}));
    }
}

void PaintArrow(Canvas &canvas, const Font &)
{
    const Vector2 c{128, 128};
    // Pointing up from the hub, with a notched tail for balance.
    const Shape head = Grow(Polygon(Contour{{128, 16}, {190, 88}, {66, 88}}), 6.0f);
    const Shape shaft = RoundBox({128, 128}, {21, 56}, 9);
    const Shape tail = Grow(Polygon(Contour{{96, 168}, {160, 168}, {170, 222}, {128, 204}, {86, 222}}), 5.0f);
    const Shape arrow = SmoothUnion(SmoothUnion(head, shaft, 8.0f), tail, 8.0f);
    const Shape hub = Circle(c, 32.0f);
    const Shape all = Union(arrow, hub);

    // A halo that looks the same whichever way the arrow points.
    Fill(canvas, Grow(all, 4.0f), Hex(0x000000, 0.3f), 4.0f);
    Fill(canvas, Grow(all, 4.0f), Hex(0x5a1a0a));
    Fill(canvas, arrow, Cushion(arrow, Linear({90, 0}, {166, 0}, {Hex(0xff7a52), Hex(0xff4a2a), Hex(0xd6301c)}), 12.0f,
                                0.4f, 0.35f));
    // A bright ridge along the arrow's spine.
    Fill(canvas, Intersect(Grow(arrow, -6.0f), Capsule({128, 40}, {128, 206}, 3.5f)), Hex(0xffffff, 0.45f), 1.5f);
    // The hub: a golden knob with a glint.
    Fill(canvas, Grow(hub, 1.0f), Hex(0x5a1a0a));
    Fill(canvas, hub, Cushion(hub, Radial({116, 116}, 42.0f, {Hex(0xfff0a0), Hex(0xffc830), Hex(0xd99010)}), 13.0f, 0.45f,
                              0.4f));
    Fill(canvas, Outline(Circle(c, 21.0f), 2.0f), Hex(0xa86a08, 0.5f));
    Fill(canvas, Circle({117, 116}, 7.0f), Hex(0xffffff, 0.85f), 2.0f);
}

void PaintSwitch(Canvas &canvas, bool on)
{
    const Shape track = RoundBox({64, 31}, {58, 26}, 26);
    Shadow(canvas, track, {0, 3}, 3.0f, Hex(0x000000, 0.3f));
    const Colour fill = on ? Hex(0x4cc94a) : Hex(0xb9c0c8);
    const Colour rim = on ? Hex(0x257a28) : Hex(0x6c737c);
    Fill(canvas, Grow(track, 2.0f), rim);
    Fill(canvas, track, Linear({0, 5}, {0, 57}, {Darker(fill, 0.12f), fill, Lighter(fill, 0.15f)}));
    InnerShadow(canvas, track, {0, 4}, 3.0f, Hex(0x000000, 0.3f));
    // A mark on the free side: a bar when on, a ring when off.
    if (on) {
        Fill(canvas, RoundBox({34, 31}, {3, 11}, 3), Hex(0xffffff, 0.9f));
    } else {
        Fill(canvas, Outline(Circle({94, 31}, 9.0f), 3.5f), Hex(0xffffff, 0.85f));
    }
    const Vector2 at{on ? 94.0f : 34.0f, 31.0f};
    const Shape knob = Circle(at, 22.0f);
    Shadow(canvas, knob, {0, 3}, 3.0f, Hex(0x000000, 0.35f));
    Fill(canvas, Grow(knob, 1.5f), Hex(0x8a9099));
    Fill(canvas, knob, Cushion(knob, Linear({0, 9}, {0, 53}, {Hex(0xffffff), Hex(0xe2e6ea)}), 8.0f, 0.3f, 0.2f));
}

void PaintBurst(Canvas &canvas, const Font &)
{
    const Vector2 c{256, 256};
    Dice dice(12);
    Contour outer;
    Contour inner;
    const int spikes = 18;
    for (int i = 0; i < spikes * 2; ++i) {
        const float angle = 360.0f * static_cast<float>(i) / static_cast<float>(spikes * 2) + dice.Range(-3.0f, 3.0f);
        const bool tip = i % 2 == 0;
        const float r = tip ? dice.Range(210.0f, 240.0f) : dice.Range(150.0f, 170.0f);
        outer.push_back(c + Rotated({0, -r}, angle));
        const float ri = tip ? r * 0.78f : r * 0.82f;
        inner.push_back(c + Rotated({0, -ri}, angle + 2.0f));
    }
    const Shape big = Baked(Grow(Polygon(outer), 2.0f), Rect{0, 0, 512, 512});
    const Shape small = Baked(Grow(Polygon(inner), 2.0f), Rect{0, 0, 512, 512});
    Fill(canvas, Moved(Grow(big, 8.0f), {4, 8}), Hex(0x000000, 0.3f), 5.0f);
    Fill(canvas, Grow(big, 8.0f), Hex(0x5c2200));
    Fill(canvas, big, Radial(c, 240.0f, {Hex(0xffb03a), Hex(0xff8a1a), Hex(0xf06010)}));
    // Comic dots in the orange ring.
    Fill(canvas, Subtract(big, small), [c](Vector2 p, float) {
        const Vector2 q = Rotated(p - c, 15.0f);
        const float gx = q.x / 14.0f - std::floor(q.x / 14.0f) - 0.5f;
        const float gy = q.y / 14.0f - std::floor(q.y / 14.0f) - 0.5f;
        const float r = std::sqrt(gx * gx + gy * gy) * 14.0f;
        const float size = 1.0f + 3.0f * Clamp01((Length(p - c) - 130.0f) / 110.0f);
        return Hex(0xffd060, 0.5f * Clamp01(size - r + 0.5f));
    });
    Fill(canvas, Grow(small, 5.0f), Hex(0xc84a00, 0.6f));
    Fill(canvas, small, Radial(c, 200.0f, {Hex(0xfffbe0), Hex(0xfff060), Hex(0xffd21f)}));
    Fill(canvas, Circle(c, 120.0f), Radial(c, 120.0f, {Hex(0xffffff, 0.8f), Hex(0xffffff, 0.0f)}));
}

void PaintHand(Canvas &canvas, const Font &)
{
    // Drawn pointing straight up around (0, 0), then turned so the finger
    // points to the upper left with its tip near (22, 22).
    const Frame f{{64, 64}, 0.95f, -45.0f};
    const Shape finger = f.S(Capsule({0, -52}, {0, -6}, 9.5f));
    const Shape palm = f.S(RoundBox({3, 16}, {23, 24}, 13));
    std::vector<Shape> knuckles;
    for (int i = 0; i < 3; ++i) {
        const float y = -2.0f + 12.0f * static_cast<float>(i);
        knuckles.push_back(f.S(Capsule({14, y}, {24, y + 1.0f}, 6.5f)));
    }
    const Shape thumb = f.S(Capsule({-20, 12}, {-13, -6}, 8.0f));
    const Shape cuff = f.S(RoundBox({3, 47}, {24, 9}, 6));
    const Shape glove = SmoothUnion(SmoothUnion(finger, palm, 4.0f), Union(Union(knuckles), thumb), 2.0f);

    Fill(canvas, Moved(Grow(Union(glove, cuff), 3.0f), {3, 5}), Hex(0x000000, 0.35f), 3.0f);
    Fill(canvas, Grow(Union(glove, cuff), 3.0f), Hex(0x1e2430));
    const Paint white = Cushion(glove, Linear(f.P({0, -50}), f.P({0, 40}), {kFace, Hex(0xe9ecf0)}), 7.0f, 0.3f, 0.2f);
    Fill(canvas, glove, white);
    // Creases between the parts, drawn inside the glove.
    for (const Shape &k : knuckles) {
        Fill(canvas, Intersect(Grow(glove, -1.0f), Outline(k, 1.6f)), Hex(0x1e2430, 0.6f));
    }
    Fill(canvas, Intersect(Grow(glove, -1.0f), Outline(thumb, 1.6f)), Hex(0x1e2430, 0.6f));
    Fill(canvas, f.S(Capsule({-3, -10}, {6, -10}, 0.9f)), Hex(0x1e2430, 0.5f));
    Fill(canvas, cuff, Cushion(cuff, Linear(f.P({0, 38}), f.P({0, 56}), {Hex(0xffffff), Hex(0xd8dde4)}), 5.0f, 0.3f, 0.2f));
    Fill(canvas, Intersect(cuff, Outline(f.S(RoundBox({3, 47}, {24, 3}, 2)), 1.2f)), Hex(0x1e2430, 0.35f));
    // A tap mark around the fingertip.
    const Vector2 tip = f.P({0, -62});
    for (float a : {-60.0f, -15.0f, 30.0f}) {
        const Vector2 d = Rotated({0, -1}, a - 45.0f);
        Fill(canvas, Capsule(tip + d * 10.0f, tip + d * 16.0f, 1.8f), Hex(0xffffff));
    }
}

void PaintWhite(Canvas &canvas, const Font &)
{
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            canvas.Set(x, y, Hex(0xffffff));
        }
    }
}

} // namespace

void AddControls(std::vector<Picture> &pictures)
{
    pictures.push_back({"button", 512, 128, false, PaintButton});
    pictures.push_back({"button_glow", 512, 128, false, PaintButtonGlow});
    pictures.push_back({"button_round", 128, 128, false, PaintButtonRound});
    pictures.push_back({"panel", 512, 512, false, PaintPanel});
    pictures.push_back({"circle", 512, 512, false, PaintSeatingCircle});
    pictures.push_back({"arrow", 256, 256, false, PaintArrow});
    pictures.push_back({"switch_on", 128, 64, false, [](Canvas &canvas, const Font &) { PaintSwitch(canvas, true); }});
    pictures.push_back({"switch_off", 128, 64, false, [](Canvas &canvas, const Font &) { PaintSwitch(canvas, false); }});
    pictures.push_back({"burst", 512, 512, false, PaintBurst});
    pictures.push_back({"hint_hand", 128, 128, false, PaintHand});
    pictures.push_back({"white", 8, 8, true, PaintWhite});
}

} // namespace ImageGen
