// Image decoding over stb_image (Debian's libstb-dev), limited to PNG and
// baseline or progressive JPEG, with the same answers and the same limits as
// the desktop decoder: the files' own claims are checked first (Image.h),
// and every block stb_image asks for is watched.
#include "engine/graphics/Image.h"
#include "engine/platform/stb/StbDecoders.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<size_t> g_largestRequest{0};

size_t Noted(size_t size)
{
    size_t seen = g_largestRequest.load(std::memory_order_relaxed);
    while (size > seen && !g_largestRequest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
    return size;
}

} // namespace

#define STBI_MALLOC(size) std::malloc(Noted(size))
#define STBI_REALLOC(block, size) std::realloc(block, Noted(size))
#define STBI_FREE(block) std::free(block)
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_MAX_DIMENSIONS 4096
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
// A system header: the functions it defines and leaves unused raise no
// warning.
#include <stb_image.h>

static_assert(STBI_MAX_DIMENSIONS == Tolva::kMaxImageSide, "the decoder's limit is the engine's");

namespace Tolva {

namespace {

// stb_image builds a Huffman table from its sixteen code counts without
// checking that they add up to at most 256 codes, and writes past the table
// when they do not: every table of every DHT segment is checked first. The
// walk meets the markers as the decoder does: segments by their lengths,
// entropy-coded data byte by byte up to the next marker, and bytes past the
// end read as 0 (stb_image's own reading).
bool HuffmanTablesFit(const unsigned char *bytes, size_t size)
{
    const auto at = [bytes, size](size_t i) -> size_t { return i < size ? bytes[i] : 0; };
    size_t i = 2;
    while (i + 1 < size) {
        if (bytes[i] != 0xFF || bytes[i + 1] == 0xFF) {
            ++i;
            continue;
        }
        const size_t marker = bytes[i + 1];
        i += 2;
        // Stuffed bytes, restarts, the start and the end have no length.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {
            continue;
        }
        const size_t length = (at(i) << 8) | at(i + 1);
        for (size_t table = i + 2; marker == 0xC4 && table < i + length;) {
            size_t codes = 0;
            for (size_t k = 1; k <= 16; ++k) {
                codes += at(table + k);
            }
            if (codes > 256) {
                return false;
            }
            table += 17 + codes;
        }
        i += length;
    }
    return true;
}

// Decodes to RGBA when the bytes pass StbCheckImage. The pixels come from
// malloc, so the image may free them.
bool Decode(const unsigned char *bytes, size_t size, bool png, Image &out)
{
    out.Reset();
    int width = 0;
    int height = 0;
    if (!StbCheckImage(bytes, size, png, width, height)) {
        return false;
    }
    int components = 0;
    unsigned char *pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &components, 4);
    if (pixels == nullptr) {
        return false;
    }
    out.Adopt(pixels, width, height);
    return true;
}

} // namespace

bool StbCheckImage(const unsigned char *bytes, size_t size, bool png, int &width, int &height)
{
    if (bytes == nullptr || size < 8 || size > 0x7fffffff) {
        return false;
    }
    const bool isPng = bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
    const bool isJpeg = bytes[0] == 0xFF && bytes[1] == 0xD8;
    if (png ? !isPng || !PngChunksFitTheFile(bytes, size) : !isJpeg || !HuffmanTablesFit(bytes, size)) {
        return false;
    }
    int components = 0;
    return stbi_info_from_memory(bytes, static_cast<int>(size), &width, &height, &components) != 0 && width >= 1 &&
           height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
           (png || (components == 3 && JpegSizeFitsTheFile(width, height, size)));
}

size_t StbTakeLargestDecoderRequest()
{
    return g_largestRequest.exchange(0);
}

bool StbDecodePng(const unsigned char *bytes, size_t size, Image &out)
{
    return Decode(bytes, size, true, out);
}

bool StbDecodeJpeg(const unsigned char *bytes, size_t size, Image &out)
{
    return Decode(bytes, size, false, out);
}

} // namespace Tolva
