#include "engine/graphics/Font.h"

#include "engine/core/Util.h"
#include "engine/data/FileData.h"
#include "engine/graphics/GLApi.h"
#include "engine/graphics/GLContext.h"
#include "engine/graphics/Renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <cstdlib>
#include <cstring>

namespace Tolva {

namespace {

// One FreeType library for all fonts, alive while any font is loaded.
FT_Library g_library = nullptr;
unsigned g_libraryUsers = 0;

constexpr float kNoLimit = 10000000.0f;
constexpr float k26Dot6 = 0.015625f;
constexpr int kGlyphGap = 8;
// The widest and tallest glyph drawn, in multiples of the pixel size; a larger
// one is left out (it would not fit any atlas anyway).
constexpr unsigned kMaxGlyphSides = 8;

FT_Face Face(void *face)
{
    return static_cast<FT_Face>(face);
}

// An alpha texture with the atlas's filtering.
unsigned MakeAlphaTexture(int width, int height, const unsigned char *pixels)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    Renderer::BindTextureNow(name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    GLTextureMipmapsAtUpload(false);
    GLTextureAnisotropy(2.0f);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE, pixels);
    return name;
}

void DeleteTexture(unsigned name)
{
    if (name != 0) {
        GLuint texture = name;
        glDeleteTextures(1, &texture);
        Renderer::TextureDeleted(name);
    }
}

} // namespace

Font::Font(NameHash /*id*/)
{
}

Font::~Font()
{
    Font::ReleaseGL();
}

const Glyph_TextGL *Font::AsciiGlyph(int code) const
{
    if (m_ascii == nullptr || code < 32 || code > 127) {
        return nullptr;
    }
    return &m_ascii[code - 32];
}

void Font::ReleaseGL()
{
    if (m_loaded) {
        m_loaded = false;
        if (m_extended != nullptr) {
            for (unsigned b = 0; b < 256; ++b) {
                GlyphBucket *bucket = m_extended[b];
                if (bucket == nullptr) {
                    continue;
                }
                for (unsigned i = 0; i < bucket->Count(); ++i) {
                    DeleteTexture((*bucket)[i]->texture);
                }
                delete bucket;
            }
            delete[] m_extended;
            m_extended = nullptr;
        }
        DeleteTexture(m_atlas);
        m_atlas = 0;
        delete[] m_ascii;
        m_ascii = nullptr;
        if (m_face != nullptr) {
            FT_Done_Face(Face(m_face));
            m_face = nullptr;
        }
        if (g_libraryUsers > 0 && --g_libraryUsers == 0) {
            FT_Done_FreeType(g_library);
            g_library = nullptr;
        }
        std::free(m_fileBytes);
        m_fileBytes = nullptr;
    }
    m_atlasSide = 0;
}

bool Font::Rasterise(int code, Glyph_TextGL &glyph, unsigned char *&pixels, int &width, int &rows)
{
    glyph = Glyph_TextGL();
    glyph.code = code;
    pixels = nullptr;
    width = rows = 0;
    FT_Face face = Face(m_face);
    const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
    FT_Glyph ftGlyph = nullptr;
    // The outline is measured before it is drawn: a damaged font can give a
    // glyph coordinates that would take a bitmap of a gigabyte.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return false;
    }
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    const FT_Pos limit = static_cast<FT_Pos>(kMaxGlyphSides * m_pixelSize) * 64;
    if (box.xMax - box.xMin > limit || box.yMax - box.yMin > limit || FT_Get_Glyph(face->glyph, &ftGlyph) != 0) {
        return false;
    }
    if (FT_Glyph_To_Bitmap(&ftGlyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(ftGlyph);
        return false;
    }
    FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(ftGlyph);
    const FT_Bitmap &bitmap = bitmapGlyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.width > 0) {
        FT_Done_Glyph(ftGlyph);
        return false;
    }
    width = static_cast<int>(bitmap.width);
    rows = static_cast<int>(bitmap.rows);
    const int pitch = bitmap.pitch;
    // A copy in rows of exactly `width` bytes, top row first.
    if (width > 0 && rows > 0) {
        pixels = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(width) * rows));
        if (pixels == nullptr) {
            FT_Done_Glyph(ftGlyph);
            return false;
        }
        const int step = pitch < 0 ? -pitch : pitch;
        for (int y = 0; y < rows; ++y) {
            const int sourceRow = pitch < 0 ? rows - 1 - y : y;
            std::memcpy(pixels + static_cast<size_t>(y) * width, bitmap.buffer + static_cast<size_t>(sourceRow) * step,
                        static_cast<size_t>(width));
        }
    }
    const float scale = m_glyphScale;
    glyph.index = index;
    glyph.width = static_cast<float>(width) * scale;
    glyph.height = static_cast<float>(rows) * scale;
    glyph.left = static_cast<float>(face->glyph->bitmap_left) * scale;
    glyph.top = (static_cast<float>(m_pixelSize) - static_cast<float>(bitmapGlyph->top) - 1.0f) * scale;
    glyph.advance = static_cast<float>(face->glyph->advance.x) * k26Dot6 * scale;
    FT_Done_Glyph(ftGlyph);
    return true;
}

bool Font::CanRead(const FileData &file)
{
    if (file.Size() == 0) {
        return false;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return false;
    }
    FT_Face face = nullptr;
    bool ok = FT_New_Memory_Face(library, file.Data(), static_cast<FT_Long>(file.Size()), 0, &face) == 0;
    if (ok) {
        const FT_UInt rasterSize = static_cast<FT_UInt>(18.0f * 1.5f);
        ok = FT_Set_Pixel_Sizes(face, rasterSize, rasterSize) == 0;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ok;
}

bool Font::LoadFromFile(const FileData &file)
{
    ReleaseGL();
    if (g_library == nullptr && FT_Init_FreeType(&g_library) != 0) {
        g_library = nullptr;
        ReleaseGL();
        return false;
    }
    ++g_libraryUsers;
    m_loaded = true;

    bool ok = false;
    unsigned char *atlas = nullptr;
    do {
        if (file.Size() == 0) {
            break;
        }
        m_fileBytes = static_cast<unsigned char *>(std::malloc(file.Size()));
        if (m_fileBytes == nullptr) {
            break;
        }
        std::memcpy(m_fileBytes, file.Data(), file.Size());
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(g_library, m_fileBytes, static_cast<FT_Long>(file.Size()), 0, &face) != 0) {
            break;
        }
        m_face = face;
        m_glyphScale = 2.0f / 3.0f;
        const FT_UInt rasterSize = static_cast<FT_UInt>(static_cast<float>(m_pixelSize) * 1.5f);
        if (FT_Set_Pixel_Sizes(face, rasterSize, rasterSize) != 0) {
            break;
        }
        const int side = static_cast<int>(NextPowerOfTwo(10 * m_pixelSize));
        if (side > 2048) {
            break;
        }
        atlas = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(side) * side, 1));
        m_ascii = new Glyph_TextGL[kAsciiGlyphs];
        if (atlas == nullptr) {
            break;
        }
        m_lineHeight = static_cast<float>(m_pixelSize);
        m_atlasSide = side;

        int x = 0;
        int y = 0;
        int drawn = 0; // glyphs with pixels in the atlas
        const float l = static_cast<float>(side);
        for (unsigned i = 0; i < kAsciiGlyphs; ++i) {
            Glyph_TextGL &glyph = m_ascii[i];
            unsigned char *pixels = nullptr;
            int w = 0;
            int h = 0;
            if (!Rasterise(static_cast<int>(32 + i), glyph, pixels, w, h)) {
                glyph = Glyph_TextGL();
                glyph.code = static_cast<int>(32 + i);
                continue;
            }
            if (x + w >= side) {
                x = 0;
                y += static_cast<int>(m_pixelSize) + kGlyphGap;
            }
            // A glyph wider or taller than what is left gets no place.
            if (y + h < side && x + w < side) {
                for (int row = 0; row < h; ++row) {
                    std::memcpy(atlas + static_cast<size_t>(y + row) * side + x, pixels + static_cast<size_t>(row) * w,
                                static_cast<size_t>(w));
                }
                glyph.s0 = static_cast<float>(x) / l;
                glyph.t0 = static_cast<float>(y) / l;
                glyph.s1 = static_cast<float>(x + w) / l;
                glyph.t1 = static_cast<float>(y + h) / l;
                x += w + kGlyphGap;
                drawn += w > 0 && h > 0 ? 1 : 0;
            }
            std::free(pixels);
        }
        // A damaged face can open and still draw no letter at all: no font.
        if (drawn == 0) {
            break;
        }

        ClearGLErrors();
        m_atlas = MakeAlphaTexture(side, side, atlas);
        for (unsigned i = 0; i < kAsciiGlyphs; ++i) {
            m_ascii[i].texture = m_atlas;
        }
        ok = m_atlas != 0 && glGetError() == GL_NO_ERROR;
    } while (false);

    std::free(atlas);
    if (!ok) {
        ReleaseGL();
    }
    return ok;
}

const Glyph_TextGL *Font::FindExtended(int code, unsigned char bucket) const
{
    if (m_extended == nullptr || m_extended[bucket] == nullptr) {
        return nullptr;
    }
    const GlyphBucket &glyphs = *m_extended[bucket];
    for (unsigned i = 0; i < glyphs.Count(); ++i) {
        if (glyphs[i]->code == code) {
            return glyphs[i];
        }
    }
    return nullptr;
}

Glyph_TextGL *Font::Extended(int code, unsigned char bucket)
{
    const Glyph_TextGL *known = FindExtended(code, bucket);
    if (known != nullptr) {
        return const_cast<Glyph_TextGL *>(known);
    }
    if (m_extended == nullptr) {
        m_extended = new GlyphBucket *[256]();
    }
    if (m_extended[bucket] == nullptr) {
        m_extended[bucket] = new GlyphBucket;
    }
    Glyph_TextGL *glyph = new Glyph_TextGL;
    if (m_extended[bucket]->Add(glyph) == 0) {
        delete glyph;
        return nullptr;
    }
    unsigned char *pixels = nullptr;
    int w = 0;
    int h = 0;
    if (Rasterise(code, *glyph, pixels, w, h)) {
        // Making the texture binds it; the renderer draws the text queued so
        // far first and binds what the next drawing needs again itself.
        glyph->texture = MakeAlphaTexture(w, h, pixels);
        glyph->s0 = 0.0f;
        glyph->t0 = 0.0f;
        glyph->s1 = 1.0f;
        glyph->t1 = 1.0f;
    } else {
        *glyph = Glyph_TextGL();
        glyph->code = code;
    }
    std::free(pixels);
    return glyph;
}

int Font::Decode(const char *text, const Glyph_TextGL *&glyph, bool create)
{
    glyph = nullptr;
    const unsigned char b1 = static_cast<unsigned char>(text[0]);
    if (b1 == 0) {
        return 0;
    }
    if (b1 < 0x80) {
        glyph = AsciiGlyph(b1);
        return 1;
    }
    const unsigned char b2 = static_cast<unsigned char>(text[1]);
    if (b2 == 0) {
        // A lead byte at the very end: the text ends here, not past its zero.
        return 0;
    }
    const int code = ((b1 & 0x3F) << 6) | (b2 & 0x3F);
    if (code >= 32 && code <= 127) {
        glyph = AsciiGlyph(code);
    } else {
        glyph = create ? Extended(code, b2) : FindExtended(code, b2);
    }
    return 2;
}

float Font::Kerning(unsigned previous, unsigned current) const
{
    FT_Vector kerning = {0, 0};
    if (m_face == nullptr || FT_Get_Kerning(Face(m_face), previous, current, FT_KERNING_UNSCALED, &kerning) != 0) {
        return 0.0f;
    }
    return static_cast<float>(kerning.x) * m_glyphScale * k26Dot6;
}

float Font::WordWidth(const char *text, int count)
{
    if (text == nullptr || !m_loaded) {
        return 0.0f;
    }
    if (count <= 0) {
        count = 10000;
    }
    float width = 0.0f;
    unsigned previous = 0;
    int used = 0;
    while (used < count) {
        const unsigned char c = static_cast<unsigned char>(text[used]);
        if (c == ' ' || c < 32) {
            break;
        }
        const Glyph_TextGL *glyph = nullptr;
        const int taken = Decode(text + used, glyph, false);
        if (taken == 0) {
            break;
        }
        used += taken;
        if (glyph == nullptr) {
            continue;
        }
        if (m_fixedAdvance > 0.0f) {
            width += m_fixedAdvance;
        } else {
            if (previous != 0) {
                width += Kerning(previous, glyph->index);
            }
            width += glyph->advance;
        }
        previous = glyph->index;
    }
    return width * m_scale;
}

float Font::DrawText(const char *text, float maxWidth, bool measureOnly, float *widest, float maxHeight)
{
    if (text == nullptr || !m_loaded) {
        return 0.0f;
    }
    if (widest != nullptr) {
        *widest = 0.0f;
    }
    if (maxWidth <= 0.0f) {
        maxWidth = kNoLimit;
    }
    if (maxHeight <= 0.0f) {
        maxHeight = kNoLimit;
    }
    float penX = m_origin[0];
    float penY = m_origin[1];
    m_lastQuads = 0;
    unsigned previous = 0;
    bool wordStart = false;
    const float *colour = Renderer::Colour();
    if (!measureOnly) {
        Renderer::SetBlend(true);
    }

    const char *at = text;
    for (;;) {
        if (wordStart) {
            wordStart = false;
            if (penX + WordWidth(at, 0) - m_origin[0] >= maxWidth) {
                penX = m_origin[0];
                penY += m_lineHeight;
                previous = 0;
                if (penY >= maxHeight) {
                    break;
                }
            }
        }
        const unsigned char c = static_cast<unsigned char>(*at);
        if (c == 0) {
            break;
        }
        const Glyph_TextGL *glyph = nullptr;
        if (c < 0x80) {
            ++at;
            if (c == '\n') {
                penX = m_origin[0];
                penY += m_lineHeight;
                previous = 0;
                continue;
            }
            if (c < 32) {
                continue;
            }
            glyph = AsciiGlyph(c);
            if (c == ' ') {
                wordStart = true;
            }
        } else {
            const int taken = Decode(at, glyph, true);
            if (taken == 0) {
                break;
            }
            at += taken;
        }
        if (glyph == nullptr) {
            continue;
        }
        if (previous != 0) {
            penX += m_fixedAdvance > 0.0f ? m_fixedAdvance * m_scale : Kerning(previous, glyph->index);
        }
        previous = glyph->index;
        if (!measureOnly && glyph->texture != 0) {
            Renderer::SetTexture(glyph->texture, TextureKind_Alpha);
            StreamVertex *v = Renderer::Stream(6);
            if (v != nullptr) {
                const float xa = penX + glyph->left * m_scale;
                const float ya = penY + glyph->top * m_scale;
                const float xb = xa + glyph->width * m_scale;
                const float yb = ya + glyph->height * m_scale;
                const float corners[6][4] = {
                    {xa, ya, glyph->s0, glyph->t0}, {xa, yb, glyph->s0, glyph->t1}, {xb, ya, glyph->s1, glyph->t0},
                    {xb, ya, glyph->s1, glyph->t0}, {xa, yb, glyph->s0, glyph->t1}, {xb, yb, glyph->s1, glyph->t1},
                };
                for (int i = 0; i < 6; ++i) {
                    v[i] = StreamVertex{corners[i][0], corners[i][1], 0.0f, corners[i][2], corners[i][3],
                                        colour[0],     colour[1],     colour[2], colour[3]};
                }
                ++m_lastQuads;
            }
        }
        penX += (m_fixedAdvance > 0.0f ? m_fixedAdvance : glyph->advance) * m_scale;
        if (widest != nullptr && penX - m_origin[0] > *widest) {
            *widest = penX - m_origin[0];
        }
    }
    return (penY - m_origin[1]) + m_lineHeight * m_scale;
}

} // namespace Tolva
