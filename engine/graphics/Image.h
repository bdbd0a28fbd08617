// Decoding PNG and JPEG files into 8-bit RGBA pixels, top row first.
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

// Any PNG colour type and depth, as RGBA. Answers false for anything unreadable.
bool DecodePng(const unsigned char *bytes, size_t size, Image &out);
// Colour (three-component) JPEG only, alpha 255. Greyscale is refused.
bool DecodeJpeg(const unsigned char *bytes, size_t size, Image &out);

} // namespace Tolva
