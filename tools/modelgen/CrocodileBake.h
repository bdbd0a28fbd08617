// The visibility bake: what of the crocodile no pose of the game ever shows
// is dropped, and what the animal holding its mouth open in play does not
// show is split off into parts of their own, which the game hides then.
#pragma once

#include "CrocodileGeometry.h"

#include <vector>

namespace ModelGen {

// Drops the triangles that no pose of the game shows.
void DropUnseen(CrocodileBuilder &croc);
// Splits off what the root's, the lower jaw's and the head's meshes do not
// show while the mouth is held open in play.
void SplitOffOpenHidden(CrocodileBuilder &croc);
// The same for the eyelids, blinking or not.
void SplitOffLidsOpenHidden(CrocodileBuilder &croc);
// The same for the shadow's plates.
std::vector<std::vector<Mesh>> SplitOffShadowOpenHidden(CrocodileBuilder &croc, ShadowPlates &outlines);

} // namespace ModelGen
