// Feeds any bytes to the browser's image decoder (stb_image behind the
// engine's checks); the first byte chooses PNG or JPEG, as for the texture
// target, so that the two share their corpus.
#include "engine/graphics/Image.h"
#include "engine/platform/stb/StbDecoders.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    Tolva::Image image;
    if ((data[0] & 1) != 0) {
        Tolva::StbDecodeJpeg(data + 1, size - 1, image);
    } else {
        Tolva::StbDecodePng(data + 1, size - 1, image);
    }
    return 0;
}
