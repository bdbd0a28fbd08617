#include "engine/data/Settings.h"

namespace Tolva {

Settings *Settings::Instance()
{
    static Settings instance;
    return &instance;
}

} // namespace Tolva
