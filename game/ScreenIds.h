// The ids of Snapmaw's screens, as the game manager knows them.
#pragma once

#include <cstdint>

namespace Snapmaw {

enum StateId : uint32_t {
    StateId_Splash = 0,
    StateId_MainMenu = 1,
    StateId_Quit = 2,
    StateId_Options = 3,
    StateId_SelectPlayer = 4,
    StateId_Game = 5,
    StateId_DoubleOrNothing = 6,
    StateId_RiskAll = 7,
};

} // namespace Snapmaw
