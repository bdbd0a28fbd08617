// Feeds any bytes to the browser's glyph rasteriser (stb_truetype behind the
// engine's font checks): opens a face, draws every ASCII glyph and a few
// others at the size the fonts use, and asks the kerning between them.
#include "engine/platform/stb/StbDecoders.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::unique_ptr<Tolva::GlyphFace> face = Tolva::OpenStbGlyphFace(data, size);
    if (face == nullptr || !face->SetPixelSize(27)) {
        return 0;
    }
    const unsigned extra[] = {0xE9, 0x20AC, 0xFFFD, 0x1F600, 0x10FFFF};
    Tolva::GlyphBitmap bitmap;
    unsigned previous = 0;
    for (unsigned code = 32; code < 128 + sizeof extra / sizeof extra[0]; ++code) {
        const unsigned index = face->GlyphIndex(code < 128 ? code : extra[code - 128]);
        face->Draw(index, 144, bitmap);
        face->Kerning(previous, index);
        previous = index;
    }
    return 0;
}
