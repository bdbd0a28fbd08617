/*
 * Refills one vertex list on each Draw with six colour bars and, while input 0 is pressed, a black
 * marker over them. Coordinates are fractions of the view, with y running downwards. The
 * projection set before drawing matches them.
 */
#include "game/TestCard.h"

#include "engine/core/Input.h"
#include "engine/graphics/VertexList.h"

namespace Snapmaw {

namespace {

// Six bars across the view, in the colours of the players' chips.
const float kBars[6][4] = {
    {0.93f, 0.26f, 0.21f, 1.0f}, {0.98f, 0.74f, 0.18f, 1.0f}, {0.30f, 0.69f, 0.31f, 1.0f},
    {0.13f, 0.59f, 0.95f, 1.0f}, {0.61f, 0.15f, 0.69f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
};

// Two triangles share the diagonal from (x0, y0) to (x1, y1), so one rectangle costs six vertices.
void AddRect(Tolva::VertexList2DTC &list, float x0, float y0, float x1, float y1, const float (&colour)[4])
{
    list.AddVertex(x0, y1, 0, 1, colour);
    list.AddVertex(x1, y1, 1, 1, colour);
    list.AddVertex(x0, y0, 0, 0, colour);
    list.AddVertex(x0, y0, 0, 0, colour);
    list.AddVertex(x1, y1, 1, 1, colour);
    list.AddVertex(x1, y0, 1, 0, colour);
}

} // namespace

TestCard::TestCard() : GameState(Tolva::StateId_Splash)
{
}

void TestCard::Draw()
{
    GameState::Draw();

    static Tolva::VertexList2DTC list;
    if (list.Capacity() == 0) {
        // Room for eight rectangles; at most seven are added, the bars and the marker.
        list.Allocate(6 * 8);
    }
    list.Clear();
    for (int i = 0; i < 6; ++i) {
        AddRect(list, i / 6.0f, 0.2f, (i + 1) / 6.0f, 0.8f, kBars[i]);
    }
    if (m_input->IsPressed(0)) {
        const Tolva::Vector2 &p = m_input->Position(0);
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        AddRect(list, p.x - 0.03f, p.y - 0.02f, p.x + 0.03f, p.y + 0.02f, black);
    }

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 1, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    list.Apply();
    list.Draw();
    // GL state outlasts this call, so both switches are set for whatever draws next.
    glDisableClientState(GL_COLOR_ARRAY);
    glEnable(GL_TEXTURE_2D);
}

} // namespace Snapmaw
