// Glyph rasterising as the fonts need it: a face read from a font file held
// in memory, set to one pixel size, that answers glyph indices, draws single
// glyphs as 8-bit coverage and tells the kerning between two glyphs. Each
// platform brings its own rasteriser behind this (engine/platform/).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace Tolva {

// One glyph drawn at the face's pixel size.
struct GlyphBitmap {
    std::vector<unsigned char> pixels; // width x rows coverage bytes, top row first
    int width = 0;
    int rows = 0;
    int left = 0;         // pixels from the pen to the first column
    int top = 0;          // pixels from the baseline up to the first row
    float advance = 0.0f; // pixels from this glyph's pen to the next one's
};

class GlyphFace {
public:
    virtual ~GlyphFace() = default;

    // Sets the size glyphs are drawn at: `pixels` to the em. False when the
    // face cannot be drawn at that size.
    virtual bool SetPixelSize(unsigned pixels) = 0;
    // The face's glyph for a Unicode code point; 0 (the missing glyph) when
    // it has none.
    virtual unsigned GlyphIndex(unsigned code) = 0;
    // Draws the glyph at the current size. A glyph wider or taller than
    // `maxSide` pixels is refused before it is drawn, as is an index the face
    // does not have. A blank glyph (the space) is drawn with no pixels.
    virtual bool Draw(unsigned index, int maxSide, GlyphBitmap &out) = 0;
    // The kerning between two glyphs in the font's own units (not scaled to
    // the size); 0 when the face has none for them.
    virtual long Kerning(unsigned left, unsigned right) = 0;
};

// The platform's rasteriser: a face of the font in `bytes`, which must stay
// alive and unchanged while the face does. Null when the bytes are no font
// it can read.
std::unique_ptr<GlyphFace> OpenGlyphFace(const unsigned char *bytes, size_t size);

} // namespace Tolva
