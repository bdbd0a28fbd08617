#include "Camera.h"

namespace ModelGen {

const Vector2 kToothScreenPoints[10] = {{451, 531}, {444, 601}, {425, 694}, {413, 782}, {390, 879},
                                     {250, 879}, {227, 782}, {215, 694}, {196, 601}, {189, 531}};

namespace {

// The game computes the frustum in single precision: top = tan(60 degrees / 2).
const float kTop = static_cast<float>(std::tan(static_cast<float>(0.008726646f * 60.0f)));
const float kRight = kTop * 0.6666667f;

// Where the game puts the animal with its mouth shut and fully open.
const Vector3 kClosedPlace(0.0f, 36.4f, -122.0f);
const Vector3 kOpenPlace(0.0f, 27.0f, -130.0f);

} // namespace

Matrix4 GameOpenRoot()
{
    // As the game computes it: the slide's end, not its end point.
    return GameRoot(1.0f);
}

Matrix4 GameRoot(float open)
{
    Matrix4 m;
    m.RotateX(-60.0f);
    m.Translate(Lerp(kClosedPlace, kOpenPlace, open));
    return m;
}

Matrix4 ShadowInEye(const Matrix4 &node)
{
    Matrix4 m = node;
    m.Scale(Vector3(1.2f, 1.2f, 1.0f));
    m.Translate(Vector3(20.0f, -19.0f, -10.0f));
    return m;
}

Matrix4 MenuRoot(float swayY, float swayZ)
{
    Matrix4 m;
    m.RotateX(20.0f);
    m.RotateZ(25.0f);
    m.RotateY(60.0f);
    m.RotateX(-60.0f);
    m.RotateY(swayY);
    m.RotateZ(swayZ);
    m.Translate(Vector3(-35.0f, -10.0f, -250.0f));
    return m;
}

Vector3 EyeToScreen(const Vector3 &eye)
{
    const float depth = -eye.z;
    const float ndcX = eye.x / (depth * kRight);
    const float ndcY = eye.y / (depth * kTop);
    return Vector3((ndcX + 1.0f) * 0.5f * kScreenWidth, (1.0f - ndcY) * 0.5f * kScreenHeight, depth);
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
