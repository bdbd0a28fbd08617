#include "Lettering.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>

namespace ImageGen {

namespace {

// Collects one glyph's outline in font units, y up.
struct OutlineSink {
    std::vector<Contour> contours;
    Vector2 at;
};

Vector2 ToV2(const FT_Vector *v) { return {static_cast<float>(v->x), static_cast<float>(v->y)}; }

int MoveTo(const FT_Vector *to, void *user)
{
    auto *sink = static_cast<OutlineSink *>(user);
    sink->contours.push_back({ToV2(to)});
    sink->at = ToV2(to);
    return 0;
}

int LineTo(const FT_Vector *to, void *user)
{
    auto *sink = static_cast<OutlineSink *>(user);
    if (sink->contours.empty()) {
        return MoveTo(to, user);
    }
    sink->contours.back().push_back(ToV2(to));
    sink->at = ToV2(to);
    return 0;
}

int ConicTo(const FT_Vector *control, const FT_Vector *to, void *user)
{
    auto *sink = static_cast<OutlineSink *>(user);
    if (sink->contours.empty()) {
        return MoveTo(to, user);
    }
    const Vector2 a = sink->at;
    const Vector2 c = ToV2(control);
    const Vector2 b = ToV2(to);
    for (int i = 1; i <= 8; ++i) {
        sink->contours.back().push_back(QuadPoint(a, c, b, static_cast<float>(i) / 8.0f));
    }
    sink->at = b;
    return 0;
}

int CubicTo(const FT_Vector *c1, const FT_Vector *c2, const FT_Vector *to, void *user)
{
    auto *sink = static_cast<OutlineSink *>(user);
    if (sink->contours.empty()) {
        return MoveTo(to, user);
    }
    const Vector2 a = sink->at;
    const Vector2 b = ToV2(to);
    for (int i = 1; i <= 10; ++i) {
        sink->contours.back().push_back(CubicPoint(a, ToV2(c1), ToV2(c2), b, static_cast<float>(i) / 10.0f));
    }
    sink->at = b;
    return 0;
}

} // namespace

Font::Font() = default;

Font::~Font()
{
    if (m_face != nullptr) {
        FT_Done_Face(static_cast<FT_Face>(m_face));
    }
    if (m_library != nullptr) {
        FT_Done_FreeType(static_cast<FT_Library>(m_library));
    }
}

bool Font::Open(const std::string &path)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return false;
    }
    m_library = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0 || face->units_per_EM == 0 || !FT_IS_SCALABLE(face)) {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        return false;
    }
    m_face = face;
    return true;
}

std::vector<Glyph> Font::Layout(const std::string &text, float size, Vector2 origin, float tracking) const
{
    std::vector<Glyph> glyphs;
    if (m_face == nullptr) {
        return glyphs;
    }
    const FT_Face face = static_cast<FT_Face>(m_face);
    const float scale = size / static_cast<float>(face->units_per_EM);
    FT_Outline_Funcs funcs{};
    funcs.move_to = MoveTo;
    funcs.line_to = LineTo;
    funcs.conic_to = ConicTo;
    funcs.cubic_to = CubicTo;

    float pen = origin.x;
    FT_UInt previous = 0;
    for (unsigned char ch : text) {
        const FT_UInt index = FT_Get_Char_Index(face, ch);
        if (previous != 0 && index != 0 && FT_HAS_KERNING(face)) {
            FT_Vector kern{};
            if (FT_Get_Kerning(face, previous, index, FT_KERNING_UNSCALED, &kern) == 0) {
                pen += static_cast<float>(kern.x) * scale;
            }
        }
        previous = index;
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            continue;
        }
        OutlineSink sink;
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
        Glyph g;
        g.origin = {pen, origin.y};
        g.advance = static_cast<float>(face->glyph->advance.x) * scale + tracking;
        g.box = {1e9f, 1e9f, -1e9f, -1e9f};
        for (Contour &c : sink.contours) {
            if (c.size() < 3) {
                continue;
            }
            Contour placed;
            for (Vector2 v : c) {
                const Vector2 p{pen + v.x * scale, origin.y - v.y * scale};
                placed.push_back(p);
                g.box = Union(g.box, Rect{p.x, p.y, p.x, p.y});
            }
            g.contours.push_back(std::move(placed));
        }
        if (g.contours.empty()) {
            g.box = {pen, origin.y, pen, origin.y};
        }
        glyphs.push_back(std::move(g));
        pen += glyphs.back().advance;
    }
    return glyphs;
}

float Font::Width(const std::string &text, float size, float tracking) const
{
    const std::vector<Glyph> glyphs = Layout(text, size, {0.0f, 0.0f}, tracking);
    if (glyphs.empty()) {
        return 0.0f;
    }
    return glyphs.back().origin.x + glyphs.back().advance - tracking;
}

std::vector<Contour> ContoursOf(const std::vector<Glyph> &glyphs)
{
    std::vector<Contour> all;
    for (const Glyph &g : glyphs) {
        all.insert(all.end(), g.contours.begin(), g.contours.end());
    }
    return all;
}

} // namespace ImageGen
