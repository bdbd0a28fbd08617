// How the game shows the crocodile: its perspective (60 degrees vertical on
// the 2:3 reference screen of 640 x 960, origin top left, y down) and its root
// transforms in play and in the menus. Used to place the lower teeth under
// their touch points and to find what can be seen at all.
#pragma once

#include "Math.h"
#include "Mesh.h"

namespace ModelGen {

constexpr float kScreenWidth = 640.0f;
constexpr float kScreenHeight = 960.0f;

// The crocodile's root transform in the game with the mouth fully open.
Matrix4 GameOpenRoot();
// In the game as the mouth opens (0 shut, 1 fully open): the animal slides
// from its closed to its open place.
Matrix4 GameRoot(float open);
// In the menus, turned to show its side and swaying by the two angles
// (degrees about y, then z).
Matrix4 MenuRoot(float swayY, float swayZ);

// The widest the jaw turns: in the game, the full opening and the wobble on
// top; in the menus, the chomp. These and the root transforms above are the
// game's (game/Crocodile.cpp); the generator drops what they never show.
constexpr float kGameFullOpening = 38.0f;
constexpr float kGameWobble = 1.0f;
constexpr float kMenuChomp = 28.0f;
// The menus' sway reaches these angles about y and z.
constexpr float kMenuSwayY = 10.0f;
constexpr float kMenuSwayZ = 8.0f;

// The shadow's place in the eye's space: the game draws the shadow model,
// whose nodes follow the animal's, moved and stretched by this on top.
Matrix4 ShadowInEye(const Matrix4 &node);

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
