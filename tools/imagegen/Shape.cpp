#include "Shape.h"

#include <algorithm>
#include <cmath>

namespace ImageGen {

Rect Union(const Rect &a, const Rect &b)
{
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

Rect Intersection(const Rect &a, const Rect &b)
{
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Rect Everywhere() { return {-1e6f, -1e6f, 1e6f, 1e6f}; }

Vector2 Shape::Gradient(Vector2 p, float step) const
{
    const float dx = (*this)({p.x + step, p.y}) - (*this)({p.x - step, p.y});
    const float dy = (*this)({p.x, p.y + step}) - (*this)({p.x, p.y - step});
    return Normalised({dx, dy});
}

Shape Circle(Vector2 centre, float radius)
{
    return Shape([=](Vector2 p) { return Length(p - centre) - radius; },
                 {centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius});
}

Shape Ellipse(Vector2 centre, float rx, float ry)
{
    // The implicit function divided by its gradient's length: exact on the
    // outline and close to it nearby, which is where edges are drawn.
    return Shape(
        [=](Vector2 p) {
            const Vector2 q = p - centre;
            const Vector2 u{q.x / rx, q.y / ry};
            const float k0 = Length(u);
            if (k0 < 1e-6f) {
                return -std::min(rx, ry);
            }
            const float k1 = Length({q.x / (rx * rx), q.y / (ry * ry)});
            return k0 * (k0 - 1.0f) / k1;
        },
        {centre.x - rx, centre.y - ry, centre.x + rx, centre.y + ry});
}

Shape RoundBox(Vector2 centre, Vector2 half, float radius)
{
    return Shape(
        [=](Vector2 p) {
            const float qx = std::fabs(p.x - centre.x) - half.x + radius;
            const float qy = std::fabs(p.y - centre.y) - half.y + radius;
            const float outside = Length({std::max(qx, 0.0f), std::max(qy, 0.0f)});
            return outside + std::min(std::max(qx, qy), 0.0f) - radius;
        },
        {centre.x - half.x, centre.y - half.y, centre.x + half.x, centre.y + half.y});
}

namespace {

float SegmentDistance(Vector2 p, Vector2 a, Vector2 b)
{
    const Vector2 pa = p - a;
    const Vector2 ba = b - a;
    const float len2 = Dot(ba, ba);
    const float h = len2 > 0.0f ? Clamp01(Dot(pa, ba) / len2) : 0.0f;
    return Length(pa - ba * h);
}

Rect BoundsOf(const std::vector<Contour> &contours)
{
    Rect r{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Contour &c : contours) {
        for (Vector2 v : c) {
            r = Union(r, Rect{v.x, v.y, v.x, v.y});
        }
    }
    return r;
}

Rect TurnedBounds(const Rect &r, Vector2 pivot, float degrees)
{
    if (r.x0 < -1e5f || r.x1 > 1e5f) {
        return r;
    }
    Rect out{1e9f, 1e9f, -1e9f, -1e9f};
    for (Vector2 corner : {Vector2{r.x0, r.y0}, Vector2{r.x1, r.y0}, Vector2{r.x0, r.y1}, Vector2{r.x1, r.y1}}) {
        const Vector2 t = Rotated(corner - pivot, degrees) + pivot;
        out = Union(out, Rect{t.x, t.y, t.x, t.y});
    }
    return out;
}

} // namespace

Shape Capsule(Vector2 a, Vector2 b, float radius)
{
    return Shape([=](Vector2 p) { return SegmentDistance(p, a, b) - radius; },
                 Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}.Grown(radius));
}

Shape TaperedCapsule(Vector2 a, Vector2 b, float ra, float rb)
{
    const Vector2 axis = b - a;
    const float h = Dot(axis, axis);
    const float diff = ra - rb;
    if (h <= diff * diff + 1e-6f) {
        return ra > rb ? Circle(a, ra) : Circle(b, rb);
    }
    const float cx = std::sqrt(h - diff * diff);
    return Shape(
        [=](Vector2 p) {
            const Vector2 q0 = p - a;
            const float qx = std::fabs(q0.x * axis.y - q0.y * axis.x) / h;
            const float qy = Dot(q0, axis) / h;
            const float k = cx * qy - diff * qx;
            const float m = cx * qx + diff * qy;
            const float n = qx * qx + qy * qy;
            if (k < 0.0f) {
                return std::sqrt(h * n) - ra;
            }
            if (k > cx) {
                return std::sqrt(h * (n + 1.0f - 2.0f * qy)) - rb;
            }
            return m - ra;
        },
        Union(Rect{a.x, a.y, a.x, a.y}.Grown(ra), Rect{b.x, b.y, b.x, b.y}.Grown(rb)));
}

Shape Polygon(const std::vector<Contour> &contours)
{
    // Edges are kept per contour with the contour's box, so that contours far
    // from a point and not level with it are skipped: they can neither be
    // nearer than the best edge so far nor cross the point's winding ray.
    struct Part {
        Rect box;
        size_t first;
        size_t end;
    };
    auto edges = std::make_shared<std::vector<std::pair<Vector2, Vector2>>>();
    auto parts = std::make_shared<std::vector<Part>>();
    for (const Contour &c : contours) {
        if (c.empty()) {
            continue;
        }
        Part part{BoundsOf({c}), edges->size(), 0};
        for (size_t i = 0; i < c.size(); ++i) {
            edges->push_back({c[i], c[(i + 1) % c.size()]});
        }
        part.end = edges->size();
        parts->push_back(part);
    }
    return Shape(
        [edges, parts](Vector2 p) {
            float best = 1e18f;
            int winding = 0;
            for (const Part &part : *parts) {
                const float ox = std::max({part.box.x0 - p.x, 0.0f, p.x - part.box.x1});
                const float oy = std::max({part.box.y0 - p.y, 0.0f, p.y - part.box.y1});
                if (oy > 0.0f && ox * ox + oy * oy >= best) {
                    continue;
                }
                for (size_t e = part.first; e < part.end; ++e) {
                    const Vector2 a = (*edges)[e].first;
                    const Vector2 b = (*edges)[e].second;
                    const Vector2 pa = p - a;
                    const Vector2 ba = b - a;
                    const float len2 = Dot(ba, ba);
                    const float h = len2 > 0.0f ? Clamp01(Dot(pa, ba) / len2) : 0.0f;
                    const Vector2 q = pa - ba * h;
                    best = std::min(best, Dot(q, q));
                    const float side = ba.x * pa.y - ba.y * pa.x;
                    if (a.y <= p.y) {
                        if (b.y > p.y && side > 0.0f) {
                            ++winding;
                        }
                    } else if (b.y <= p.y && side < 0.0f) {
                        --winding;
                    }
                }
            }
            const float d = std::sqrt(best);
            return winding != 0 ? -d : d;
        },
        BoundsOf(contours));
}

Shape Polygon(const Contour &contour) { return Polygon(std::vector<Contour>{contour}); }

Contour StarContour(Vector2 centre, int points, float outer, float inner, float degrees)
{
    Contour c;
    for (int i = 0; i < points * 2; ++i) {
        const float r = (i % 2 == 0) ? outer : inner;
        const float angle = degrees + 180.0f * static_cast<float>(i) / static_cast<float>(points);
        c.push_back(centre + Rotated({0.0f, -r}, angle));
    }
    return c;
}

Shape Union(const Shape &a, const Shape &b)
{
    return Shape([=](Vector2 p) { return std::min(a(p), b(p)); }, Union(a.Bounds(), b.Bounds()));
}

Shape Union(const std::vector<Shape> &shapes)
{
    if (shapes.empty()) {
        return Shape();
    }
    Rect bounds = shapes.front().Bounds();
    for (const Shape &s : shapes) {
        bounds = Union(bounds, s.Bounds());
    }
    return Shape(
        [shapes](Vector2 p) {
            float d = 1e9f;
            for (const Shape &s : shapes) {
                d = std::min(d, s(p));
            }
            return d;
        },
        bounds);
}

Shape SmoothUnion(const Shape &a, const Shape &b, float k)
{
    return Shape(
        [=](Vector2 p) {
            const float da = a(p);
            const float db = b(p);
            const float h = Clamp01(0.5f + 0.5f * (db - da) / k);
            return Mixf(db, da, h) - k * h * (1.0f - h);
        },
        Union(a.Bounds(), b.Bounds()).Grown(k * 0.25f));
}

Shape Intersect(const Shape &a, const Shape &b)
{
    return Shape([=](Vector2 p) { return std::max(a(p), b(p)); }, Intersection(a.Bounds(), b.Bounds()));
}

Shape Subtract(const Shape &a, const Shape &b)
{
    return Shape([=](Vector2 p) { return std::max(a(p), -b(p)); }, a.Bounds());
}

Shape Grow(const Shape &a, float by)
{
    return Shape([=](Vector2 p) { return a(p) - by; }, a.Bounds().Grown(std::max(by, 0.0f)));
}

Shape Outline(const Shape &a, float width)
{
    return Shape([=](Vector2 p) { return std::fabs(a(p)) - width * 0.5f; }, a.Bounds().Grown(width * 0.5f));
}

Shape Moved(const Shape &a, Vector2 by)
{
    return Shape([=](Vector2 p) { return a(p - by); }, a.Bounds().Moved(by));
}

Shape Turned(const Shape &a, Vector2 pivot, float degrees)
{
    return Shape([=](Vector2 p) { return a(Rotated(p - pivot, -degrees) + pivot); },
                 TurnedBounds(a.Bounds(), pivot, degrees));
}

Shape Scaled(const Shape &a, Vector2 pivot, float factor)
{
    const Rect r = a.Bounds();
    const Rect bounds = r.x0 < -1e5f ? r
                                     : Rect{pivot.x + (r.x0 - pivot.x) * factor, pivot.y + (r.y0 - pivot.y) * factor,
                                            pivot.x + (r.x1 - pivot.x) * factor, pivot.y + (r.y1 - pivot.y) * factor};
    return Shape([=](Vector2 p) { return a((p - pivot) * (1.0f / factor) + pivot) * factor; }, bounds);
}

Shape Baked(const Shape &a, Rect area)
{
    const int x0 = static_cast<int>(std::floor(area.x0));
    const int y0 = static_cast<int>(std::floor(area.y0));
    const int w = std::max(2, static_cast<int>(std::ceil(area.x1)) - x0 + 1);
    const int h = std::max(2, static_cast<int>(std::ceil(area.y1)) - y0 + 1);
    auto grid = std::make_shared<std::vector<float>>(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            (*grid)[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
                a({static_cast<float>(x0 + x) + 0.5f, static_cast<float>(y0 + y) + 0.5f});
        }
    }
    return Shape(
        [=](Vector2 p) {
            // Sample positions are pixel centres; outside the grid the
            // distance grows by how far the point lies beyond it.
            const float gx = p.x - 0.5f - static_cast<float>(x0);
            const float gy = p.y - 0.5f - static_cast<float>(y0);
            const float cx = std::clamp(gx, 0.0f, static_cast<float>(w - 1));
            const float cy = std::clamp(gy, 0.0f, static_cast<float>(h - 1));
            const int ix = std::min(static_cast<int>(cx), w - 2);
            const int iy = std::min(static_cast<int>(cy), h - 2);
            const float fx = cx - static_cast<float>(ix);
            const float fy = cy - static_cast<float>(iy);
            const float *row0 = &(*grid)[static_cast<size_t>(iy) * static_cast<size_t>(w) + static_cast<size_t>(ix)];
            const float *row1 = row0 + w;
            const float top = Mixf(row0[0], row0[1], fx);
            const float bottom = Mixf(row1[0], row1[1], fx);
            return Mixf(top, bottom, fy) + Length({gx - cx, gy - cy});
        },
        a.Bounds());
}

Vector2 QuadPoint(Vector2 a, Vector2 c, Vector2 b, float t)
{
    const float u = 1.0f - t;
    return a * (u * u) + c * (2.0f * u * t) + b * (t * t);
}

Vector2 CubicPoint(Vector2 a, Vector2 c1, Vector2 c2, Vector2 b, float t)
{
    const float u = 1.0f - t;
    return a * (u * u * u) + c1 * (3.0f * u * u * t) + c2 * (3.0f * u * t * t) + b * (t * t * t);
}

Path &Path::MoveTo(Vector2 p)
{
    m_contours.push_back({p});
    m_at = p;
    return *this;
}

Path &Path::LineTo(Vector2 p)
{
    if (m_contours.empty()) {
        return MoveTo(p);
    }
    m_contours.back().push_back(p);
    m_at = p;
    return *this;
}

namespace {

int Pieces(float length) { return std::clamp(static_cast<int>(length / 2.0f), 4, 64); }

} // namespace

Path &Path::QuadTo(Vector2 control, Vector2 p)
{
    const Vector2 from = m_at;
    const int n = Pieces(Length(control - from) + Length(p - control));
    for (int i = 1; i <= n; ++i) {
        LineTo(QuadPoint(from, control, p, static_cast<float>(i) / static_cast<float>(n)));
    }
    return *this;
}

Path &Path::CubicTo(Vector2 c1, Vector2 c2, Vector2 p)
{
    const Vector2 from = m_at;
    const int n = Pieces(Length(c1 - from) + Length(c2 - c1) + Length(p - c2));
    for (int i = 1; i <= n; ++i) {
        LineTo(CubicPoint(from, c1, c2, p, static_cast<float>(i) / static_cast<float>(n)));
    }
    return *this;
}

namespace {

Colour Stops(const std::vector<Colour> &stops, float t)
{
    if (stops.empty()) {
        return {1, 1, 1, 1};
    }
    if (stops.size() == 1) {
        return stops.front();
    }
    const float x = Clamp01(t) * static_cast<float>(stops.size() - 1);
    const size_t i = std::min(static_cast<size_t>(x), stops.size() - 2);
    return Mix(stops[i], stops[i + 1], x - static_cast<float>(i));
}

} // namespace

Paint Solid(Colour c)
{
    return [c](Vector2, float) { return c; };
}

Paint Linear(Vector2 from, Vector2 to, std::vector<Colour> stops)
{
    const Vector2 axis = to - from;
    const float len2 = std::max(Dot(axis, axis), 1e-6f);
    return [=](Vector2 p, float) { return Stops(stops, Dot(p - from, axis) / len2); };
}

Paint Radial(Vector2 centre, float radius, std::vector<Colour> stops)
{
    return [=](Vector2 p, float) { return Stops(stops, Length(p - centre) / radius); };
}

Paint Cushion(const Shape &shape, Paint base, float width, float strength, float highlight)
{
    const float lx = -0.42f;
    const float ly = -0.62f;
    const float lz = 0.66f;
    return [=](Vector2 p, float d) {
        Colour c = base(p, d);
        const float t = Clamp01(-d / width);
        const float slope = 1.6f * (1.0f - t) * (1.0f - t);
        const Vector2 g = shape.Gradient(p);
        const float nx = g.x * slope;
        const float ny = g.y * slope;
        const float inv = 1.0f / std::sqrt(nx * nx + ny * ny + 1.0f);
        const float lit = (nx * lx + ny * ly + lz) * inv - lz;
        if (lit > 0.0f) {
            c = Lighter(c, std::min(1.0f, lit * strength * 2.0f));
            c = Lighter(c, highlight * Smoothstep(0.15f, 0.32f, lit));
        } else {
            c = Darker(c, std::min(1.0f, -lit * strength * 1.6f));
        }
        return c;
    };
}

void Fill(Canvas &canvas, const Shape &shape, const Paint &paint, float soft, float opacity)
{
    const Rect area = Intersection(shape.Bounds().Grown(soft + 1.5f),
                                   Rect{0, 0, static_cast<float>(canvas.Width()), static_cast<float>(canvas.Height())});
    if (area.Empty()) {
        return;
    }
    const int xa = static_cast<int>(std::floor(area.x0));
    const int ya = static_cast<int>(std::floor(area.y0));
    const int xb = static_cast<int>(std::ceil(area.x1));
    const int yb = static_cast<int>(std::ceil(area.y1));
    for (int y = ya; y < yb; ++y) {
        for (int x = xa; x < xb; ++x) {
            const Vector2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            const float d = shape(p);
            const float coverage = soft > 0.0f ? 1.0f - Smoothstep(-soft, soft, d) : Clamp01(0.5f - d);
            if (coverage <= 0.0f) {
                continue;
            }
            canvas.Over(x, y, paint(p, d), coverage * opacity);
        }
    }
}

void Fill(Canvas &canvas, const Shape &shape, Colour colour, float soft, float opacity)
{
    Fill(canvas, shape, Solid(colour), soft, opacity);
}

void Shadow(Canvas &canvas, const Shape &shape, Vector2 offset, float soft, Colour colour)
{
    Fill(canvas, Moved(shape, offset), colour, soft);
}

void Glow(Canvas &canvas, const Shape &shape, float radius, Colour colour)
{
    const Shape reach(
        [shape, radius](Vector2 p) {
            const float d = shape(p);
            return d <= 0.0f ? -1.0f : d - radius;
        },
        shape.Bounds().Grown(radius));
    Fill(canvas, reach, [shape, radius, colour](Vector2 p, float) {
        const float d = std::max(0.0f, shape(p));
        const float f = 1.0f - Clamp01(d / radius);
        return WithAlpha(colour, colour.a * f * f);
    });
}

void InnerShadow(Canvas &canvas, const Shape &shape, Vector2 offset, float soft, Colour colour)
{
    const Shape moved = Moved(shape, offset);
    Fill(canvas, shape, [moved, soft, colour](Vector2 p, float) {
        const float lit = 1.0f - Smoothstep(-soft, soft, moved(p));
        return WithAlpha(colour, colour.a * (1.0f - lit));
    });
}

} // namespace ImageGen
