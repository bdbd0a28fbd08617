// OpenAL in the browser: Emscripten's, linked in, so its table is whole from
// the start.
#include "engine/audio/AudioLibraries.h"

namespace Tolva {

namespace {

OpenAlFunctions LinkedFunctions()
{
    OpenAlFunctions table;
#define TOLVA_OPENAL_LINKED(name) table.name = &::name;
    TOLVA_OPENAL_FUNCTIONS(TOLVA_OPENAL_LINKED)
#undef TOLVA_OPENAL_LINKED
    return table;
}

} // namespace

const OpenAlFunctions *OpenAl()
{
    static const OpenAlFunctions linked = LinkedFunctions();
    return &linked;
}

const OpenAlFunctions *OpenAlIfLoaded()
{
    return OpenAl();
}

} // namespace Tolva
