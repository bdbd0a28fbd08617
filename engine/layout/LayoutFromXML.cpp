#include "engine/layout/LayoutFromXML.h"

namespace Tolva {

bool LayoutFromXML::Load(Layout * /*layout*/, const char * /*path*/)
{
    // The layout vocabulary is not read by this build: every layout stays empty.
    return false;
}

} // namespace Tolva
