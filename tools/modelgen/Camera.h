// How the game shows the crocodile in play: its perspective (60 degrees
// vertical on the 2:3 reference screen of 640 x 960, origin top left, y down)
// and its root transform. Used to place the lower teeth under their touch
// points.
#pragma once

#include "Math.h"
#include "Mesh.h"

namespace ModelGen {

constexpr double kScreenWidth = 640.0;
constexpr double kScreenHeight = 960.0;

// The crocodile's root transform in the game with the mouth fully open.
Mat4 GameOpenRoot();

// Reference-screen position (x, y) of an eye-space point, and its distance in
// front of the eye as z.
Vec3 EyeToScreen(const Vec3 &eye);

// The centre of the area a mesh covers on the screen under a model-view
// transform: the area-weighted centroid of its projected front-facing
// triangles (for a convex mesh, exactly the silhouette's centroid).
Vec2 ScreenCentroid(const Mesh &mesh, const Mat4 &modelView);

// The lower-teeth touch points of the game, tooth 0 to 9.
extern const Vec2 kToothScreenPoints[10];

} // namespace ModelGen
