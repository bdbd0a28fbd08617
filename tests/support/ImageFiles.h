// Small PNG and JPEG files made in memory for tests.
#pragma once

#include <string>
#include <vector>

namespace TestSupport {

// RGBA pixels (4 bytes each, top row first) as a PNG of the given colour type
// (PNG_COLOR_TYPE_RGBA, _RGB, _GRAY, ...); channels are dropped as needed.
std::string EncodePng(const std::vector<unsigned char> &rgba, int width, int height, int colourType);
// RGBA pixels as a JPEG; greyscale when `grey` is set.
std::string EncodeJpeg(const std::vector<unsigned char> &rgba, int width, int height, bool grey);
// width x height pixels of one colour.
std::vector<unsigned char> Fill(int width, int height, unsigned char r, unsigned char g, unsigned char b,
                                unsigned char a = 255);

} // namespace TestSupport
