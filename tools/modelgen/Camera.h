// How the game shows the crocodile in play: its perspective (60 degrees
// vertical on the 2:3 reference screen of 640 x 960, origin top left, y down)
// and its root transform. Used to place the lower teeth under their touch
// points.
#pragma once

#include "Math.h"
#include "Mesh.h"

namespace ModelGen {

constexpr float kScreenWidth = 640.0f;
constexpr float kScreenHeight = 960.0f;

// The crocodile's root transform in the game with the mouth fully open.
Matrix4 GameOpenRoot();

// Reference-screen position (x, y) of an eye-space point, and its distance in
// front of the eye as z.
Vector3 EyeToScreen(const Vector3 &eye);

// The centre of the area a mesh covers on the screen under a model-view
// transform: the area-weighted centroid of its projected front-facing
// triangles (for a convex mesh, exactly the silhouette's centroid).
Vector2 ScreenCentroid(const Mesh &mesh, const Matrix4 &modelView);

// The lower-teeth touch points of the game, tooth 0 to 9.f
extern const Vector2 kToothScreenPoints[10];

} // namespace ModelGen
