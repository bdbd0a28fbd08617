// Pictures the browser has decoded already: the page hands each content
// package's PNG and JPEG files to a worker of its own, which decodes them
// with the browser's decoders off the main thread, and keeps the pixels
// until the game loads the file. The image decoder asks here first.
#pragma once

#include "engine/graphics/Image.h"

#include <cstddef>

namespace Tolva {

// When the page holds the pixels of exactly these file bytes (`width` by
// `height`, as the file's header says), moves them into `out` (RGBA, top row
// first) and answers true; the page then lets them go. Answers false, with
// `out` untouched, for anything else.
bool TakePreparedImage(const unsigned char *bytes, size_t size, int width, int height, Image &out);

} // namespace Tolva
