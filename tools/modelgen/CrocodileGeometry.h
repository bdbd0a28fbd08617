// The crocodile's geometry: its parts sculpted out of smooth solids, the
// lower teeth placed under the game's touch points, and the flat outlines of
// its shadow.
#pragma once

#include "Math.h"
#include "Mesh.h"
#include "Sdf.h"
#include "Shapes.h"

#include <vector>

namespace ModelGen {

class CrocodileBuilder {
public:
    CrocodileBuilder();

    std::vector<Mesh> rootMeshes;
    std::vector<Mesh> jawMeshes;
    std::vector<Mesh> headMeshes;
    Mesh eye[2], pupil[2], glint[2], lid[2];
    // The space each eyeball fills however it turns (for the bake only).
    Mesh eyeSpace[2];
    std::vector<Mesh> lowerTeeth;
    std::vector<Mesh> upperTeeth;
    // What the root's, the lower jaw's and the head's meshes do not show
    // while the animal holds its mouth open in play (see SplitOffOpenHidden).
    std::vector<Mesh> rootOpenHidden;
    std::vector<Mesh> jawOpenHidden;
    std::vector<Mesh> headOpenHidden;
    Mesh lidOpenHidden[2]; // empty where a lid stays whole

    Field headField;
    Field bodyField;
    Field jawField;

private:
    void PlaceLowerTeeth();
    void BuildLowerJaw();
    void BuildHead();
    void BuildEyes();
    void BuildBody();

    Curve m_lip;
    Curve m_toothLine;
    Vector3 m_toothBases[10];
};

// The shadow's two flat plates on the ground below the feet: the outline of
// the body and lower jaw ("Schatten"), and the head's own ("Kopf"), which the
// game turns with the head.
struct ShadowPlates {
    Mesh ground;
    Mesh head;
};
ShadowPlates ShadowOutlines(const CrocodileBuilder &croc);

} // namespace ModelGen
