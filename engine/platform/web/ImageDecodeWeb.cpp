// Images in the browser: stb_image.
#include "engine/graphics/Image.h"
#include "engine/platform/stb/StbDecoders.h"

namespace Tolva {

size_t TakeLargestDecoderRequest()
{
    return StbTakeLargestDecoderRequest();
}

bool DecodePng(const unsigned char *bytes, size_t size, Image &out)
{
    return StbDecodePng(bytes, size, out);
}

bool DecodeJpeg(const unsigned char *bytes, size_t size, Image &out)
{
    return StbDecodeJpeg(bytes, size, out);
}

} // namespace Tolva
