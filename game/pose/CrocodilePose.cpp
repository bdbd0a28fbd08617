/*
 * Builds the transforms that place the animal in a game and in the menus, and holds the fixed
 * points and part names that go with them. Order matters in the transforms, since a step acts on
 * what the earlier ones produced. The frustum's two extents feed EyeToScreen, which projects an
 * eye-space point onto the reference screen.
 */
#include "game/pose/CrocodilePose.h"

#include <cmath>

namespace Snapmaw {

// Entries i and 9 - i mirror each other about x = 320, as in 451 + 189 = 640.
const Tolva::Vector2 ToothScreenPoints[kToothCount] = {
    Tolva::Vector2(451, 531), Tolva::Vector2(444, 601), Tolva::Vector2(425, 694), Tolva::Vector2(413, 782),
    Tolva::Vector2(390, 879), Tolva::Vector2(250, 879), Tolva::Vector2(227, 782), Tolva::Vector2(215, 694),
    Tolva::Vector2(196, 601), Tolva::Vector2(189, 531),
};

const Tolva::Vector3 kEyelidPivots[2] = {Tolva::Vector3(-11.856f, 29.184f, 18.4f),
                                         Tolva::Vector3(11.856f, 29.184f, 18.4f)};
const Tolva::Vector3 kEyePivots[2] = {Tolva::Vector3(-11.856f, 28.724f, 18.56f),
                                      Tolva::Vector3(11.856f, 28.724f, 18.56f)};
const Tolva::Vector3 kNostrils[2] = {Tolva::Vector3(-8.4f, 20.5f, 87.0f), Tolva::Vector3(8.4f, 20.5f, 87.0f)};

const char *const kOpenHiddenModelPartNames[kOpenHiddenModelParts] = {
    "KoerperVerdeckt", "UnterkieferVerdeckt", "KopfVerdeckt", "AugenBraueLVerdeckt", "AugenBraueRVerdeckt"};
const char *const kOpenHiddenShadowPartNames[kOpenHiddenShadowParts] = {"SchattenVerdeckt", "KopfVerdeckt"};

namespace {

// Where the animal lies with its mouth shut and fully open.
const Tolva::Vector3 kClosedPlace(0.0f, 36.4f, -122.0f);
const Tolva::Vector3 kOpenPlace(0.0f, 27.0f, -130.0f);

} // namespace

namespace {

// tan(half the field of view), in double precision.
double TopInDouble()
{
    // The factor is pi / 360, which halves the angle and turns it into radians: 60 degrees gives
    // tan(30 degrees), about 0.57735.
    return std::tan(0.008726646 * static_cast<double>(kFieldOfView));
}

} // namespace

float FrustumTop()
{
    // Worked out in double, then given to the renderer in single precision.
    static const float top = static_cast<float>(TopInDouble());
    return top;
}

float FrustumRight()
{
    // Width over height, 640 / 960, gives about 0.3849. Multiplying the double keeps the rounding
    // to a single cast.
    static const float right = static_cast<float>(TopInDouble() * 0.6666667);
    return right;
}

Tolva::Vector3 EyeToScreen(const Tolva::Vector3 &eye)
{
    // The eye looks along negative z, so a point in front has a positive depth: (0, 0, -10) lands
    // at (320, 480) with depth 10. A point at z = 0 has no finite position.
    const float depth = -eye.z;
    const float ndcX = eye.x / (depth * FrustumRight());
    const float ndcY = eye.y / (depth * FrustumTop());
    return Tolva::Vector3((ndcX + 1.0f) * 0.5f * kPoseScreenWidth, (1.0f - ndcY) * 0.5f * kPoseScreenHeight, depth);
}

Tolva::Matrix4 GameRoot(float open)
{
    Tolva::Matrix4 m;
    m.RotateX(-60.0f);
    // The move follows the turn, so it runs along the eye's axes. `open` is not clamped; 0.5 gives
    // (0, 31.7, -126).
    m.Translate(Tolva::Vector3(kClosedPlace.x + (kOpenPlace.x - kClosedPlace.x) * open,
                               kClosedPlace.y + (kOpenPlace.y - kClosedPlace.y) * open,
                               kClosedPlace.z + (kOpenPlace.z - kClosedPlace.z) * open));
    return m;
}

Tolva::Matrix4 MenuRoot(float swayY, float swayZ)
{
    Tolva::Matrix4 m;
    m.RotateX(20.0f);
    m.RotateZ(25.0f);
    m.RotateY(60.0f);
    m.RotateX(-60.0f);
    m.RotateY(swayY);
    m.RotateZ(swayZ);
    // Moved last, so the turns and sways pivot on the model's origin instead of swinging it about
    // the eye.
    m.Translate(Tolva::Vector3(-38.0f, -12.0f, -280.0f));
    return m;
}

Tolva::Matrix4 JawTurn(float degrees)
{
    Tolva::Matrix4 m;
    m.RotateX(degrees);
    return m;
}

Tolva::Matrix4 TurnAbout(const Tolva::Vector3 &pivot, float degrees)
{
    Tolva::Matrix4 m;
    // The pivot goes to the origin, where the turn leaves it in place, and then back.
    m.Translate(Tolva::Vector3(-pivot.x, -pivot.y, -pivot.z));
    m.RotateX(degrees);
    m.Translate(pivot);
    return m;
}

Tolva::Matrix4 ShadowPlace(const Tolva::Matrix4 &node)
{
    // Stretched, then moved, after the node's own transform.
    Tolva::Matrix4 m = node;
    m.Scale(Tolva::Vector3(1.2f, 1.2f, 1.0f));
    // The stretch has already scaled the node's own offset: a node origin at x = 10 goes to 12,
    // then to 32.
    m.Translate(Tolva::Vector3(20.0f, -19.0f, -10.0f));
    return m;
}

} // namespace Snapmaw
