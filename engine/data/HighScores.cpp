#include "engine/data/HighScores.h"

namespace Tolva {

HighScores *HighScores::Instance()
{
    static HighScores instance;
    return &instance;
}

} // namespace Tolva
