#include "Crocodile.h"

#include "Camera.h"
#include "Decimate.h"
#include "Mesh.h"
#include "ObjWriter.h"
#include "Shapes.h"

namespace ModelGen {

namespace {

// Points the game turns parts about or emits from, in model coordinates (the
// right-hand side; the left one is the mirror image at -x).
const Vec3 kEyePivot(11.856, 28.724, 18.56);
const Vec3 kLidPivot(11.856, 29.184, 18.4);
const Vec3 kNostril(8.4, 20.5, 87.0);
constexpr double kEyeRadius = 6.6;
// The ground the feet stand on.
constexpr double kGround = -20.7;

Vec3 Mirror(const Vec3 &v)
{
    return {-v.x, v.y, v.z};
}

// A mesh for the solid f < 0 in the box: sampled on a fine grid, cleared of
// what `hidden` (if given) covers, reduced to about `triangles` triangles
// (moving the surface by at most `tolerance`) and fitted back onto it.
Mesh Sculpt(const Field &f, const Vec3 &lo, const Vec3 &hi, double cell, size_t triangles,
            const Field &hidden = Field(), double tolerance = 0.3)
{
    Mesh m = Polygonise(f, lo, hi, cell);
    if (hidden) {
        DropHidden(m, hidden, 0.3);
    }
    Decimate(m, triangles, tolerance);
    FitToSurface(m, f, 0.02);
    return m;
}

// Where the jaws meet when the mouth is shut: the flat top of the lower jaw's
// rim and the flat underside of the upper jaw, rising towards the snout so
// that the open upper snout stays clear of the lower teeth on screen.
Curve LipHeight()
{
    return Curve({{-10, 2.0}, {20, 2.2}, {40, 2.9}, {55, 4.1}, {70, 6.2}, {85, 8.8}, {100, 10.6}});
}

// Half the width of the head along z; the lower jaw's sides run flush with it
// so that the closed mouth is one snout with a line along it.
Curve HeadWidth()
{
    return Curve({{-14, 12}, {-4, 19.5}, {5, 22.5}, {18, 23.4}, {30, 22.4}, {45, 19.9}, {60, 16.8}, {72, 14.2},
                  {82, 12.3}, {89, 11.8}, {98, 10.4}});
}

// A cartoon tooth standing on y = 0 along +y, its foot sunk `sink` below.
Mesh Tooth(double radius, double height, double sink, int segments)
{
    std::vector<Vec2> profile;
    profile.push_back({0.0, -sink});
    profile.push_back({radius * 0.9, -sink});
    const int steps = 8;
    for (int i = 0; i <= steps; ++i) {
        const double t = 1.0 - std::pow(1.0 - static_cast<double>(i) / steps, 1.5);
        const double r = radius * std::pow(std::max(0.0, 1.0 - std::pow(t, 1.8)), 0.75);
        profile.push_back({r, t * height});
    }
    return Lathe(profile, segments);
}

// A sphere of the given radius about the origin.
Mesh Sphere(double radius, int rings, int segments)
{
    std::vector<Vec2> profile;
    for (int i = 0; i <= rings; ++i) {
        const double a = kPi * (1.0 - static_cast<double>(i) / rings);
        profile.push_back({radius * std::sin(a), radius * std::cos(a)});
    }
    profile.front().x = 0.0;
    profile.back().x = 0.0;
    return Lathe(profile, segments);
}

// A cap of a sphere about the +y axis: the directions within `angle` degrees
// of +y, with a short skirt inwards so that no gap shows at its edge.
Mesh SphereCap(double radius, double angle, int rings, int segments)
{
    std::vector<Vec2> profile;
    const double limit = Radians(angle);
    for (int i = rings; i >= 0; --i) {
        const double a = limit * i / rings;
        profile.push_back({radius * std::sin(a), radius * std::cos(a)});
    }
    profile.back().x = 0.0;
    // Lathe goes bottom to top: the skirt first, then the cap from its rim to the pole.
    std::vector<Vec2> ordered;
    const Vec2 rim = profile.front();
    ordered.push_back(rim * (1.0 - 0.04));
    ordered.insert(ordered.end(), profile.begin(), profile.end());
    return Lathe(ordered, segments);
}

// Turns +y onto the direction d.
Mat4 AlignY(const Vec3 &d)
{
    const Vec3 dir = Normalised(d);
    // Tilt about x towards z, then turn about y.
    const double pitch = std::atan2(std::sqrt(dir.x * dir.x + dir.z * dir.z), dir.y) * 180.0 / kPi;
    const double yaw = std::atan2(dir.x, dir.z) * 180.0 / kPi;
    Mat4 m;
    // (0,1,0) -> RotateX(-pitch) -> (0, cos, sin) leaning to +z.
    m.RotateX(-pitch);
    // (x, y, z) -> RotateY: z goes towards +x for a positive yaw.
    m.RotateY(yaw);
    return m;
}

class CrocodileBuilder {
public:
    CrocodileBuilder();

    std::vector<Mesh> rootMeshes;
    std::vector<Mesh> jawMeshes;
    std::vector<Mesh> headMeshes;
    Mesh eye[2], pupil[2], glint[2], lid[2];
    std::vector<Mesh> lowerTeeth;
    std::vector<Mesh> upperTeeth;

    Field headField;
    Field bodyField;
    Field jawField;

private:
    void PlaceLowerTeeth();
    void BuildLowerJaw();
    void BuildHead();
    void BuildEyes();
    void BuildBody();

    Curve m_lip;
    Curve m_toothLine;
    Vec3 m_toothBases[10];
};

CrocodileBuilder::CrocodileBuilder() : m_lip(LipHeight())
{
    PlaceLowerTeeth();
    BuildLowerJaw();
    BuildHead();
    BuildEyes();
    BuildBody();
}

// Each lower tooth goes where the game's touch point for it lies on the screen
// at full opening: the tooth stands on the rim (y = lip height), and its x and
// z are solved so that the centre of its drawn area falls on the point.
void CrocodileBuilder::PlaceLowerTeeth()
{
    const Mat4 view = GameOpenRoot();
    const double radii[5] = {3.3, 3.2, 3.1, 3.0, 2.9};
    const double heights[5] = {8.0, 8.0, 7.8, 7.2, 6.6};
    // Rough starting points, back to front.
    const Vec2 guesses[5] = {{16.9, 40.5}, {15.3, 50.1}, {12.2, 61.6}, {10.3, 71.4}, {7.3, 81.1}};
    for (int i = 0; i < 10; ++i) {
        const int rank = i < 5 ? i : 9 - i;
        const double side = i < 5 ? 1.0 : -1.0;
        const double lean = 8.0 * side;
        const Mesh tooth = Tooth(radii[rank], heights[rank], 2.5, 14);
        auto placed = [&](double x, double z) {
            Mesh m = tooth;
            Mat4 t;
            t.RotateX(15.0);
            t.RotateZ(lean);
            t.Translate(Vec3(x, m_lip(z), z));
            m.Transform(t);
            return m;
        };
        auto centroid = [&](double x, double z) { return ScreenCentroid(placed(x, z), view); };
        double x = side * guesses[rank].x, z = guesses[rank].y;
        const Vec2 target = kToothScreenPoints[i];
        for (int iteration = 0; iteration < 40; ++iteration) {
            const Vec2 c = centroid(x, z);
            const Vec2 e = target - c;
            if (e.Length() < 1e-4) {
                break;
            }
            const double h = 0.02;
            const Vec2 dx = (centroid(x + h, z) - c) * (1.0 / h);
            const Vec2 dz = (centroid(x, z + h) - c) * (1.0 / h);
            const double det = dx.x * dz.y - dz.x * dx.y;
            if (std::fabs(det) < 1e-12) {
                break;
            }
            x += (e.x * dz.y - dz.x * e.y) / det;
            z += (dx.x * e.y - e.x * dx.y) / det;
        }
        Mesh m = placed(x, z);
        BendNormalsUp(m, 0.7);
        m.name = "Zahn" + std::to_string(i + 1);
        m.material = "zahn";
        lowerTeeth.push_back(m);
        m_toothBases[i] = Vec3(x, m_lip(z), z);
    }
    // The rim follows the teeth: its centre line through them, widening
    // towards the hinge.
    const Vec3 *b = m_toothBases;
    m_toothLine = Curve({{-8, b[0].x + 3.4},
                         {10, b[0].x + 2.5},
                         {25, b[0].x + 1.3},
                         {b[0].z, b[0].x},
                         {b[1].z, b[1].x},
                         {b[2].z, b[2].x},
                         {b[3].z, b[3].x},
                         {b[4].z, b[4].x},
                         {b[4].z + 6.0, b[4].x - 2.0}});
}

void CrocodileBuilder::BuildLowerJaw()
{
    const Curve lip = m_lip;
    const Curve line = m_toothLine;
    const Curve headWidth = HeadWidth();
    const double front = m_toothBases[4].z;
    const Curve bottom({{-14, -9.0}, {0, -11.5}, {30, -11.0}, {60, -8.5}, {85, -4.8}, {100, -2.8}});

    Loft outer;
    outer.z0 = -14.0;
    outer.z1 = front + 11.0;
    outer.roundBack = 6.0;
    outer.roundFront = 12.0;
    {
        std::vector<Vec2> w, c, up, down;
        for (double z = -14.0; z <= outer.z1 + 0.01; z += 4.0) {
            const double top = lip(z), low = bottom(z);
            const double centre = 0.5 * (top + low);
            w.push_back({z, headWidth(z) - 0.4});
            c.push_back({z, centre});
            up.push_back({z, top - centre + 6.0});
            down.push_back({z, centre - low});
        }
        outer.halfWidth = Curve(w);
        outer.centre = Curve(c);
        outer.up = Curve(up);
        outer.down = Curve(down);
    }
    outer.nUp = 6.0;
    outer.nDown = 2.2;

    Loft cavity;
    cavity.z0 = -10.0;
    cavity.z1 = front + 6.0;
    cavity.roundFront = 8.0;
    {
        std::vector<Vec2> w, c, up, down;
        for (double z = -10.0; z <= cavity.z1 + 0.01; z += 4.0) {
            const double floor = lip(z) - 4.4;
            w.push_back({z, std::max(1.0, line(z) - 3.3)});
            c.push_back({z, floor + 20.0});
            up.push_back({z, 40.0});
            down.push_back({z, 20.0});
        }
        cavity.halfWidth = Curve(w);
        cavity.centre = Curve(c);
        cavity.up = Curve(up);
        cavity.down = Curve(down);
    }
    cavity.nUp = 2.0;
    cavity.nDown = 3.0;

    auto outerSolid = [outer, lip](const Vec3 &p) { return SmoothIntersect(outer(p), p.y - lip(p.z), 1.6); };
    jawField = [outerSolid, cavity](const Vec3 &p) { return SmoothSubtract(outerSolid(p), cavity(p), 1.0); };
    const Vec3 lo(-26, -12, -16), hi(26, 10, front + 13.0);
    Mesh jaw = Sculpt(jawField, lo, hi, 0.6, 2600);
    jaw.name = "Unterkiefer";
    jaw.material = "haut";
    jawMeshes.push_back(jaw);

    // The pink lining: a skin just inside the cavity, up to a little below the rim.
    auto lining = [outer, cavity, lip](const Vec3 &p) {
        return std::max(std::max(-0.3 - cavity(p), p.y - (lip(p.z) - 0.7)), outer(p) + 0.6);
    };
    Mesh mouth = Sculpt(lining, lo, hi, 0.5, 1200, jawField);
    mouth.name = "Mundboden";
    mouth.material = "mund";
    jawMeshes.push_back(mouth);

    // The cream underside of the chin.
    auto chin = [outer, bottom](const Vec3 &p) {
        return std::max(outer(p + Vec3(0.0, 1.3, 0.0)) + 0.25, p.y - (bottom(p.z) + 3.5));
    };
    Mesh chinMesh = Sculpt(chin, lo, hi, 0.6, 800, jawField);
    chinMesh.name = "Kinn";
    chinMesh.material = "bauch";
    jawMeshes.push_back(chinMesh);

    // The tongue lies on the floor of the mouth, with a groove down its middle.
    Loft tongue;
    tongue.z0 = 2.0;
    tongue.z1 = 58.0;
    tongue.roundFront = 10.0;
    {
        std::vector<Vec2> w, c, up, down;
        for (double z = 2.0; z <= 58.01; z += 4.0) {
            const double floor = lip(z) - 4.4;
            w.push_back({z, std::min(9.5, std::max(1.0, line(z) - 6.3))});
            c.push_back({z, floor + 0.4});
            up.push_back({z, 2.0});
            down.push_back({z, 2.0});
        }
        tongue.halfWidth = Curve(w);
        tongue.centre = Curve(c);
        tongue.up = Curve(up);
        tongue.down = Curve(down);
    }
    tongue.nUp = 2.2;
    tongue.nDown = 2.0;
    const Vec3 grooveA(0, lip(10) - 4.4 + 2.7, 10), grooveB(0, lip(48) - 4.4 + 2.5, 48);
    auto tongueField = [tongue, grooveA, grooveB](const Vec3 &p) {
        return SmoothSubtract(tongue(p), SdCapsule(p, grooveA, grooveB, 0.55), 0.7);
    };
    Mesh tongueMesh = Sculpt(tongueField, Vec3(-12, -6, 0), Vec3(12, 4, 60), 0.45, 800, jawField);
    tongueMesh.name = "Zunge";
    tongueMesh.material = "zunge";
    jawMeshes.push_back(tongueMesh);
}

void CrocodileBuilder::BuildHead()
{
    const Curve lip = m_lip;
    const Curve width = HeadWidth();
    const Curve top({{-14, 13}, {-4, 19}, {5, 22}, {18, 23.5}, {30, 21.5}, {45, 18.7}, {60, 17.0}, {75, 16.5},
                     {85, 17.6}, {92, 17.8}, {98, 16.8}});
    Loft head;
    head.z0 = -14.0;
    head.z1 = 98.0;
    head.roundBack = 9.0;
    head.roundFront = 10.0;
    {
        std::vector<Vec2> w, c, up, down;
        for (double z = -14.0; z <= 98.01; z += 3.5) {
            const double low = lip(z), high = top(z);
            const double centre = low + 0.35 * (high - low);
            w.push_back({z, width(z)});
            c.push_back({z, centre});
            up.push_back({z, high - centre});
            down.push_back({z, centre - low + 4.0});
        }
        head.halfWidth = Curve(w);
        head.centre = Curve(c);
        head.up = Curve(up);
        head.down = Curve(down);
    }
    head.nUp = 2.3;
    head.nDown = 3.0;

    const Vec3 socket = kEyePivot + Vec3(0.0, -3.5, -0.5);
    const Vec3 bump = Vec3(kNostril.x, 18.3, 86.8);
    auto baseShape = [head, lip, socket, bump](const Vec3 &p) {
        double d = SmoothIntersect(head(p), lip(p.z) - p.y, 1.6);
        const Vec3 q(std::fabs(p.x), p.y, p.z);
        d = SmoothUnion(d, SdSphere(q, socket, 6.5), 3.0);
        d = SmoothUnion(d, SdSphere(q, bump, 3.1), 2.6);
        // The eyeballs sit in round sockets.
        d = SmoothSubtract(d, SdSphere(q, kEyePivot, kEyeRadius + 0.35), 1.1);
        return d;
    };
    // A smile: a groove that curls up from the corner of the mouth.
    std::vector<Vec3> smile;
    for (int i = 0; i <= 6; ++i) {
        const double t = i / 6.0;
        const double y = lip(12.0) + 0.4 + 9.0 * t * t;
        const double z = 13.0 - 12.0 * t + 1.0 * t * t;
        double x = 30.0;
        while (x > 0.0 && baseShape(Vec3(x, y, z)) > 0.0) {
            x -= 0.02;
        }
        smile.push_back(Vec3(x, y, z));
    }
    auto headShape = [baseShape, smile](const Vec3 &p) {
        double d = baseShape(p);
        const Vec3 q(std::fabs(p.x), p.y, p.z);
        double groove = 1e9;
        for (size_t i = 0; i + 1 < smile.size(); ++i) {
            const double r = 0.95 - 0.45 * static_cast<double>(i) / smile.size();
            groove = std::min(groove, SdCapsule(q, smile[i], smile[i + 1], r));
        }
        return SmoothSubtract(d, groove, 0.5);
    };
    headField = headShape;
    Mesh skin = Sculpt(headShape, Vec3(-26, -4, -25), Vec3(26, 38, 100), 0.45, 5500, Field(), 0.15);
    skin.name = "Kopf";
    skin.material = "haut";
    headMeshes.push_back(skin);

    // The pink roof of the mouth: a plate just below the flat underside, inset
    // from the lips; it stops short of the snout's rounded tip, where it would
    // peek out.
    Loft roof = head;
    roof.z1 = 80.0;
    roof.roundFront = 12.0;
    {
        std::vector<Vec2> w;
        for (double z = -14.0; z <= 80.01; z += 3.5) {
            w.push_back({z, std::max(1.0, width(z) - 2.6)});
        }
        roof.halfWidth = Curve(w);
    }
    auto palate = [roof, lip](const Vec3 &p) {
        return std::max(std::max(roof(p), lip(p.z) - 0.7 - p.y), p.y - lip(p.z) - 2.5);
    };
    Mesh palateMesh = Sculpt(palate, Vec3(-26, -2, 0), Vec3(26, 14, 100), 0.6, 700, headShape);
    palateMesh.name = "Gaumen";
    palateMesh.material = "mund";
    headMeshes.push_back(palateMesh);

    // Dark nostrils on top of the two bumps at the snout's tip.
    // They look up and forwards, sunk into the surface so that only an oval shows.
    const Vec3 towards = Normalised(Vec3(0.0, 0.8, 0.6));
    double reach = 0.0;
    while (reach < 8.0 && headShape(bump + towards * reach) < 0.0) {
        reach += 0.02;
    }
    const Vec3 hole = bump + towards * (reach - 0.45);
    auto nostrils = [hole](const Vec3 &p) {
        const Vec3 q(std::fabs(p.x), p.y, p.z);
        return SdEllipsoid(q, hole, Vec3(1.35, 1.0, 1.0));
    };
    Mesh nose = Sculpt(nostrils, Vec3(-12, 16, 83), Vec3(12, 25, 94), 0.2, 400, headShape);
    nose.name = "Nasenloecher";
    nose.material = "nase";
    headMeshes.push_back(nose);

    // Upper teeth hang from the lip band, five a side, clear of the snout's tip.
    const double zs[5] = {20.0, 33.0, 46.0, 58.0, 69.0};
    const double radius[5] = {2.5, 2.5, 2.4, 2.3, 2.2};
    const double length[5] = {5.2, 5.4, 5.4, 5.0, 4.6};
    for (int i = 0; i < 10; ++i) {
        const int rank = i < 5 ? i : 9 - i;
        const double side = i < 5 ? 1.0 : -1.0;
        const double z = zs[rank];
        Mesh t = Tooth(radius[rank], length[rank], 2.0, 12);
        Mat4 m;
        m.RotateZ(180.0 + 5.0 * side);
        m.Translate(Vec3(side * (width(z) - 1.7), lip(z), z));
        t.Transform(m);
        BendNormalsUp(t, 0.5);
        t.name = "ZahnO" + std::to_string(i + 1);
        t.material = "zahn";
        upperTeeth.push_back(t);
    }
}

void CrocodileBuilder::BuildEyes()
{
    // The direction the pupils look in when the game turns the eyes by
    // nothing: ahead, a little up and to the crocodile's left (+x), which the
    // game's roll angle of 45 degrees answers to.
    const Vec3 gaze = Normalised(Vec3(0.22, 0.12, 0.97));
    // The highlight sits above and to the right of the pupil's centre.
    const Vec3 glintDirection = Normalised(gaze + Vec3(-0.16, 0.2, 0.0));
    for (int side = 0; side < 2; ++side) {
        const Vec3 pivot = side == 0 ? Mirror(kEyePivot) : kEyePivot;
        const Vec3 lidPivot = side == 0 ? Mirror(kLidPivot) : kLidPivot;
        const char *suffix = side == 0 ? "L" : "R";

        Mesh ball = Sphere(kEyeRadius, 20, 32);
        Mat4 at;
        at.Translate(pivot);
        ball.Transform(at);
        ball.name = std::string("Auge") + suffix;
        ball.material = "augenweiss";
        eye[side] = ball;

        Mesh p = SphereCap(kEyeRadius + 0.06, 27.0, 8, 28);
        Mat4 pm = AlignY(gaze);
        pm.Translate(pivot);
        p.Transform(pm);
        p.name = std::string("Pupille") + suffix;
        p.material = "pupille";
        pupil[side] = p;

        Mesh g = SphereCap(kEyeRadius + 0.12, 7.5, 3, 14);
        Mat4 gm = AlignY(glintDirection);
        gm.Translate(pivot);
        g.Transform(gm);
        g.name = std::string("Glanz") + suffix;
        g.material = "augenweiss";
        glint[side] = g;

        // The eyelid: a shell round the lid's pivot covering the back and top
        // of the eye, its front edge a little ahead of the top. Turning it by
        // -80 degrees about x sweeps it down over the eye.
        const double tilt = Radians(92.0);
        const Vec3 axis(0.0, std::cos(tilt), -std::sin(tilt));
        const double halfAngle = Radians(105.0);
        const double mid = 7.85, half = 0.7;
        auto shell = [lidPivot, axis, halfAngle, mid, half](const Vec3 &q) {
            const Vec3 d = q - lidPivot;
            const double r = d.Length();
            const double along = Dot(d, axis);
            const double across = std::sqrt(std::max(0.0, r * r - along * along));
            const double angle = std::atan2(across, along);
            if (angle <= halfAngle) {
                return std::fabs(r - mid) - half;
            }
            const Vec2 end(mid * std::sin(halfAngle), mid * std::cos(halfAngle));
            return (Vec2(across, along) - end).Length() - half;
        };
        Mesh l = Sculpt(shell, lidPivot - Vec3(9, 9, 9), lidPivot + Vec3(9, 9, 9), 0.3, 900);
        l.name = std::string("AugenBraue") + suffix;
        l.material = "haut";
        lid[side] = l;
    }
}

void CrocodileBuilder::BuildBody()
{
    struct Bone {
        Vec3 a, b;
        double ra, rb;
    };
    // The tail curls round towards the crocodile's left, which keeps it on
    // the screen in the menu.
    const Vec3 tail[7] = {{0, 1, -50}, {6, 3, -63}, {15, 8, -72}, {25, 15, -76},
                          {34, 22, -74}, {41, 27, -68}, {44, 30, -61}};
    const double tailRadius[7] = {12.0, 10.0, 8.2, 6.5, 5.0, 3.6, 2.2};

    std::vector<Bone> limbs;
    std::vector<Vec3> toes;
    std::vector<Vec3> feet;
    std::vector<Vec3> footRadii;
    for (int s = -1; s <= 1; s += 2) {
        const double x = s;
        // Front legs.
        limbs.push_back({{x * 14, -3, -17}, {x * 25, -9, -14}, 6.3, 5.1});
        limbs.push_back({{x * 25, -9, -14}, {x * 27.5, -16, -9}, 5.1, 4.3});
        feet.push_back({x * 28.5, kGround + 2.4, -5});
        footRadii.push_back({5.6, 2.4, 7.0});
        // Hind legs.
        limbs.push_back({{x * 15, -4, -44}, {x * 25, -8.5, -48}, 7.4, 5.8});
        limbs.push_back({{x * 25, -8.5, -48}, {x * 28, -16, -45}, 5.8, 4.7});
        feet.push_back({x * 29, kGround + 2.5, -40});
        footRadii.push_back({6.2, 2.5, 8.0});
    }
    for (size_t f = 0; f < feet.size(); ++f) {
        for (int t = -1; t <= 1; ++t) {
            const Vec3 &c = feet[f];
            const double spread = footRadii[f].x * 0.6;
            toes.push_back({c.x + t * spread, kGround + 2.0, c.z + footRadii[f].z * 0.85 - std::fabs(t) * 1.2});
        }
    }

    auto torso = [](const Vec3 &p) {
        const double chest = SdEllipsoid(p, Vec3(0, 0.5, -33), Vec3(23, 15, 27));
        const double neck = SdEllipsoid(p, Vec3(0, 2.5, -10), Vec3(19.5, 14, 16));
        return SmoothUnion(chest, neck, 8.0);
    };
    auto tailField = [tail, tailRadius](const Vec3 &p) {
        double d = 1e9;
        for (int i = 0; i + 1 < 7; ++i) {
            d = SmoothUnion(d, SdRoundCone(p, tail[i], tail[i + 1], tailRadius[i], tailRadius[i + 1]), 2.0);
        }
        return d;
    };
    auto body = [torso, tailField, limbs, feet, footRadii, toes](const Vec3 &p) {
        double d = SmoothUnion(torso(p), tailField(p), 7.0);
        for (size_t l = 0; l < limbs.size(); l += 2) {
            double leg = SmoothUnion(SdRoundCone(p, limbs[l].a, limbs[l].b, limbs[l].ra, limbs[l].rb),
                                     SdRoundCone(p, limbs[l + 1].a, limbs[l + 1].b, limbs[l + 1].ra, limbs[l + 1].rb),
                                     1.5);
            const size_t f = l / 2;
            double foot = SdEllipsoid(p, feet[f], footRadii[f]);
            for (int t = 0; t < 3; ++t) {
                foot = SmoothUnion(foot, SdSphere(p, toes[f * 3 + t], 2.1), 1.2);
            }
            leg = SmoothUnion(leg, foot, 2.5);
            d = SmoothUnion(d, leg, 4.0);
        }
        // Flatten the soles on the ground.
        d = SmoothIntersect(d, kGround - p.y, 0.8);
        return d;
    };
    bodyField = body;

    // Darker scutes: two rows along the back, one along the top of the tail,
    // each a flattened ellipsoid lying along the body, half sunk into it.
    struct Scute {
        Vec3 centre, side, up, along, radii;
    };
    std::vector<Scute> scutes;
    auto placeOnSurface = [&](const Vec3 &from, const Vec3 &up, const Vec3 &along, const Vec3 &radii) {
        double reach = 0.0;
        while (reach < 40.0 && body(from + up * reach) < 0.0) {
            reach += 0.05;
        }
        const Vec3 side = Normalised(Cross(up, along));
        scutes.push_back({from + up * (reach - radii.y * 0.35), side, up, Normalised(Cross(side, up)), radii});
    };
    for (double z = -19.0; z >= -47.0; z -= 7.0) {
        for (double x : {-5.5, 5.5}) {
            placeOnSurface(Vec3(x, 0.0, z), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1.7, 1.7, 2.7));
        }
    }
    for (int segment = 0; segment + 1 < 7; ++segment) {
        for (double t : {0.2, 0.7}) {
            const Vec3 at = Lerp(tail[segment], tail[segment + 1], t);
            const Vec3 along = Normalised(tail[segment + 1] - tail[segment]);
            const Vec3 up = Normalised(Vec3(0, 1, 0) - along * along.y);
            const double r = Lerp(tailRadius[segment], tailRadius[segment + 1], t);
            const double size = 0.45 + 0.12 * r;
            placeOnSurface(at, up, along, Vec3(size, size, size * 1.6));
        }
    }
    auto scuteField = [scutes](const Vec3 &p) {
        double d = 1e9;
        for (const Scute &s : scutes) {
            const Vec3 q = p - s.centre;
            const Vec3 local(Dot(q, s.side), Dot(q, s.up), Dot(q, s.along));
            d = std::min(d, SdEllipsoid(local, Vec3(0, 0, 0), s.radii));
        }
        return d;
    };
    Mesh scuteMesh = Sculpt(scuteField, Vec3(-10, -5, -85), Vec3(50, 40, -12), 0.3, 1500, body);
    scuteMesh.name = "Schuppen";
    scuteMesh.material = "schuppe";
    rootMeshes.push_back(scuteMesh);

    Mesh skin = Sculpt(bodyField, Vec3(-40, kGround - 1.0, -100), Vec3(56, 40, 2), 0.8, 4200);
    skin.name = "Koerper";
    skin.material = "haut";
    rootMeshes.push_back(skin);

    // The cream belly: the torso's own shape moved down a little, so that it
    // shows below the flanks.
    auto belly = [torso, tailField](const Vec3 &p) {
        const Vec3 q = p + Vec3(0.0, 1.6, 0.0);
        return SmoothUnion(torso(q), tailField(q), 7.0) + 0.35;
    };
    Mesh bellyMesh = Sculpt(belly, Vec3(-30, -20, -100), Vec3(56, 40, 2), 0.8, 1000, bodyField);
    bellyMesh.name = "Bauch";
    bellyMesh.material = "bauch";
    rootMeshes.push_back(bellyMesh);

    // Little claws at the toes.
    Mesh claws;
    for (const Vec3 &t : toes) {
        Mesh c = Tooth(1.0, 2.6, 1.0, 7);
        Mat4 m;
        m.RotateX(70.0);
        m.Translate(t + Vec3(0.0, -0.6, 1.4));
        c.Transform(m);
        claws.Append(c);
    }
    claws.name = "Krallen";
    claws.material = "zahn";
    rootMeshes.push_back(claws);

    // The back of the mouth, seen between the jaws when they open.
    auto throat = [](const Vec3 &p) { return SdEllipsoid(p, Vec3(0, 1.5, -1), Vec3(15, 9, 14)); };
    const Field jaw = jawField;
    auto covered = [body, jaw](const Vec3 &p) { return std::min(body(p), jaw(p)); };
    Mesh throatMesh = Sculpt(throat, Vec3(-17, -9, -17), Vec3(17, 12, 15), 0.7, 600, covered);
    throatMesh.name = "Rachen";
    throatMesh.material = "mund";
    rootMeshes.push_back(throatMesh);
}

std::vector<MaterialSpec> CrocodileMaterials()
{
    return {
        {"haut", 0.36, 0.80, 0.24, 35.0},
        {"schuppe", 0.20, 0.56, 0.16, 35.0},
        {"bauch", 1.0, 0.92, 0.62, 25.0},
        {"mund", 0.96, 0.48, 0.55, 50.0},
        {"zunge", 0.92, 0.28, 0.38, 70.0},
        {"zahn", 1.0, 1.0, 0.96, 80.0},
        {"augenweiss", 1.0, 1.0, 1.0, 90.0},
        {"pupille", 0.06, 0.06, 0.10, 100.0},
        {"nase", 0.10, 0.22, 0.06, 20.0},
    };
}

} // namespace

namespace {

ModelFiles CrocodileFiles(const CrocodileBuilder &croc, const std::string &libraryName)
{
    ObjWriter obj(libraryName);
    std::string hir;
    for (const Mesh &m : croc.rootMeshes) {
        obj.Add(m);
        hir += "- " + m.name + "\n";
    }
    // The lower jaw and its teeth.
    WriteOptions teeth;
    teeth.preFlipNormals = true;
    hir += "parent Unterkiefer\n";
    for (const Mesh &m : croc.jawMeshes) {
        obj.Add(m);
        if (m.name != "Unterkiefer") {
            hir += "- " + m.name + "\n";
        }
    }
    for (const Mesh &m : croc.lowerTeeth) {
        obj.Add(m, teeth);
        hir += "- " + m.name + "\n";
    }
    // The head with its upper teeth, eyes and eyelids.
    hir += "root\nparent Kopf\n";
    for (const Mesh &m : croc.headMeshes) {
        obj.Add(m);
        if (m.name != "Kopf") {
            hir += "- " + m.name + "\n";
        }
    }
    for (const Mesh &m : croc.upperTeeth) {
        obj.Add(m, teeth);
        hir += "- " + m.name + "\n";
    }
    for (int side = 0; side < 2; ++side) {
        obj.Add(croc.eye[side]);
        obj.Add(croc.pupil[side]);
        obj.Add(croc.glint[side]);
        obj.Add(croc.lid[side]);
        hir += "root\nparent Kopf\nparent " + croc.eye[side].name + "\n";
        hir += "- " + croc.pupil[side].name + "\n- " + croc.glint[side].name + "\n";
        hir += "root\nparent Kopf\nparent " + croc.lid[side].name + "\n";
    }
    hir += "root\n";
    return {obj.Text(), MaterialLibraryText(CrocodileMaterials()), hir};
}

// The shadow: flat outlines of the crocodile seen from above, on the ground
// below its feet, the head's own in a part "Kopf" that the game turns with the
// head.
ModelFiles ShadowFiles(const CrocodileBuilder &croc, const std::string &libraryName)
{
    const Field body = croc.bodyField, jaw = croc.jawField, head = croc.headField;
    // The outline seen from above: where any height inside the solids is.
    auto outline = [](const Field &f) {
        return [f](double x, double z) {
            double d = 1e9;
            for (double y = kGround; y <= 40.0; y += 0.75) {
                d = std::min(d, f(Vec3(x, y, z)));
            }
            return d;
        };
    };
    auto below = outline([body, jaw](const Vec3 &p) { return std::min(body(p), jaw(p)); });
    Mesh ground = FlatOutline(below, -40, 60, -100, 100, 1.2, kGround - 0.1);
    ground.name = "Schatten";
    ground.material = "schatten";
    Mesh headPlate = FlatOutline(outline(head), -26, 26, -25, 100, 1.2, kGround - 0.1);
    headPlate.name = "Kopf";
    headPlate.material = "schatten";
    // Flat shapes need no more triangles than their outlines ask for.
    for (Mesh *m : {&ground, &headPlate}) {
        Decimate(*m, 0, 0.05);
        for (Vec3 &n : m->normals) {
            n = Vec3(0, 1, 0);
        }
    }

    ObjWriter obj(libraryName);
    obj.Add(ground);
    obj.Add(headPlate);
    const std::string hir = "- Schatten\nparent Kopf\nroot\n";
    return {obj.Text(), MaterialLibraryText({{"schatten", 0.0, 0.0, 0.0, 100.0}}), hir};
}

} // namespace

CrocodileModels BuildCrocodile(const std::string &modelLibrary, const std::string &shadowLibrary)
{
    const CrocodileBuilder croc;
    return {CrocodileFiles(croc, modelLibrary), ShadowFiles(croc, shadowLibrary)};
}

} // namespace ModelGen
