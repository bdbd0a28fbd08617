// Text: the 96 printable ASCII characters rasterised once into an alpha atlas
// by the platform's glyph rasteriser (GlyphFace.h), two-byte characters
// rasterised on first use, streamed to the renderer as textured quads in its
// current colour with kerning, optional fixed advance and word wrapping. The
// same routine measures without drawing.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Hash.h"
#include "engine/data/Resources.h"
#include "engine/graphics/Texture.h"

#include <memory>
#include <vector>

namespace Tolva {

class FileData;
class GlyphFace;
struct GlyphBitmap;

// One rasterised character; lengths are already multiplied by the glyph scale.
struct Glyph_TextGL {
    unsigned texture = 0; // 0 when the character could not be rendered
    float s0 = 0.0f, t0 = 0.0f, s1 = 0.0f, t1 = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float left = 0.0f;
    float top = 0.0f; // from the pen's line top down to the bitmap's first row
    float advance = 0.0f;
    int code = 0;
    unsigned index = 0; // the face's glyph index, for kerning
};

class Font : public GLObject {
public:
    static constexpr unsigned kAsciiGlyphs = 96;

    // The resource id is not needed by fonts.
    explicit Font(NameHash id = 0);
    ~Font() override;

    void ReleaseGL() override;
    unsigned CreateGL() override { return 0; }
    void Bind() override {}

    // Reads a font file the platform's rasteriser understands and builds the
    // ASCII atlas.
    bool LoadFromFile(const FileData &file);
    // Whether LoadFromFile's reading of the face and setting of its size would
    // succeed for these bytes; needs no GL (for checking content).
    static bool CanRead(const FileData &file);
    // Draws (or only measures) zero-terminated text from the origin; limits of
    // 0 or less mean none. Answers the text's height; `widest` receives the
    // widest line.
    float DrawText(const char *text, float maxWidth, bool measureOnly, float *widest, float maxHeight);
    // Width of the text up to the first space, control byte or end, at most
    // `count` bytes (0: 10000), times the scale.
    float WordWidth(const char *text, int count);

    void SetOrigin(float x, float y, float z = 0.0f)
    {
        m_origin[0] = x;
        m_origin[1] = y;
        m_origin[2] = z;
    }
    void SetScale(float scale) { m_scale = scale; }
    void SetFixedAdvance(float advance) { m_fixedAdvance = advance; }
    float Scale() const { return m_scale; }
    float LineHeight() const { return m_lineHeight; }
    unsigned PixelSize() const { return m_pixelSize; }
    bool IsLoaded() const { return m_loaded; }
    unsigned Atlas() const { return m_atlas; }
    int AtlasSide() const { return m_atlasSide; }
    // How many glyph quads the last DrawText drew.
    int LastQuadCount() const { return m_lastQuads; }
    const Glyph_TextGL *AsciiGlyph(int code) const;
    // The glyph of a two-byte character, or null while it was never met.
    const Glyph_TextGL *FindExtended(int code, unsigned char bucket) const;

    // The resource registry's way in.
    void SetParams(const ResourceParam (&)[kResourceParams]) {}
    bool Load(const FileData &file) { return LoadFromFile(file); }
    void Invalidate() { ReleaseGL(); }

private:
    using GlyphBucket = Array<Glyph_TextGL *, DeletePolicy_Delete>;

    // Draws the character into `bitmap` and measures `glyph` from it.
    bool Rasterise(int code, Glyph_TextGL &glyph, GlyphBitmap &bitmap);
    Glyph_TextGL *Extended(int code, unsigned char bucket);
    float Kerning(unsigned previous, unsigned current) const;
    // Reads one character at `text`; answers the bytes it took (0 at the end).
    int Decode(const char *text, const Glyph_TextGL *&glyph, bool create);

    Glyph_TextGL *m_ascii = nullptr;
    unsigned m_atlas = 0;
    std::unique_ptr<GlyphFace> m_face;
    bool m_loaded = false;
    GlyphBucket **m_extended = nullptr; // 256 buckets, by the second byte
    float m_origin[3] = {0.0f, 0.0f, 0.0f};
    unsigned m_pixelSize = 18;
    float m_lineHeight = 0.0f;
    float m_glyphScale = 2.0f / 3.0f;
    float m_scale = 1.0f;
    float m_fixedAdvance = -1.0f;
    std::vector<unsigned char> m_fileBytes; // what the face reads
    int m_atlasSide = 0;
    int m_lastQuads = 0;
};

} // namespace Tolva
