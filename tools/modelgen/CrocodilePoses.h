// The poses the bake looks at the crocodile in: each node's transform as the
// game computes it (game/pose/CrocodilePose.h), and the shadow's, pushed back
// behind the animal.
#pragma once

#include "Math.h"

#include <vector>

namespace ModelGen {

// The nodes the baked meshes move with: the root (the body, the lower jaw)
// and the head, which turns on it to open the mouth; the shadow's two, which
// follow them; and the eyelids, which turn on the head to blink.
enum BakeNode { BakeRoot, BakeHead, BakeShadowRoot, BakeShadowHead, BakeLidL, BakeLidR, BakeNodeCount };

// The shadow is drawn behind everything of the animal, whatever its own
// distance (the game gives it a depth of its own): the bake sees it so when
// it lies this many times as far from the eye, on the same screen points.
constexpr float kShadowFarther = 4.0f;

// A pose: the root's transform, the jaw's opening and the eyelids' turn
// (degrees; the game turns them down to -80 to blink). One transform per BakeNode.
std::vector<Matrix4> Pose(const Matrix4 &root, float jaw, float blink = 0.0f);

// The animal holding its mouth open in play, the pose it keeps while players
// choose their teeth: fully open, with the wobble.
std::vector<std::vector<Matrix4>> HeldOpenPoses();

} // namespace ModelGen
