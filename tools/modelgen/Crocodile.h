// The crocodile of the game and its flat shadow, as model files for the
// engine: OBJ text, its material library and its hierarchy file.
#pragma once

#include "game/pose/CrocodilePose.h"

#include <string>

namespace ModelGen {

struct ModelFiles {
    std::string obj;
    std::string mtl;
    std::string hierarchy;
};

struct CrocodileModels {
    ModelFiles crocodile;
    ModelFiles shadow;
};

// The parts holding what the animal does not show while it holds its mouth
// open in play: named as the game finds them.
using Snapmaw::kOpenHiddenSuffix;

// The library names are the material libraries' file names, as each OBJ
// text names its own.
CrocodileModels BuildCrocodile(const std::string &modelLibrary, const std::string &shadowLibrary);

} // namespace ModelGen
