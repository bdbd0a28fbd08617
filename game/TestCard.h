// A plain test picture: colour bars, and a marker where the finger presses.
// It stands in as the first screen until the game's own screens exist, and
// makes no claim to be the game.
#pragma once

#include "engine/core/GameState.h"

namespace Snapmaw {

class TestCard : public Tolva::GameState {
public:
    TestCard();
    void Draw() override;
};

} // namespace Snapmaw
