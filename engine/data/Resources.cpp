#include "engine/data/Resources.h"

namespace Tolva {

Resources *Resources::Instance()
{
    static Resources instance;
    return &instance;
}

bool Resources::LoadList()
{
    // No entry kinds are known to this build yet, so there is nothing to read.
    return false;
}

void Resources::UnloadUnused()
{
}

} // namespace Tolva
