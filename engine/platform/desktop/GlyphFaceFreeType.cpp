// Glyphs on the desktop: FreeType, hinted, each glyph's outline measured
// before it is drawn.
#include "engine/graphics/GlyphFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <cstring>

namespace Tolva {

namespace {

// Each face has a library of its own: faces may be opened on several
// threads at once (content checks), and one FreeType library is not to be
// shared between threads.
class FreeTypeFace final : public GlyphFace {
public:
    ~FreeTypeFace() override
    {
        if (m_face != nullptr) {
            FT_Done_Face(m_face);
        }
        if (m_library != nullptr) {
            FT_Done_FreeType(m_library);
        }
    }

    bool Open(const unsigned char *bytes, size_t size)
    {
        return size > 0 && FT_Init_FreeType(&m_library) == 0 &&
               FT_New_Memory_Face(m_library, bytes, static_cast<FT_Long>(size), 0, &m_face) == 0;
    }

    bool SetPixelSize(unsigned pixels) override { return FT_Set_Pixel_Sizes(m_face, pixels, pixels) == 0; }

    unsigned GlyphIndex(unsigned code) override { return FT_Get_Char_Index(m_face, code); }

    bool Draw(unsigned index, int maxSide, GlyphBitmap &out) override
    {
        out = GlyphBitmap();
        // The outline is measured before it is drawn: a damaged font can give
        // a glyph coordinates that would take a bitmap of a gigabyte.
        if (FT_Load_Glyph(m_face, index, FT_LOAD_NO_BITMAP) != 0 || m_face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            return false;
        }
        FT_BBox box;
        FT_Outline_Get_CBox(&m_face->glyph->outline, &box);
        const FT_Pos limit = static_cast<FT_Pos>(maxSide) * 64;
        FT_Glyph glyph = nullptr;
        if (box.xMax - box.xMin > limit || box.yMax - box.yMin > limit || FT_Get_Glyph(m_face->glyph, &glyph) != 0) {
            return false;
        }
        const bool ok = FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0 &&
                        Copy(*reinterpret_cast<FT_BitmapGlyph>(glyph), out);
        FT_Done_Glyph(glyph);
        if (ok) {
            out.advance = static_cast<float>(m_face->glyph->advance.x) / 64.0f;
        }
        return ok;
    }

    long Kerning(unsigned left, unsigned right) override
    {
        FT_Vector kerning = {0, 0};
        if (FT_Get_Kerning(m_face, left, right, FT_KERNING_UNSCALED, &kerning) != 0) {
            return 0;
        }
        return kerning.x;
    }

private:
    // The bitmap in rows of exactly its width, top row first.
    static bool Copy(const FT_BitmapGlyphRec &glyph, GlyphBitmap &out)
    {
        const FT_Bitmap &bitmap = glyph.bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.width > 0) {
            return false;
        }
        out.width = static_cast<int>(bitmap.width);
        out.rows = static_cast<int>(bitmap.rows);
        out.left = glyph.left;
        out.top = glyph.top;
        if (out.width > 0 && out.rows > 0) {
            out.pixels.resize(static_cast<size_t>(out.width) * out.rows);
            const int pitch = bitmap.pitch;
            const int step = pitch < 0 ? -pitch : pitch;
            for (int y = 0; y < out.rows; ++y) {
                const int sourceRow = pitch < 0 ? out.rows - 1 - y : y;
                std::memcpy(out.pixels.data() + static_cast<size_t>(y) * out.width,
                            bitmap.buffer + static_cast<size_t>(sourceRow) * step, static_cast<size_t>(out.width));
            }
        }
        return true;
    }

    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

} // namespace

std::unique_ptr<GlyphFace> OpenGlyphFace(const unsigned char *bytes, size_t size)
{
    std::unique_ptr<FreeTypeFace> face(new FreeTypeFace);
    if (bytes == nullptr || !face->Open(bytes, size)) {
        return nullptr;
    }
    return face;
}

} // namespace Tolva
