// Feeds any bytes to font loading on a headless GL context, then measures and
// draws a text with ASCII and two-byte characters in the font that loaded.
#include "engine/data/FileData.h"
#include "engine/graphics/Font.h"
#include "tests/support/HeadlessGL.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TestSupport::HeadlessGL *gl = new TestSupport::HeadlessGL(16, 16);
    if (!gl->Ok()) {
        return 0;
    }
    Tolva::Font *font = new Tolva::Font();
    if (font->LoadFromFile(Tolva::FileData("fuzz.ttf", data, size))) {
        const char *text = "Snap \xC3\xA9 maw\nwrap me \xE2\x82";
        float widest = 0.0f;
        font->DrawText(text, 40.0f, true, &widest, 0.0f);
        font->DrawText(text, 0.0f, false, nullptr, 30.0f);
    }
    font->Release();
    return 0;
}
