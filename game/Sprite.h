// Flat textured squares in the 640 x 960 reference screen: the chips and the fly.
#pragma once

#include "engine/core/Vector.h"

namespace Tolva {
class Texture2D;
}

namespace Snapmaw {

// The reference screen every 2D game position is measured in.
constexpr float kScreenWidth = 640.0f;
constexpr float kScreenHeight = 960.0f;

// Sets the state sprites are drawn with: blending and texturing on, depth
// test and lighting off.
void BeginSprites();

// Draws a square of half side `half` centred on `centre`, turned by the
// rotation `rotation` (its Transform2D turns the corners), with the whole
// texture and the colour (1, 1, 1, alpha). No texture binds none. The caller
// has set the 2D projection and the blend, texture and depth state.
void DrawSprite(Tolva::Texture2D *texture, const Tolva::Vector2 &centre, float half,
                const Tolva::Matrix4 &rotation, float alpha);

} // namespace Snapmaw
