// Feeds any bytes through the layout loader (macro pass and vocabulary), then
// runs the loaded layout for a few frames with a touch, without drawing. Inputs
// whose first byte is odd are read the content checker's way (lines kept,
// every problem told).
#include "engine/layout/Layout.h"
#include "engine/layout/LayoutFromXML.h"

#include "tests/fuzz/DiagnosticsSink.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > (1u << 16)) {
        return 0;
    }
    Tolva::StringDyn text;
    text.Assign(reinterpret_cast<const char *>(data), static_cast<unsigned>(size));
    const bool checking = size > 0 && (data[0] & 1u) != 0;
    FuzzSupport::DiagnosticsSink sink;
    Tolva::Layout layout(nullptr, nullptr);
    Tolva::LayoutFromXML::LoadText(&layout, text, checking ? &sink : nullptr);
    layout.PlayAnimation("main");
    for (int frame = 0; frame < 8; ++frame) {
        layout.Update(0.1f, 0.3f, 0.4f, frame % 3 != 2);
    }
    return 0;
}
