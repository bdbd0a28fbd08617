// How the crocodile is placed and moved: its places, poses, pivots and the
// touch points of its teeth, the names of its parts and the perspective it is
// seen in. The one source of these for the game (game/Crocodile.cpp), the
// model generator (tools/modelgen/), which fits the model to them and leaves
// out what they never show, and the tests. It stands on the engine's core
// alone, so the generator can use it without any graphics.
//
// Matrices follow the engine's convention: points are row vectors multiplied
// from the left, and each operation appends its effect.
#pragma once

#include "engine/core/Vector.h"

namespace Snapmaw {

// The screen the crocodile is placed for: the 2 : 3 reference screen of
// 640 x 960 (origin top left, y down), seen with a 60 degree vertical field
// of view, near plane 1 and far plane 1000.
constexpr float kPoseScreenWidth = 640.0f;
constexpr float kPoseScreenHeight = 960.0f;
constexpr float kFieldOfView = 60.0f;
constexpr float kNearPlane = 1.0f;
constexpr float kFarPlane = 1000.0f;
// The frustum's half-height and half-width at distance 1, computed in single
// precision as the game gives them to the renderer.
float FrustumTop();
float FrustumRight();
// Reference-screen position (x, y) of an eye-space point, and its distance
// in front of the eye as z.
Tolva::Vector3 EyeToScreen(const Tolva::Vector3 &eye);

// In a game the jaw opens to kFullOpening degrees in kOpeningTime seconds,
// the whole animal sliding from its closed to its open place meanwhile; held
// open, it wobbles by kWobble degrees either way.
constexpr float kFullOpening = 38.0f;
constexpr float kOpeningTime = 1.3f;
constexpr float kWobble = 1.0f;
// The root transform in a game, the mouth open by `open` (0 shut, 1 fully).
Tolva::Matrix4 GameRoot(float open);

// In the menus the animal is turned to show its side, sways about y and z by
// up to kMenuSwayY and kMenuSwayZ degrees and chomps up to kMenuChomp.
constexpr float kMenuSwayY = 10.0f;
constexpr float kMenuSwayZ = 8.0f;
constexpr float kMenuChomp = 28.0f;
// The root transform in the menus, swaying by the two angles (degrees).
Tolva::Matrix4 MenuRoot(float swayY, float swayZ);

// The jaw's turn about x (degrees) on the head's node.
Tolva::Matrix4 JawTurn(float degrees);

// The eyelids turn about their pivots (model coordinates, left then right)
// down to kDeepestBlink degrees to blink; the eyes about theirs.
constexpr float kDeepestBlink = -80.0f;
extern const Tolva::Vector3 kEyelidPivots[2];
extern const Tolva::Vector3 kEyePivots[2];
// The nostrils, where the smoke comes out (left, then right).
extern const Tolva::Vector3 kNostrils[2];
// A node's turn about x by `degrees` about a pivot.
Tolva::Matrix4 TurnAbout(const Tolva::Vector3 &pivot, float degrees);

// The shadow is drawn with the animal's node transforms, moved and stretched
// by this on top: the transform of a shadow node that follows `node`.
Tolva::Matrix4 ShadowPlace(const Tolva::Matrix4 &node);

// The lower teeth's touch points on the reference screen: 0..4 down one side
// of the jaw, 5..9 back up the other.
constexpr unsigned kToothCount = 10;
extern const Tolva::Vector2 ToothScreenPoints[kToothCount];

// The model's parts that the game moves, the generator makes and the tests
// find, by name: the body at the root, the lower jaw, the head (in the
// shadow too), and each side's eyeball and eyelid (left, right). The lower
// teeth are the stem and their number from 1 ("Zahn1" .. "Zahn10"), the
// upper ones likewise.
constexpr const char *kBodyPart = "Koerper";
constexpr const char *kLowerJawPart = "Unterkiefer";
constexpr const char *kHeadPart = "Kopf";
constexpr const char *kShadowPart = "Schatten";
constexpr const char *kEyeParts[2] = {"AugeL", "AugeR"};
constexpr const char *kEyelidParts[2] = {"AugenBraueL", "AugenBraueR"};
constexpr const char *kLowerToothStem = "Zahn";
constexpr const char *kUpperToothStem = "ZahnO";

// The parts holding what the animal does not show while it holds its mouth
// open in play are named after their nodes' anchor meshes (Koerper for the
// root, Unterkiefer, Kopf, the eyelids AugenBraueL and AugenBraueR; in the
// shadow Schatten and Kopf) with this ending; so are their meshes, after the
// meshes they come from. The game hides them while the mouth is held open.
constexpr const char *kOpenHiddenSuffix = "Verdeckt";
constexpr unsigned kOpenHiddenModelParts = 5;
extern const char *const kOpenHiddenModelPartNames[kOpenHiddenModelParts];
constexpr unsigned kOpenHiddenShadowParts = 2;
extern const char *const kOpenHiddenShadowPartNames[kOpenHiddenShadowParts];

} // namespace Snapmaw
