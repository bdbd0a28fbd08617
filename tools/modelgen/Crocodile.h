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

// The parts holding what the animal does not show while it holds its mouth
// open in play are named after their nodes' anchor meshes (Koerper for the
// root, Unterkiefer, Kopf) with this ending; so are their meshes, after the
// meshes they come from. The game hides them while the mouth is held open.
constexpr const char *kOpenHiddenSuffix = "Verdeckt";

// The library names are the material libraries' file names, as each OBJ
// text names its own.
CrocodileModels BuildCrocodile(const std::string &modelLibrary, const std::string &shadowLibrary);

} // namespace ModelGen
