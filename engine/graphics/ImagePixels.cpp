// An image's pixels and their lifetime, the same whichever decoder filled
// them (libpng and libjpeg on the desktop, stb_image in the browser).
#include "engine/graphics/Image.h"

#include <cstdlib>

namespace Tolva {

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
