// The crocodile, step by step: sculpted (CrocodileGeometry), cleared of what
// no pose of the game shows and split by what the animal holding its mouth
// open hides (CrocodileBake, in the poses of CrocodilePoses), then written
// out (CrocodileOutput).
#include "Crocodile.h"

#include "CrocodileBake.h"
#include "CrocodileGeometry.h"
#include "CrocodileOutput.h"

namespace ModelGen {

CrocodileModels BuildCrocodile(const std::string &modelLibrary, const std::string &shadowLibrary)
{
    CrocodileBuilder croc;
    DropUnseen(croc);
    // The shadow is judged against the animal before the animal's own split.
    ShadowPlates outlines = ShadowOutlines(croc);
    ModelFiles shadow = ShadowFiles(SplitOffShadowOpenHidden(croc, outlines), shadowLibrary);
    SplitOffOpenHidden(croc);
    SplitOffLidsOpenHidden(croc);
    return {CrocodileFiles(croc, modelLibrary), shadow};
}

} // namespace ModelGen
