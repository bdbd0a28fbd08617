// Reads a layout file into a layout.
#pragma once

namespace Tolva {

class Layout;

class LayoutFromXML {
public:
    // Fills `layout` from the file at `path`; answers whether the file was read.
    // A file that cannot be read leaves the layout empty.
    static bool Load(Layout *layout, const char *path);
};

} // namespace Tolva
