// The snapmaw program. The desktop window that shows the game is not part of
// this build yet; the program says so and ends.
#include "engine/core/GameManager.h"
#include "game/Screens.h"

#include <cstdio>

int main()
{
    Tolva::GameManager *manager = Tolva::GameManager::Instance();
    const unsigned screens = Snapmaw::RegisterScreens(manager);
    std::printf("Snapmaw: engine core ready (%u screens registered).\n"
                "The game window is not part of this build yet; nothing to play.\n",
                screens);
    return 0;
}
