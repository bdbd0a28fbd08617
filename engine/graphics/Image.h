// Decoding PNG and JPEG files into 8-bit RGBA pixels, top row first, by the
// platform's decoders.
#pragma once

#include <cstddef>

namespace Tolva {

struct Image {
    Image() = default;
    ~Image();
    Image(const Image &) = delete;
    Image &operator=(const Image &) = delete;

    // Takes over a malloc'd pixel block.
    void Adopt(unsigned char *pixels, int width, int height);
    void Reset();

    unsigned char *pixels = nullptr;
    int width = 0;
    int height = 0;
};

// The largest side a decoded image may have. Larger images, which no texture
// of this game needs, are refused before any pixel memory is taken.
constexpr int kMaxImageSide = 4096;

// The decoders refuse, before they take memory for it: a picture larger than
// kMaxImageSide on a side, a PNG chunk that claims more bytes than the file
// holds, and PNG chunks they have no use for (text, profiles and the like are
// skipped unread). libpng's own blocks are bounded, and a JPEG may have at most
// 100 scans and 128 MB of working memory.

// The largest block a decoder asked for (the pixels, or one of libpng's)
// since the last call; the tests hold the decoders to their bounds with it.
size_t TakeLargestDecoderRequest();

// The checks every decoder makes before it decodes. A PNG's chunks must all
// lie inside the file, up to IEND, and its rows must fit what its image data
// can inflate to; a JPEG's pixels must be few enough for the bytes that hold
// them.
bool PngChunksFitTheFile(const unsigned char *bytes, size_t size);
bool JpegSizeFitsTheFile(unsigned long width, unsigned long height, size_t size);

// The platform's decoders (engine/platform/).
// Any PNG colour type and depth, as RGBA. Answers false for anything unreadable.
bool DecodePng(const unsigned char *bytes, size_t size, Image &out);
// Colour (three-component) JPEG only, alpha 255. Greyscale is refused.
bool DecodeJpeg(const unsigned char *bytes, size_t size, Image &out);

} // namespace Tolva
