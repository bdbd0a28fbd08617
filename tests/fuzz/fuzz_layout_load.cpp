// Feeds any bytes through the layout loader (macro pass and vocabulary), then
// runs the loaded layout for a few frames with a touch, without drawing.
#include "engine/layout/Layout.h"
#include "engine/layout/LayoutFromXML.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 16)) {
        return 0;
    }
    Tolva::StringDyn text;
    text.Assign(reinterpret_cast<const char *>(data), static_cast<unsigned>(size));
    Tolva::Layout layout(nullptr, nullptr);
    Tolva::LayoutFromXML::LoadText(&layout, text);
    layout.PlayAnimation("main");
    for (int frame = 0; frame < 8; ++frame) {
        layout.Update(0.1f, 0.3f, 0.4f, frame % 3 != 2);
    }
    return 0;
}
