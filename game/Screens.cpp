#include "game/Screens.h"

#include "engine/core/GameManager.h"

namespace Snapmaw {

unsigned RegisterScreens(Tolva::GameManager * /*manager*/)
{
    // No screen of the game is part of this build yet.
    return 0;
}

} // namespace Snapmaw
