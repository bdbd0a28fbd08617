// The crocodile of the game and its flat shadow, as model files for the
// engine: OBJ text, its material library and its hierarchy file.
#pragma once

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

// The library names are the material libraries' file names, as each OBJ
// text names its own.
CrocodileModels BuildCrocodile(const std::string &modelLibrary, const std::string &shadowLibrary);

} // namespace ModelGen
