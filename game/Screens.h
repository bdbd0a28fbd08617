// The Snapmaw screens, registered with the game manager in the order the game
// shows them first: the splash first.
#pragma once

namespace Tolva {
class GameManager;
}

namespace Snapmaw {

// Registers every screen of the game with the manager; answers how many.
unsigned RegisterScreens(Tolva::GameManager *manager);

} // namespace Snapmaw
