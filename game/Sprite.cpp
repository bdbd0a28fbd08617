#include "game/Sprite.h"

#include "engine/graphics/Texture.h"
#include "engine/graphics/VertexList.h"

namespace Snapmaw {

void BeginSprites()
{
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
}

void DrawSprite(Tolva::Texture2D *texture, const Tolva::Vector2 &centre, float half,
                const Tolva::Matrix4 &rotation, float alpha)
{
    static Tolva::VertexList2DT list;
    if (list.Capacity() == 0) {
        list.Allocate(6);
    }
    const Tolva::Vector2 base[4] = {
        Tolva::Vector2(-half, -half), Tolva::Vector2(half, -half),
        Tolva::Vector2(half, half), Tolva::Vector2(-half, half)};
    Tolva::Vector2 corners[4];
    for (int i = 0; i < 4; ++i) {
        corners[i] = rotation.Transform2D(base[i]);
        corners[i].Add(centre);
    }
    static const float kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    list.Clear();
    list.AddQuad(corners, kWhole);

    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    if (texture != nullptr) {
        texture->Bind();
    } else {
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    list.Apply();
    list.Draw();
}

} // namespace Snapmaw
