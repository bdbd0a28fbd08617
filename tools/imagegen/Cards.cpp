// The cards of the risk game: a patterned back, the winning face (a crown
// among stars) and the losing face (the fly on its looping path).
#include "Noise.h"
#include "Pictures.h"

#include <cmath>

namespace ImageGen {

namespace {

// Paints three card faces in fixed pixel coordinates and hands them to the caller as named
// pictures. AddCards appends the entries, and each entry carries the function that paints it.
// Those functions share kMiddle, CardShape and PaintBlank, so the cards have the same outline and
// shadow. Each one calls PaintBlank first and then works from back to front, because a later Fill
// covers what lies under it.
const Vector2 kMiddle{128, 192};

// The numbers after the centre are half sizes: 128 - 122 and 192 - 186 both leave 6 pixels to the
// picture's border. The grown edge and the soft shadow of PaintBlank have to fit into that margin.
Shape CardShape() { return RoundBox(kMiddle, {122, 186}, 20); }

// The card's body: a soft shadow, an edge line and the face colour.
void PaintBlank(Canvas &canvas, Colour face, Colour edge)
{
    const Shape card = CardShape();
    // The shadow goes first and is moved down 2 pixels, so that only its rim shows once the edge
    // and the face lie over it.
    Fill(canvas, Moved(card, {0, 2}), Hex(0x000000, 0.3f), 2.5f);
    Fill(canvas, Grow(card, 1.5f), edge);
    // The gradient runs from the card's top, 192 - 186 = 6, to its bottom, 192 + 186 = 378.
    Fill(canvas, card, Linear({0, 6}, {0, 378}, {face, Darker(face, 0.05f)}));
}

void PaintBack(Canvas &canvas, const Font &)
{
    PaintBlank(canvas, Hex(0xfdfcf7), Hex(0x6a7280));
    const Shape field = RoundBox(kMiddle, {108, 172}, 12);
    // Crocodile scales: rows of overlapping rounded scutes.
    Fill(canvas, field, [](Vector2 p, float) {
        const float cell = 18.0f;
        // Rows are 18 * 0.62 = 11.16 pixels high, and odd rows shift by half a cell (9 pixels) so
        // that the scutes interlock. The fmod gives 0 or 1 only because y is not negative inside
        // the field.
        const float row = std::floor(p.y / (cell * 0.62f));
        const float shift = std::fmod(row, 2.0f) * 0.5f * cell;
        const float cx = (std::floor((p.x + shift) / cell) + 0.5f) * cell - shift;
        // The scute's centre lies on the lower edge of its row, so each row shows the upper part
        // of its scutes.
        const float cy = (row + 1.0f) * cell * 0.62f;
        // The distance is 1 at 10.44 pixels sideways from the centre. Neighbouring scutes meet 9
        // pixels out, at about 0.86, which is where the dark rim below begins; higher up d passes
        // 1 and the rim colour stays full.
        const float d = Length({p.x - cx, (p.y - cy) * 1.25f}) / (cell * 0.58f);
        const Colour top = Hex(0x45b85a);
        const Colour low = Hex(0x22803a);
        Colour c = Mix(top, low, Clamp01(d));
        c = Mix(c, Hex(0x145a26), Smoothstep(0.86f, 1.0f, d));
        return c;
    });
    Fill(canvas, field, Radial(kMiddle, 200.0f, {Hex(0xffffff, 0.15f), Hex(0x000000, 0.0f), Hex(0x000000, 0.25f)}));
    Fill(canvas, Outline(field, 2.0f), Hex(0x1d5a2c));
    Fill(canvas, Outline(RoundBox(kMiddle, {99, 163}, 8), 2.5f), Hex(0xf3cf5a, 0.9f));

    // The emblem: a medallion with the crocodile's eye peering out.
    const Shape medallion = Circle(kMiddle, 46.0f);
    Fill(canvas, Grow(medallion, 6.0f), Hex(0x000000, 0.3f), 4.0f);
    // The gold runs from 140 to 244, 52 pixels either way from the middle, just past the ring's
    // radius of 51.
    Fill(canvas, Grow(medallion, 5.0f), Linear({0, 140}, {0, 244}, {Hex(0xffe48a), Hex(0xc98e1a)}));
    Fill(canvas, Outline(Grow(medallion, 5.0f), 1.5f), Hex(0x6a4208));
    Fill(canvas, medallion, Radial({118, 178}, 60.0f, {Hex(0x3fb257), Hex(0x1f7a36)}));
    const Shape eye = Ellipse(kMiddle, 32.0f, 22.0f);
    Fill(canvas, Grow(eye, 3.0f), Hex(0x123e1c));
    Fill(canvas, eye, [](Vector2 p, float) {
        const Vector2 q = p - kMiddle;
        // The factor 22 gives 22 streaks around the iris. It must stay a whole number, or the
        // pattern breaks on the left, where atan2 jumps from pi to -pi.
        const float streak = 0.5f + 0.5f * std::sin(std::atan2(q.y, q.x) * 22.0f);
        const Colour iris = Mix(Hex(0xfff27a), Hex(0xd9a812), Clamp01(Length(q) / 30.0f));
        return Darker(iris, 0.08f * streak);
    });
    // Painted before the pupil and the glint, so it dims the iris alone.
    InnerShadow(canvas, eye, {0, 5}, 4.0f, Hex(0x5a3a00, 0.45f));
    const Shape pupil = Ellipse(kMiddle, 5.5f, 19.0f);
    Fill(canvas, pupil, Hex(0x111111));
    Fill(canvas, Circle(kMiddle + Vector2{-12, -8}, 4.0f), Hex(0xffffff, 0.9f), 1.0f);
    // The heavy upper lid gives it a sly look.
    const Shape lid = Intersect(Grow(eye, 3.5f), Circle(kMiddle + Vector2{0, -50}, 42.0f));
    // The cutting circle is centred at y = 142 with radius 42, so the lid hangs down to y = 184 in
    // the middle. The pupil starts at y = 173, so the lid must be painted after it to hide its
    // top.
    Fill(canvas, lid, Cushion(lid, Linear({0, 166}, {0, 186}, {Hex(0x5cc46a), Hex(0x2f8a3e)}), 5.0f, 0.4f, 0.3f));
    Fill(canvas, Intersect(Grow(eye, 3.5f), Outline(Circle(kMiddle + Vector2{0, -50}, 42.0f), 2.5f)), Hex(0x123e1c));
    // Small diamonds in the corners of the frame.
    for (const Vector2 &corner : {Vector2{48, 52}, Vector2{208, 52}, Vector2{48, 332}, Vector2{208, 332}}) {
        const Shape gem = Grow(Polygon(Contour{corner + Vector2{0, -9}, corner + Vector2{7, 0}, corner + Vector2{0, 9}, corner + Vector2{-7, 0}}), 1.0f);
        Fill(canvas, Grow(gem, 1.5f), Hex(0x6a4208));
        Fill(canvas, gem, Linear(corner + Vector2{0, -9}, corner + Vector2{0, 9}, {Hex(0xfff0b0), Hex(0xe0a82a)}));
    }
}

void PaintWin(Canvas &canvas, const Font &)
{
    PaintBlank(canvas, Hex(0xfffaf0), Hex(0x8a5a10));
    const Shape inner = RoundBox(kMiddle, {110, 174}, 12);
    // Sun rays from behind the crown.
    const Vector2 glow{128, 196};
    Fill(canvas, inner, [glow](Vector2 p, float) {
        const Vector2 q = p - glow;
        const float angle = std::atan2(q.y, q.x);
        // Nine rays of 20 degrees with equal gaps: the cosine is positive for half of each
        // 40-degree turn. The jump of atan2 falls inside a gap, so no seam shows.
        const float ray = std::cos(angle * 9.0f) > 0.0f ? 1.0f : 0.0f;
        const float fall = Clamp01(1.0f - Length(q) / 230.0f);
        return Mix(Hex(0xfff4c8), Hex(0xffe08a), ray * fall);
    });
    Fill(canvas, Outline(CardShape(), 8.0f), Linear({0, 0}, {0, 384}, {Hex(0xffe58a), Hex(0xe0a52a), Hex(0xffd46a)}));
    Fill(canvas, Outline(inner, 2.0f), Hex(0xd9a030));
    Glow(canvas, Circle(glow, 60.0f), 70.0f, Hex(0xffffff, 0.7f));

    // The crown: a band and five points with pearls.
    Contour top{{52, 232}, {44, 148}, {84, 186}, {106, 130}, {128, 176}, {150, 130}, {172, 186}, {212, 148}, {204, 232}};
    const Shape body = Grow(Polygon(top), 3.0f);
    const Shape band = RoundBox({128, 240}, {80, 16}, 8);
    std::vector<Shape> pearls;
    for (const Vector2 &p : {Vector2{44, 144}, Vector2{106, 124}, Vector2{150, 124}, Vector2{212, 144}, Vector2{128, 110}}) {
        // Only the pearl at y = 110, on the middle point, passes the test and gets the larger
        // radius.
        pearls.push_back(Circle(p, p.y < 115.0f ? 11.0f : 9.0f));
    }
    // The middle point rises higher.
    const Shape spire = Grow(Polygon(Contour{{110, 176}, {128, 112}, {146, 176}}), 3.0f);
    const Shape crown = Union(Union(body, spire), band);
    // One joined silhouette gives a single shadow and a single dark border; bordering the parts
    // one by one would draw lines where they meet.
    const Shape all = Union(crown, Union(pearls));
    Fill(canvas, Moved(Grow(all, 4.0f), {0, 6}), Hex(0x6a3a00, 0.3f), 5.0f);
    Fill(canvas, Grow(all, 4.0f), Hex(0x6a3a00));
    const Paint gold = Linear({0, 110}, {0, 256}, {Hex(0xfff1a0), Hex(0xffcf3a), Hex(0xe09a14), Hex(0xb8700a)});
    Fill(canvas, Union(body, spire), Cushion(Union(body, spire), gold, 10.0f, 0.45f, 0.4f));
    Fill(canvas, band, Cushion(band, Linear({0, 224}, {0, 256}, {Hex(0xffe27a), Hex(0xd08a10)}), 7.0f, 0.5f, 0.5f));
    // Moved up 16, the band's lower edge falls at y = 240, halfway down the real band. Clipping
    // keeps that edge as a groove, and the jewels painted later sit on it.
    Fill(canvas, Intersect(Grow(band, -1.0f), Outline(Moved(band, {0, -16}), 2.0f)), Hex(0x8a5208, 0.6f));
    for (const Shape &pearl : pearls) {
        Fill(canvas, pearl, Cushion(pearl, Solid(Hex(0xfdf6ee)), 6.0f, 0.5f, 0.6f));
    }
    // Jewels on the band.
    const uint32_t jewels[] = {0x2f7fe3, 0xe23b3b, 0x33ad45};
    for (int i = 0; i < 3; ++i) {
        const Vector2 at{88.0f + 40.0f * static_cast<float>(i), 240.0f};
        const Shape jewel = i == 1 ? Turned(RoundBox(at, {8, 8}, 2), at, 45.0f) : Ellipse(at, 8.0f, 7.0f);
        Fill(canvas, Grow(jewel, 1.5f), Hex(0x6a3a00));
        Fill(canvas, jewel, Cushion(jewel, Solid(Hex(jewels[i])), 5.0f, 0.6f, 0.7f));
    }
    // Stars around it.
    PaintStar(canvas, {60, 82}, 20.0f, Hex(0xffd23a), Hex(0x8a5208), -10.0f);
    PaintStar(canvas, {198, 72}, 14.0f, Hex(0xffd23a), Hex(0x8a5208), 12.0f);
    PaintStar(canvas, {192, 312}, 22.0f, Hex(0xffd23a), Hex(0x8a5208), 8.0f);
    PaintStar(canvas, {66, 306}, 12.0f, Hex(0xffd23a), Hex(0x8a5208), -6.0f);
    for (const Vector2 &s : {Vector2{104, 60}, Vector2{220, 200}, Vector2{36, 200}, Vector2{130, 330}}) {
        // The fill and the outline build the same contour separately, so their numbers must change
        // together.
        Fill(canvas, Polygon(StarContour(s, 4, 8.0f, 2.0f, 0.0f)), Hex(0xffffff));
        Fill(canvas, Outline(Polygon(StarContour(s, 4, 8.0f, 2.0f, 0.0f)), 1.0f), Hex(0xe0a52a));
    }
}

void PaintLose(Canvas &canvas, const Font &)
{
    PaintBlank(canvas, Hex(0xf1f4f8), Hex(0x5a6270));
    const Shape inner = RoundBox(kMiddle, {110, 174}, 12);
    Fill(canvas, inner, Radial({128, 200}, 220.0f, {Hex(0xe6ecf3), Hex(0xc9d3df)}));
    Fill(canvas, Outline(inner, 2.0f), Hex(0x8a96a6));
    // The fly's looping path, dotted.
    const Vector2 a{40, 320};
    const Vector2 b{60, 110};
    const Vector2 c{230, 130};
    const Vector2 d{128, 206};
    for (int i = 0; i < 34; ++i) {
        // Dividing by the number of dots ends t at 33/34, about 0.97, so no dot lands on the end
        // point, which lies under the fly.
        const float t = static_cast<float>(i) / 34.0f;
        const Vector2 p = CubicPoint(a, b, c, d, t);
        Fill(canvas, Circle(p, 2.6f), Hex(0x6a7686, 0.6f));
    }
    // A flat grey shadow, then the fly over it.
    Fill(canvas, Ellipse({136, 262}, 46.0f, 11.0f), Hex(0x3a4250, 0.22f), 6.0f);
    PaintFly(canvas, {{128, 204}, 1.25f, 20.0f});
    // Small flies in two corners, as on a playing card.
    PaintFly(canvas, {{40, 46}, 0.3f, -30.0f});
    // The first corner turned half way round the card's middle: 256 - 40 = 216, 384 - 46 = 338,
    // and -30 + 180 = 150 degrees. Move both flies together to keep the symmetry.
    PaintFly(canvas, {{216, 338}, 0.3f, 150.0f});
}

} // namespace

void AddCards(std::vector<Picture> &pictures)
{
    // The painters never ask the canvas for its size, so 256 by 384 must agree with kMiddle and
    // the coordinates above.
    pictures.push_back({"card_back", 256, 384, false, PaintBack});
    pictures.push_back({"card_win", 256, 384, false, PaintWin});
    pictures.push_back({"card_lose", 256, 384, false, PaintLose});
}

} // namespace ImageGen
