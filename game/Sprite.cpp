/*
 * Streams a sprite as two triangles, relying on the state from BeginSprites, which DrawSprite
 * neither sets nor restores.
 */
#include "game/Sprite.h"

#include "engine/graphics/Renderer.h"
#include "engine/graphics/Texture.h"

namespace Snapmaw {

void BeginSprites()
{
    Tolva::Renderer::SetBlend(true);
    // Without a depth test, call order decides which sprite covers another.
    Tolva::Renderer::SetDepthTest(false);
    Tolva::Renderer::SetLighting(false);
}

void DrawSprite(Tolva::Texture2D *texture, const Tolva::Vector2 &centre, float half,
                const Tolva::Matrix4 &rotation, float alpha)
{
    const Tolva::Vector2 base[4] = {
        Tolva::Vector2(-half, -half), Tolva::Vector2(half, -half),
        Tolva::Vector2(half, half), Tolva::Vector2(-half, half)};
    Tolva::Vector2 corners[4];
    // Turning before the shift spins the square about its own middle, not the screen's origin.
    // Unturned, half 32 at (320, 480) spans (288, 448) to (352, 512).
    for (int i = 0; i < 4; ++i) {
        corners[i] = rotation.Transform2D(base[i]);
        corners[i].Add(centre);
    }
    if (texture != nullptr) {
        texture->Bind();
    } else {
        Tolva::Renderer::SetTexture(0);
    }
    Tolva::StreamVertex *v = Tolva::Renderer::Stream(6);
    // On null the sprite is skipped, but the texture set above stays bound.
    if (v == nullptr) {
        return;
    }
    // Two triangles: bottom-left, bottom-right, top-left; top-left,
    // bottom-right, top-right, with the whole picture on them.
    const int order[6] = {3, 2, 0, 0, 2, 1};
    // Corners 0 and 1, with the smaller y before turning, take t = 0.
    const float s[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    const float t[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 6; ++i) {
        const int k = order[i];
        v[i] = Tolva::StreamVertex{corners[k].x, corners[k].y, 0.0f, s[k], t[k], 1.0f, 1.0f, 1.0f, alpha};
    }
}

} // namespace Snapmaw
