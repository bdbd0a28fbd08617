/*
 * Builds each bake node's matrix from the one it follows, root before head before lids and
 * shadows, and samples the held-open pose across its wobble.
 */
#include "CrocodilePoses.h"

#include "Camera.h"

namespace ModelGen {

std::vector<Matrix4> Pose(const Matrix4 &root, float jaw, float blink)
{
    std::vector<Matrix4> nodes(BakeNodeCount);
    nodes[BakeRoot] = root;
    nodes[BakeHead] = Snapmaw::JawTurn(jaw);
    // The head has to be complete here, since the lids and its shadow are derived from it.
    nodes[BakeHead].Multiply(root);
    for (int side = 0; side < 2; ++side) {
        Matrix4 &lid = nodes[side == 0 ? BakeLidL : BakeLidR];
        lid = Snapmaw::TurnAbout(Snapmaw::kEyelidPivots[side], blink);
        lid.Multiply(nodes[BakeHead]);
    }
    for (BakeNode node : {BakeRoot, BakeHead}) {
        Matrix4 shadow = ShadowPlace(nodes[node]);
        shadow.Scale(Vector3(kShadowFarther, kShadowFarther, kShadowFarther));
        nodes[node == BakeRoot ? BakeShadowRoot : BakeShadowHead] = shadow;
    }
    return nodes;
}

std::vector<std::vector<Matrix4>> HeldOpenPoses()
{
    std::vector<std::vector<Matrix4>> poses;
    constexpr int kSteps = 100;
    for (int step = 0; step <= kSteps; ++step) {
        // Step 0 gives -kGameWobble, step 50 gives 0 and step 100 gives +kGameWobble, so both
        // extremes are included.
        const float wobble = kGameWobble * (2.0f * static_cast<float>(step) / kSteps - 1.0f);
        poses.push_back(Pose(GameOpenRoot(), kGameFullOpening + wobble));
    }
    return poses;
}

} // namespace ModelGen
