// Images in the browser: the pixels the page has decoded already off the main
// thread (PreparedImages.h) when it holds them, else stb_image.
#include "engine/graphics/Image.h"
#include "engine/platform/stb/StbDecoders.h"
#include "engine/platform/web/PreparedImages.h"

namespace Tolva {

namespace {

// The browser's pixels for a file that passes the same checks as stb's.
bool Prepared(const unsigned char *bytes, size_t size, bool png, Image &out)
{
    int width = 0;
    int height = 0;
    return StbCheckImage(bytes, size, png, width, height) && TakePreparedImage(bytes, size, width, height, out);
}

} // namespace

size_t TakeLargestDecoderRequest()
{
    return StbTakeLargestDecoderRequest();
}

bool DecodePng(const unsigned char *bytes, size_t size, Image &out)
{
    return Prepared(bytes, size, true, out) || StbDecodePng(bytes, size, out);
}

bool DecodeJpeg(const unsigned char *bytes, size_t size, Image &out)
{
    return Prepared(bytes, size, false, out) || StbDecodeJpeg(bytes, size, out);
}

} // namespace Tolva
