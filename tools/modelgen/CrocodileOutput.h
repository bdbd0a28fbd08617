// Writing the crocodile out: its OBJ text, material library and hierarchy
// file, and the shadow's.
#pragma once

#include "Crocodile.h"
#include "CrocodileGeometry.h"

#include <string>
#include <vector>

namespace ModelGen {

// The animal's files: the root's meshes, then the lower jaw with its teeth,
// the head with its upper teeth, and the eyes and eyelids on the head, each
// node's open-hidden part inside it.
ModelFiles CrocodileFiles(const CrocodileBuilder &croc, const std::string &libraryName);
// The shadow's files from its plates (see SplitOffShadowOpenHidden).
ModelFiles ShadowFiles(const std::vector<std::vector<Mesh>> &plates, const std::string &libraryName);

} // namespace ModelGen
