#include "Camera.h"

namespace ModelGen {

const Vec2 kToothScreenPoints[10] = {{451, 531}, {444, 601}, {425, 694}, {413, 782}, {390, 879},
                                     {250, 879}, {227, 782}, {215, 694}, {196, 601}, {189, 531}};

namespace {

// The game computes the frustum in single precision: top = tan(60 degrees / 2).
const double kTop = static_cast<double>(std::tan(static_cast<float>(0.008726646 * 60.0)));
const double kRight = kTop * 0.6666667;

} // namespace

Mat4 GameOpenRoot()
{
    Mat4 m;
    m.RotateX(-60.0);
    m.Translate(Vec3(0.0, 27.0, -130.0));
    return m;
}

Vec3 EyeToScreen(const Vec3 &eye)
{
    const double depth = -eye.z;
    const double ndcX = eye.x / (depth * kRight);
    const double ndcY = eye.y / (depth * kTop);
    return Vec3((ndcX + 1.0) * 0.5 * kScreenWidth, (1.0 - ndcY) * 0.5 * kScreenHeight, depth);
}

Vec2 ScreenCentroid(const Mesh &mesh, const Mat4 &modelView)
{
    std::vector<Vec3> screen(mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        screen[i] = EyeToScreen(modelView.Point(mesh.positions[i]));
    }
    double area = 0.0, cx = 0.0, cy = 0.0;
    for (const auto &t : mesh.triangles) {
        const Vec3 &a = screen[t[0]], &b = screen[t[1]], &c = screen[t[2]];
        // Counter-clockwise in GL's y-up window is clockwise with y down.
        const double twice = -((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
        if (twice <= 0.0) {
            continue;
        }
        area += twice;
        cx += twice * (a.x + b.x + c.x) / 3.0;
        cy += twice * (a.y + b.y + c.y) / 3.0;
    }
    return area > 0.0 ? Vec2(cx / area, cy / area) : Vec2(0.0, 0.0);
}

} // namespace ModelGen
