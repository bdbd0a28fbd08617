// An image's pixels and their lifetime, and the checks of a file's own
// claims, the same whichever decoder fills them (libpng and libjpeg on the
// desktop, stb_image in the browser).
#include "engine/graphics/Image.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Tolva {

namespace {

uint32_t ReadBig32(const unsigned char *p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

} // namespace

// Walks the chunks after the signature before the decoder sees any: every chunk's
// length, type and CRC must lie inside the file, so that no chunk can make the
// decoder take memory for bytes the file does not hold. The walk ends at IEND;
// a file that ends cleanly between two chunks is left to the decoder.
//
// The picture's rows must also fit what its image data can inflate to (at most
// about 1032 bytes from one, deflate's limit), so that a header that claims a
// large picture over a few bytes of data takes no memory for its pixels.
bool PngChunksFitTheFile(const unsigned char *bytes, size_t size)
{
    if (bytes == nullptr || size < 8) {
        return false;
    }
    size_t at = 8;
    uint64_t rawBytes = 0;
    uint64_t dataBytes = 0;
    while (size - at >= 12) {
        const uint32_t length = ReadBig32(bytes + at);
        if (length > 0x7FFFFFFFu || length > size - at - 12) {
            return false;
        }
        const unsigned char *type = bytes + at + 4;
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 10) {
            // Samples per pixel by colour type: grey, -, RGB, palette, grey+alpha, -, RGBA.
            static const unsigned kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
            const uint64_t width = ReadBig32(type + 4);
            const uint64_t height = ReadBig32(type + 8);
            if (width > static_cast<uint64_t>(kMaxImageSide) || height > static_cast<uint64_t>(kMaxImageSide)) {
                return false;
            }
            const unsigned depth = type[12];
            const unsigned colour = type[13];
            const uint64_t bits = width * (colour < 7 ? kChannels[colour] : 4) * depth;
            rawBytes = height * (1 + (bits + 7) / 8);
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            dataBytes += length;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += 12 + static_cast<size_t>(length);
    }
    if (at != size && (size - at < 12 || std::memcmp(bytes + at + 4, "IEND", 4) != 0)) {
        return false;
    }
    // Interlaced rows add a filter byte per row of each pass: a little slack.
    return rawBytes <= dataBytes * 1040 + 4096;
}


// Even a flat picture takes some bits for each 8x8 block: more pixels than
// this per byte of the file is a header that claims more than the file holds.
constexpr unsigned long long kMaxJpegPixelsPerByte = 4096;

bool JpegSizeFitsTheFile(unsigned long width, unsigned long height, size_t size)
{
    return static_cast<unsigned long long>(width) * height <= static_cast<unsigned long long>(size) * kMaxJpegPixelsPerByte;
}

Image::~Image()
{
    Reset();
}

void Image::Adopt(unsigned char *newPixels, int newWidth, int newHeight)
{
    Reset();
    pixels = newPixels;
    width = newWidth;
    height = newHeight;
}

void Image::Reset()
{
    std::free(pixels);
    pixels = nullptr;
    width = 0;
    height = 0;
}

} // namespace Tolva
