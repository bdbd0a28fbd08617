#include "Camera.h"

namespace ModelGen {

Matrix4 GameOpenRoot()
{
    // As the game computes it: the slide's end, not its end point.
    return GameRoot(1.0f);
}

Vector2 ScreenCentroid(const Mesh &mesh, const Matrix4 &modelView)
{
    std::vector<Vector3> screen(mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        screen[i] = EyeToScreen(modelView.TransformPoint(mesh.positions[i]));
    }
    float area = 0.0f, cx = 0.0f, cy = 0.0f;
    for (const auto &t : mesh.triangles) {
        const Vector3 &a = screen[t[0]], &b = screen[t[1]], &c = screen[t[2]];
        // Counter-clockwise in GL's y-up window is clockwise with y down.
        const float twice = -((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
        if (twice <= 0.0f) {
            continue;
        }
        area += twice;
        cx += twice * (a.x + b.x + c.x) / 3.0f;
        cy += twice * (a.y + b.y + c.y) / 3.0f;
    }
    return area > 0.0f ? Vector2(cx / area, cy / area) : Vector2(0.0f, 0.0f);
}

} // namespace ModelGen
