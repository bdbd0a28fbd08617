// Image decoding in the browser build, where libpng and libjpeg are not
// available: stb_image (Debian's libstb-dev), limited to PNG and baseline or
// progressive JPEG, with the same answers as the desktop decoder.
#include "engine/graphics/Image.h"
#include "engine/platform/web/PreparedImages.h"

#include <cstdlib>

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_MAX_DIMENSIONS 4096
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#endif
#include <stb_image.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

static_assert(STBI_MAX_DIMENSIONS == Tolva::kMaxImageSide, "the decoder's limit is the engine's");

namespace Tolva {

namespace {

// Decodes to RGBA when the bytes are of the wanted kind and, for JPEG, have
// three components. The pixels come from malloc (STBI_MALLOC's default), so
// the image may free them.
bool Decode(const unsigned char *bytes, size_t size, bool png, Image &out)
{
    out.Reset();
    if (bytes == nullptr || size < 8 || size > 0x7fffffff) {
        return false;
    }
    const int length = static_cast<int>(size);
    const bool isPng = bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
    const bool isJpeg = bytes[0] == 0xFF && bytes[1] == 0xD8;
    if (png ? !isPng : !isJpeg) {
        return false;
    }
    int width = 0;
    int height = 0;
    int components = 0;
    if (stbi_info_from_memory(bytes, length, &width, &height, &components) == 0 || width < 1 || height < 1 ||
        width > kMaxImageSide || height > kMaxImageSide || (!png && components != 3)) {
        return false;
    }
    // Decoded by the browser already, off the main thread.
    if (TakePreparedImage(bytes, size, width, height, out)) {
        return true;
    }
    unsigned char *pixels = stbi_load_from_memory(bytes, length, &width, &height, &components, 4);
    if (pixels == nullptr) {
        return false;
    }
    out.Adopt(pixels, width, height);
    return true;
}

} // namespace

size_t TakeLargestDecoderRequest()
{
    return 0; // stb_image's blocks are not watched
}

bool DecodePng(const unsigned char *bytes, size_t size, Image &out)
{
    return Decode(bytes, size, true, out);
}

bool DecodeJpeg(const unsigned char *bytes, size_t size, Image &out)
{
    return Decode(bytes, size, false, out);
}

} // namespace Tolva
