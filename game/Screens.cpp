#include "game/Screens.h"

#include "engine/core/GameManager.h"
#include "game/TestCard.h"

namespace Snapmaw {

unsigned RegisterScreens(Tolva::GameManager *manager)
{
    // Until the game's own screens exist, a test picture is the first screen.
    manager->AddState(new TestCard());
    return 1;
}

} // namespace Snapmaw
