/*
 * Turns a font file into glyph textures and zero-terminated text into textured quads. LoadFromFile
 * builds the ASCII atlas and keeps the face open, because later characters and kerning still need
 * it. Drawing walks the text byte by byte: Decode picks a glyph from the atlas table or from the
 * buckets, which are filled through Rasterise when a new character is drawn or measured, and the
 * pen moves on by its advance. Word wrapping looks ahead with WordWidth. Nothing is measured or
 * drawn until a load has succeeded, and ReleaseGL returns the font to its unloaded state.
 */
#include "engine/graphics/Font.h"

#include "engine/core/Util.h"
#include "engine/data/FileData.h"
#include "engine/graphics/GLApi.h"
#include "engine/graphics/GLContext.h"
#include "engine/graphics/Renderer.h"

#include "engine/graphics/GlyphFace.h"

#include <cstdlib>
#include <cstring>

namespace Tolva {

namespace {

// Stands in for "no limit", so the wrapping comparisons in DrawText need no special case.
constexpr float kNoLimit = 10000000.0f;
// One sixty-fourth: turns the face's kerning distances into pixels.
constexpr float k26Dot6 = 0.015625f;
constexpr int kGlyphGap = 8;
// The widest and tallest glyph drawn, in multiples of the pixel size; a larger
// one is left out (it would not fit any atlas anyway).
constexpr unsigned kMaxGlyphSides = 8;

// The size glyphs are drawn at: half as large again as the pixel size they
// are shown at, so that they stay sharp when scaled up.
unsigned RasterSize(unsigned pixelSize)
{
    // The fraction is cut off: 18 gives 27, and 15 gives 22 rather than 22.5. LoadFromFile sets
    // the glyph scale to 2/3 to undo the enlargement, so the two factors must change together.
    return static_cast<unsigned>(static_cast<float>(pixelSize) * 1.5f);
}

// An alpha texture with the atlas's filtering.
unsigned MakeAlphaTexture(int width, int height, const unsigned char *pixels)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    Renderer::BindTextureNow(name);
    // Clamping keeps linear filtering from mixing in the opposite edge. This matters most for a
    // two-byte character, whose quad spans its whole texture from 0 to 1.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A filter without mipmaps, so the single level uploaded below is enough for a complete
    // texture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    GLTextureMipmapsAtUpload(false);
    GLTextureAnisotropy(2.0f);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, width, height, 0, GL_ALPHA, GL_UNSIGNED_BYTE, pixels);
    return name;
}

// Name 0 means no texture and is passed over. The renderer is told of each deletion because GL may
// hand the same name out again for another texture.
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
    // Virtual dispatch no longer reaches a derived class inside a destructor; the qualified name
    // makes that plain.
    Font::ReleaseGL();
}

// The table starts at the space, so 'A' (65) is entry 33 and the last valid code, 127, is entry
// 95. Answers null outside that range or while no table exists.
const Glyph_TextGL *Font::AsciiGlyph(int code) const
{
    if (m_ascii == nullptr || code < 32 || code > 127) {
        return nullptr;
    }
    return &m_ascii[code - 32];
}

// Can be called repeatedly: m_loaded guards the freeing, and every pointer is cleared afterwards.
// LoadFromFile also uses it to undo a load that stopped halfway, so it must cope with members that
// were never filled.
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
                    // The texture's name is kept only in the glyph's record, so it has to be given
                    // back before the bucket goes.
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
        // The face goes before the bytes it reads from.
        m_face.reset();
        m_fileBytes.clear();
    }
    m_atlasSide = 0;
}

// Measurements are taken from the enlarged bitmap and scaled back: at a scale of 2/3, a bitmap 15
// pixels wide gives a glyph 10 wide. On failure only the code is set in the glyph, leaving its
// texture 0 and its advance zero.
bool Font::Rasterise(int code, Glyph_TextGL &glyph, GlyphBitmap &bitmap)
{
    glyph = Glyph_TextGL();
    glyph.code = code;
    const unsigned index = m_face->GlyphIndex(static_cast<unsigned>(code));
    // With a pixel size of 18 the limit passed is 144 pixels.
    if (!m_face->Draw(index, static_cast<int>(kMaxGlyphSides * m_pixelSize), bitmap)) {
        return false;
    }
    const float scale = m_glyphScale;
    glyph.index = index;
    glyph.width = static_cast<float>(bitmap.width) * scale;
    glyph.height = static_cast<float>(bitmap.rows) * scale;
    glyph.left = static_cast<float>(bitmap.left) * scale;
    glyph.top = (static_cast<float>(m_pixelSize) - static_cast<float>(bitmap.top) - 1.0f) * scale;
    glyph.advance = bitmap.advance * scale;
    return true;
}

bool Font::CanRead(const FileData &file)
{
    std::unique_ptr<GlyphFace> face = OpenGlyphFace(file.Data(), file.Size());
    // The 18 matches the initial m_pixelSize, so the check asks the face for the same size as a
    // real load does.
    return face != nullptr && face->SetPixelSize(RasterSize(18));
}

bool Font::LoadFromFile(const FileData &file)
{
    ReleaseGL();
    // Set before anything is built, since ReleaseGL frees nothing while this is false and a
    // failure below relies on it to clean up.
    m_loaded = true;

    bool ok = false;
    unsigned char *atlas = nullptr;
    do {
        if (file.Size() == 0) {
            break;
        }
        // The face reads the file's bytes as long as it lives.
        m_fileBytes.assign(file.Data(), file.Data() + file.Size());
        m_face = OpenGlyphFace(m_fileBytes.data(), m_fileBytes.size());
        m_glyphScale = 2.0f / 3.0f;
        if (m_face == nullptr || !m_face->SetPixelSize(RasterSize(m_pixelSize))) {
            break;
        }
        // Room for roughly ten pixel sizes each way, rounded to a power of two. A size of 204 asks
        // for 2040 and stays within the limit below; 205 asks for 2050 and is refused.
        const int side = static_cast<int>(NextPowerOfTwo(10 * m_pixelSize));
        if (side > 2048) {
            break;
        }
        // Zeroed memory leaves the gaps between glyphs fully transparent.
        atlas = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(side) * side, 1));
        m_ascii = new Glyph_TextGL[kAsciiGlyphs];
        if (atlas == nullptr) {
            break;
        }
        m_lineHeight = static_cast<float>(m_pixelSize);
        m_atlasSide = side;

        GlyphBitmap bitmap;
        int x = 0;
        int y = 0;
        int drawn = 0; // glyphs with pixels in the atlas
        const float l = static_cast<float>(side);
        for (unsigned i = 0; i < kAsciiGlyphs; ++i) {
            Glyph_TextGL &glyph = m_ascii[i];
            // A character the face cannot draw keeps its blank entry, because AsciiGlyph finds
            // entries by position.
            if (!Rasterise(static_cast<int>(32 + i), glyph, bitmap)) {
                glyph = Glyph_TextGL();
                glyph.code = static_cast<int>(32 + i);
                continue;
            }
            const int w = bitmap.width;
            const int h = bitmap.rows;
            if (x + w >= side) {
                x = 0;
                y += static_cast<int>(m_pixelSize) + kGlyphGap;
            }
            // A glyph wider or taller than what is left gets no place.
            if (y + h < side && x + w < side) {
                for (int row = 0; row < h; ++row) {
                    std::memcpy(atlas + static_cast<size_t>(y + row) * side + x,
                                bitmap.pixels.data() + static_cast<size_t>(row) * w, static_cast<size_t>(w));
                }
                // Texture coordinates are fractions of the side: in a 256 atlas, a glyph 12 wide
                // at x 35 runs from 35/256 to 47/256, and the next one starts at 55.
                glyph.s0 = static_cast<float>(x) / l;
                glyph.t0 = static_cast<float>(y) / l;
                glyph.s1 = static_cast<float>(x + w) / l;
                glyph.t1 = static_cast<float>(y + h) / l;
                x += w + kGlyphGap;
                // A space has no pixels and must not count, or a face that draws nothing visible
                // would pass the test below.
                drawn += w > 0 && h > 0 ? 1 : 0;
            }
        }
        // A damaged face can open and still draw no letter at all: no font.
        if (drawn == 0) {
            break;
        }

        BeginUploadCheck();
        m_atlas = MakeAlphaTexture(side, side, atlas);
        for (unsigned i = 0; i < kAsciiGlyphs; ++i) {
            m_ascii[i].texture = m_atlas;
        }
        ok = m_atlas != 0 && !UploadFailed(side, side);
    } while (false);

    // GL took its own copy during the upload, so the buffer is freed on success and failure alike.
    std::free(atlas);
    if (!ok) {
        ReleaseGL();
    }
    return ok;
}

// The bucket is the second byte, so characters differing only in their first byte share one: C3 A9
// (233) and C5 A9 (361) both land in bucket 169. The full code therefore has to be compared.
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

// Answers the known glyph or makes one with a texture of its own. A character that cannot be drawn
// is stored too, with texture 0, so it is not rasterised again each time it appears. Null means
// the bucket could not grow.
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
    GlyphBitmap bitmap;
    if (Rasterise(code, *glyph, bitmap)) {
        // Making the texture binds it; the renderer draws the text queued so
        // far first and binds what the next drawing needs again itself.
        glyph->texture = MakeAlphaTexture(bitmap.width, bitmap.rows, bitmap.pixels.data());
        glyph->s0 = 0.0f;
        glyph->t0 = 0.0f;
        glyph->s1 = 1.0f;
        glyph->t1 = 1.0f;
    } else {
        *glyph = Glyph_TextGL();
        glyph->code = code;
    }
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
    // Six bits come from each byte: C3 A9 gives 3 * 64 + 41 = 233. A pair that works out to a
    // printable ASCII code uses the atlas instead.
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
    if (m_face == nullptr) {
        return 0.0f;
    }
    return static_cast<float>(m_face->Kerning(previous, current)) * m_glyphScale * k26Dot6;
}

// The count is tested between characters, so a two-byte character starting on the last counted
// byte is still measured whole.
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
        // Lookup only: measuring a word makes no textures, and a character without a glyph yet
        // adds no width.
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
        // Index 0 doubles as "no previous glyph", so no kerning is applied after it.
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
            // Wrapping is decided only after a space, so a long word is never split. With the
            // origin at 0, the pen at 80 and a limit of 100, a word 25 wide moves down; an exact
            // fit of 20 does too.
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
            // Glyphs are created even when only measuring, so that path may also make textures and
            // needs GL.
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
            // Chosen per glyph, since neighbours may come from the atlas or from textures of their
            // own.
            Renderer::SetTexture(glyph->texture, TextureKind_Alpha);
            StreamVertex *v = Renderer::Stream(6);
            // Without room for vertices the quad is left out, but the pen still advances and the
            // layout stays the same.
            if (v != nullptr) {
                const float xa = penX + glyph->left * m_scale;
                const float ya = penY + glyph->top * m_scale;
                const float xb = xa + glyph->width * m_scale;
                const float yb = ya + glyph->height * m_scale;
                // Two triangles with the same winding, sharing the edge from bottom left to top
                // right.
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
        // Taken after the advance, so a trailing space counts towards the line's width.
        if (widest != nullptr && penX - m_origin[0] > *widest) {
            *widest = penX - m_origin[0];
        }
    }
    return (penY - m_origin[1]) + m_lineHeight * m_scale;
}

} // namespace Tolva
