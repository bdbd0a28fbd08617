// How the game shows the crocodile (game/pose/CrocodilePose.h, shared with
// the game): used to place the lower teeth under their touch points and to
// find what can be seen at all.
#pragma once

#include "Math.h"
#include "Mesh.h"
#include "game/pose/CrocodilePose.h"

namespace ModelGen {

constexpr float kScreenWidth = Snapmaw::kPoseScreenWidth;
constexpr float kScreenHeight = Snapmaw::kPoseScreenHeight;

using Snapmaw::EyeToScreen;
using Snapmaw::GameRoot;
using Snapmaw::MenuRoot;
using Snapmaw::ShadowPlace;

// The crocodile's root transform in the game with the mouth fully open.
Matrix4 GameOpenRoot();

// The widest the jaw turns: in the game, the full opening and the wobble on
// top; in the menus, the chomp.
constexpr float kGameFullOpening = Snapmaw::kFullOpening;
constexpr float kGameWobble = Snapmaw::kWobble;
constexpr float kMenuChomp = Snapmaw::kMenuChomp;
constexpr float kMenuSwayY = Snapmaw::kMenuSwayY;
constexpr float kMenuSwayZ = Snapmaw::kMenuSwayZ;

// The centre of the area a mesh covers on the screen under a model-view
// transform: the area-weighted centroid of its projected front-facing
// triangles (for a convex mesh, exactly the silhouette's centroid).
Vector2 ScreenCentroid(const Mesh &mesh, const Matrix4 &modelView);

} // namespace ModelGen
