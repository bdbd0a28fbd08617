// Feeds any bytes to texture loading on a headless GL context: the PNG and
// JPEG decoders, the resampler and the upload. The first byte chooses the
// decoder and whether the implementation is taken to need power-of-two sides.
#include "engine/data/FileData.h"
#include "engine/graphics/GLContext.h"
#include "engine/graphics/Texture.h"
#include "tests/support/HeadlessGL.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TestSupport::HeadlessGL *gl = new TestSupport::HeadlessGL(16, 16);
    if (!gl->Ok() || size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    Tolva::OverrideNonPowerOfTwoSupport((mode & 2) != 0 ? 0 : 1);
    Tolva::FileData file((mode & 1) != 0 ? "fuzz.jpg" : "fuzz.png", data + 1, size - 1);
    Tolva::Texture2D *texture = new Tolva::Texture2D();
    texture->LoadFromFile(file);
    texture->Release();
    return 0;
}
