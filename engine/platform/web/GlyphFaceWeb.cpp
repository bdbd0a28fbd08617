// Glyphs in the browser: stb_truetype, on fonts it has checked first.
#include "engine/graphics/GlyphFace.h"
#include "engine/platform/stb/StbDecoders.h"

namespace Tolva {

std::unique_ptr<GlyphFace> OpenGlyphFace(const unsigned char *bytes, size_t size)
{
    return OpenStbGlyphFace(bytes, size);
}

} // namespace Tolva
