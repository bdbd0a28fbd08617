// Shapes as signed distance functions (in pixels, negative inside), so that
// every edge is antialiased from its exact coverage, and outlines, glows and
// soft shadows are just other distance bands of the same shape.
#pragma once

#include "Canvas.h"

#include <functional>
#include <memory>
#include <vector>

namespace ImageGen {

struct Rect {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;

    Rect Grown(float by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
    Rect Moved(Vector2 by) const { return {x0 + by.x, y0 + by.y, x1 + by.x, y1 + by.y}; }
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

Rect Union(const Rect &a, const Rect &b);
Rect Intersection(const Rect &a, const Rect &b);
// An unbounded rectangle for shapes that reach everywhere.
Rect Everywhere();

using Contour = std::vector<Vector2>;

class Shape {
public:
    Shape() = default;
    Shape(std::function<float(Vector2)> distance, Rect bounds) : m_distance(std::move(distance)), m_bounds(bounds) {}

    float operator()(Vector2 p) const { return m_distance ? m_distance(p) : 1e9f; }
    // Where the shape's inside lies (the zero band may reach half a pixel beyond).
    const Rect &Bounds() const { return m_bounds; }
    // The distance gradient by central differences.
    Vector2 Gradient(Vector2 p, float step = 0.75f) const;

private:
    std::function<float(Vector2)> m_distance;
    Rect m_bounds;
};

// Primitives.
Shape Circle(Vector2 centre, float radius);
Shape Ellipse(Vector2 centre, float rx, float ry);
// A box of half extents `half` with corners rounded by `radius`.
Shape RoundBox(Vector2 centre, Vector2 half, float radius);
// A stroke from a to b with round ends.
Shape Capsule(Vector2 a, Vector2 b, float radius);
// A stroke from a to b whose radius runs from ra to rb.
Shape TaperedCapsule(Vector2 a, Vector2 b, float ra, float rb);
// Closed contours filled by the nonzero winding rule.
Shape Polygon(const std::vector<Contour> &contours);
Shape Polygon(const Contour &contour);
// A star of `points` tips between the two radii; the first tip at `degrees` clockwise from up.
Contour StarContour(Vector2 centre, int points, float outer, float inner, float degrees);

// Combinations.
Shape Union(const Shape &a, const Shape &b);
Shape Union(const std::vector<Shape> &shapes);
Shape SmoothUnion(const Shape &a, const Shape &b, float k);
Shape Intersect(const Shape &a, const Shape &b);
Shape Subtract(const Shape &a, const Shape &b);
// Grown by `by` pixels (shrunk when negative); corners grow round.
Shape Grow(const Shape &a, float by);
// The band of width `width` centred on the outline.
Shape Outline(const Shape &a, float width);
Shape Moved(const Shape &a, Vector2 by);
// Turned clockwise by `degrees` about `pivot`.
Shape Turned(const Shape &a, Vector2 pivot, float degrees);
// Scaled by `factor` about `pivot` (distances scale with it).
Shape Scaled(const Shape &a, Vector2 pivot, float factor);
// The shape's distances sampled once per pixel over `area` and read back
// bilinearly: for shapes that are costly to evaluate and painted many times.
Shape Baked(const Shape &a, Rect area);

// A path of straight and curved pieces, flattened into contours.
class Path {
public:
    Path &MoveTo(Vector2 p);
    Path &LineTo(Vector2 p);
    Path &QuadTo(Vector2 control, Vector2 p);
    Path &CubicTo(Vector2 c1, Vector2 c2, Vector2 p);
    const std::vector<Contour> &Contours() const { return m_contours; }
    Shape ToShape() const { return Polygon(m_contours); }

private:
    std::vector<Contour> m_contours;
    Vector2 m_at;
};

// Points along a quadratic / cubic Bezier curve.
Vector2 QuadPoint(Vector2 a, Vector2 c, Vector2 b, float t);
Vector2 CubicPoint(Vector2 a, Vector2 c1, Vector2 c2, Vector2 b, float t);

// What a shape is painted with: a colour for a point, given the shape's
// distance there (negative inside).
using Paint = std::function<Colour(Vector2 p, float d)>;

Paint Solid(Colour c);
// A gradient between two points through evenly spaced colour stops.
Paint Linear(Vector2 from, Vector2 to, std::vector<Colour> stops);
Paint Radial(Vector2 centre, float radius, std::vector<Colour> stops);
// Lit like a soft cushion: the shape's rim rounds off over `width` pixels,
// lit from the upper left; `highlight` adds a glossy sheen on the lit slope.
Paint Cushion(const Shape &shape, Paint base, float width, float strength = 0.35f, float highlight = 0.35f);

// Paints the shape: an edge antialiased over one pixel, or, with `soft` above
// 0, blurred over `soft` pixels on each side of the outline.
void Fill(Canvas &canvas, const Shape &shape, const Paint &paint, float soft = 0.0f, float opacity = 1.0f);
void Fill(Canvas &canvas, const Shape &shape, Colour colour, float soft = 0.0f, float opacity = 1.0f);
// A soft shadow of the shape, moved by `offset`.
void Shadow(Canvas &canvas, const Shape &shape, Vector2 offset, float soft, Colour colour);
// A glow that fades outward from the outline over `radius` pixels.
void Glow(Canvas &canvas, const Shape &shape, float radius, Colour colour);
// A soft inner shadow along the inside of the outline, seen as if the shape
// were a hollow lit from the upper left.
void InnerShadow(Canvas &canvas, const Shape &shape, Vector2 offset, float soft, Colour colour);

} // namespace ImageGen
