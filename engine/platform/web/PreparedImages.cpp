#include "engine/platform/web/PreparedImages.h"

#include <emscripten.h>

#include <cstdlib>

// clang-format off
// Answers the number of pixel bytes copied to `to` (0: none held, or of
// another size). The page keys its pictures by file size and compares the
// bytes themselves, so that a file is never given another file's pixels.
EM_JS(int, snapmaw_take_prepared, (const unsigned char *bytes, int size, int width, int height, unsigned char *to), {
    var held = Module.snapmawPrepared && Module.snapmawPrepared.get(size);
    if (!held) return 0;
    var file = HEAPU8.subarray(bytes, bytes + size);
    for (var i = 0; i < held.length; ++i) {
        var picture = held[i];
        if (picture.width !== width || picture.height !== height) continue;
        var same = true;
        for (var k = 0; k < size && same; ++k) same = picture.file[k] === file[k];
        if (!same) continue;
        HEAPU8.set(picture.pixels, to);
        held.splice(i, 1);
        if (held.length === 0) Module.snapmawPrepared.delete(size);
        return picture.pixels.length;
    }
    return 0;
});
EM_JS(int, snapmaw_any_prepared, (int size), {
    return Module.snapmawPrepared && Module.snapmawPrepared.get(size) ? 1 : 0;
});
// clang-format on

namespace Tolva {

bool TakePreparedImage(const unsigned char *bytes, size_t size, int width, int height, Image &out)
{
    if (bytes == nullptr || size == 0 || size > 0x7fffffff || width < 1 || height < 1 || width > kMaxImageSide ||
        height > kMaxImageSide || snapmaw_any_prepared(static_cast<int>(size)) == 0) {
        return false;
    }
    const size_t length = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    auto *pixels = static_cast<unsigned char *>(std::malloc(length));
    if (pixels == nullptr) {
        return false;
    }
    if (static_cast<size_t>(snapmaw_take_prepared(bytes, static_cast<int>(size), width, height, pixels)) != length) {
        std::free(pixels);
        return false;
    }
    out.Adopt(pixels, width, height);
    return true;
}

} // namespace Tolva
