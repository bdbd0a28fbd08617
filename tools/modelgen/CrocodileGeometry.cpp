#include "CrocodileGeometry.h"

#include "Camera.h"
#include "Decimate.h"
#include "game/pose/CrocodilePose.h"

#include <algorithm>
#include <cmath>

namespace ModelGen {

namespace {

// The points the game turns parts about or emits from (the eyes' and lids'
// pivots, the nostrils) are in game/pose/CrocodilePose.h; the right-hand
// ones are used here, the left ones mirror them at -x.
constexpr float kEyeRadius = 6.6f;
// The ground the feet stand on.
constexpr float kGround = -20.7f;

// A mesh for the solid f < 0 in the box: sampled on a fine grid, cleared of
// what `hidden` (if given) covers, reduced to about `triangles` triangles
// (moving the surface by at most `tolerance`) and fitted back onto it.
// The budgets below suit the size the animal is drawn at on a phone's screen,
// where a software renderer pays for every small triangle: the head's skin,
// seen largest and lit closest, keeps the finest tolerance; the body, small in
// the menu and behind the head in a game, the coarsest.
Mesh Sculpt(const Field &f, const Vector3 &lo, const Vector3 &hi, float cell, size_t triangles,
            const Field &hidden = Field(), float tolerance = 0.3f)
{
    Mesh m = Polygonise(f, lo, hi, cell);
    if (hidden) {
        DropHidden(m, hidden, 0.3f);
    }
    Decimate(m, triangles, tolerance);
    FitToSurface(m, f, 0.02f);
    return m;
}

// Where the jaws meet when the mouth is shut: the flat top of the lower jaw's
// rim and the flat underside of the upper jaw, rising towards the snout so
// that the open upper snout stays clear of the lower teeth on screen.
Curve LipHeight()
{
    return Curve({{-10, 2.0f}, {20, 2.2f}, {40, 2.9f}, {55, 4.1f}, {70, 6.2f}, {85, 8.8f}, {100, 10.6f}});
}

// Half the width of the head along z; the lower jaw's sides run flush with it
// so that the closed mouth is one snout with a line along it.
Curve HeadWidth()
{
    return Curve({{-14, 12}, {-4, 19.5f}, {5, 22.5f}, {18, 23.4f}, {30, 22.4f}, {45, 19.9f}, {60, 16.8f}, {72, 14.2f},
                  {82, 12.3f}, {89, 11.8f}, {98, 10.4f}});
}

// A cartoon tooth standing on y = 0 along +y, its foot sunk `sink` below.
Mesh Tooth(float radius, float height, float sink, int segments)
{
    std::vector<Vector2> profile;
    profile.push_back({0.0f, -sink});
    profile.push_back({radius * 0.9f, -sink});
    const int steps = 8;
    for (int i = 0; i <= steps; ++i) {
        const float t = 1.0f - std::pow(1.0f - static_cast<float>(i) / steps, 1.5f);
        const float r = radius * std::pow(std::max(0.0f, 1.0f - std::pow(t, 1.8f)), 0.75f);
        profile.push_back({r, t * height});
    }
    return Lathe(profile, segments);
}

// A fang standing on y = 0 along +y, its foot sunk `sink` below: a round
// root that narrows to a sharp point, curved towards -z so that the point
// sits `bend` times the height behind the root. The point stays the highest
// vertex.
Mesh Fang(float radius, float height, float sink, int segments, float bend)
{
    std::vector<Vector2> profile;
    profile.push_back({0.0f, -sink});
    profile.push_back({radius * 0.92f, -sink});
    const int steps = 10;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        // A slight bulge above the root, then a steady taper to the point.
        const float r = radius * (1.0f + 0.12f * std::sin(kPi * std::min(1.0f, 2.5f * t))) * std::pow(1.0f - t, 0.85f);
        profile.push_back({r, t * height});
    }
    Mesh m = Lathe(profile, segments);
    for (size_t i = 0; i < m.positions.size(); ++i) {
        const float f = std::max(0.0f, m.positions[i].y / height);
        m.positions[i].z -= bend * height * f * f;
        // The surface leans back by the slope of the bend; so do its normals.
        m.normals[i] = Normalised(m.normals[i] + Vector3(0.0f, m.normals[i].z * 2.0f * bend * f, 0.0f));
    }
    return m;
}

// A sphere of the given radius about the origin.
Mesh Sphere(float radius, int rings, int segments)
{
    std::vector<Vector2> profile;
    for (int i = 0; i <= rings; ++i) {
        const float a = kPi * (1.0f - static_cast<float>(i) / rings);
        profile.push_back({radius * std::sin(a), radius * std::cos(a)});
    }
    profile.front().x = 0.0f;
    profile.back().x = 0.0f;
    return Lathe(profile, segments);
}

// A cap of a sphere about the +y axis: the directions within `angle` degrees
// of +y, with a short skirt inwards so that no gap shows at its edge.
Mesh SphereCap(float radius, float angle, int rings, int segments)
{
    std::vector<Vector2> profile;
    const float limit = Radians(angle);
    for (int i = rings; i >= 0; --i) {
        const float a = limit * i / rings;
        profile.push_back({radius * std::sin(a), radius * std::cos(a)});
    }
    profile.back().x = 0.0f;
    // Lathe goes bottom to top: the skirt first, then the cap from its rim to the pole.
    std::vector<Vector2> ordered;
    const Vector2 rim = profile.front();
    ordered.push_back(rim * (1.0f - 0.04f));
    ordered.insert(ordered.end(), profile.begin(), profile.end());
    return Lathe(ordered, segments);
}

// Turns +y onto the direction d.
Matrix4 AlignY(const Vector3 &d)
{
    const Vector3 dir = Normalised(d);
    // Tilt about x towards z, then turn about y.
    const float pitch = std::atan2(std::sqrt(dir.x * dir.x + dir.z * dir.z), dir.y) * 180.0f / kPi;
    const float yaw = std::atan2(dir.x, dir.z) * 180.0f / kPi;
    Matrix4 m;
    // (0,1,0) -> RotateX(-pitch) -> (0, cos, sin) leaning to +z.
    m.RotateX(-pitch);
    // (x, y, z) -> RotateY: z goes towards +x for a positive yaw.
    m.RotateY(yaw);
    return m;
}


} // namespace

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
    const Matrix4 view = GameOpenRoot();
    const float radii[5] = {3.4f, 3.3f, 3.2f, 3.1f, 3.0f};
    const float heights[5] = {9.4f, 9.4f, 9.2f, 8.6f, 8.0f};
    // Rough starting points, back to front.
    const Vector2 guesses[5] = {{16.9f, 40.5f}, {15.3f, 50.1f}, {12.2f, 61.6f}, {10.3f, 71.4f}, {7.3f, 81.1f}};
    for (int i = 0; i < 10; ++i) {
        const int rank = i < 5 ? i : 9 - i;
        const float side = i < 5 ? 1.0f : -1.0f;
        const float lean = 8.0f * side;
        const Mesh tooth = Fang(radii[rank], heights[rank], 2.5f, 10, 0.14f);
        auto placed = [&](float x, float z) {
            Mesh m = tooth;
            Matrix4 t;
            t.RotateX(15.0f);
            t.RotateZ(lean);
            t.Translate(Vector3(x, m_lip(z), z));
            m.Transform(t);
            return m;
        };
        auto centroid = [&](float x, float z) { return ScreenCentroid(placed(x, z), view); };
        float x = side * guesses[rank].x, z = guesses[rank].y;
        const Vector2 target = Snapmaw::ToothScreenPoints[i];
        // Newton steps on finite differences. The step is large enough that
        // the centroid's float rounding (far below a thousandth of a pixel)
        // does not swamp the difference, and the goal is a hundredth of a pixel.
        for (int iteration = 0; iteration < 40; ++iteration) {
            const Vector2 c = centroid(x, z);
            const Vector2 e = target - c;
            if (e.Length() < 0.01f) {
                break;
            }
            const float h = 0.1f;
            const Vector2 dx = (centroid(x + h, z) - c) * (1.0f / h);
            const Vector2 dz = (centroid(x, z + h) - c) * (1.0f / h);
            const float det = dx.x * dz.y - dz.x * dx.y;
            if (std::fabs(det) < 1e-12f) {
                break;
            }
            x += (e.x * dz.y - dz.x * e.y) / det;
            z += (dx.x * e.y - e.x * dx.y) / det;
        }
        Mesh m = placed(x, z);
        BendNormalsUp(m, 0.7f);
        m.name = Snapmaw::kLowerToothStem + std::to_string(i + 1);
        m.material = "zahn";
        lowerTeeth.push_back(m);
        m_toothBases[i] = Vector3(x, m_lip(z), z);
    }
    // The rim follows the teeth: its centre line through them, widening
    // towards the hinge.
    const Vector3 *b = m_toothBases;
    m_toothLine = Curve({{-8, b[0].x + 3.4f},
                         {10, b[0].x + 2.5f},
                         {25, b[0].x + 1.3f},
                         {b[0].z, b[0].x},
                         {b[1].z, b[1].x},
                         {b[2].z, b[2].x},
                         {b[3].z, b[3].x},
                         {b[4].z, b[4].x},
                         {b[4].z + 6.0f, b[4].x - 2.0f}});
}

void CrocodileBuilder::BuildLowerJaw()
{
    const Curve lip = m_lip;
    const Curve line = m_toothLine;
    const Curve headWidth = HeadWidth();
    const float front = m_toothBases[4].z;
    const Curve bottom({{-14, -9.0f}, {0, -11.5f}, {30, -11.0f}, {60, -8.5f}, {85, -4.8f}, {100, -2.8f}});

    Loft outer;
    outer.z0 = -14.0f;
    outer.z1 = front + 11.0f;
    outer.roundBack = 6.0f;
    outer.roundFront = 12.0f;
    {
        std::vector<Vector2> w, c, up, down;
        for (float z = -14.0f; z <= outer.z1 + 0.01f; z += 4.0f) {
            const float top = lip(z), low = bottom(z);
            const float centre = 0.5f * (top + low);
            w.push_back({z, headWidth(z) - 0.4f});
            c.push_back({z, centre});
            up.push_back({z, top - centre + 6.0f});
            down.push_back({z, centre - low});
        }
        outer.halfWidth = Curve(w);
        outer.centre = Curve(c);
        outer.up = Curve(up);
        outer.down = Curve(down);
    }
    outer.nUp = 6.0f;
    outer.nDown = 2.2f;

    Loft cavity;
    cavity.z0 = -10.0f;
    cavity.z1 = front + 6.0f;
    cavity.roundFront = 8.0f;
    {
        std::vector<Vector2> w, c, up, down;
        for (float z = -10.0f; z <= cavity.z1 + 0.01f; z += 4.0f) {
            const float floor = lip(z) - 4.4f;
            w.push_back({z, std::max(1.0f, line(z) - 3.3f)});
            c.push_back({z, floor + 20.0f});
            up.push_back({z, 40.0f});
            down.push_back({z, 20.0f});
        }
        cavity.halfWidth = Curve(w);
        cavity.centre = Curve(c);
        cavity.up = Curve(up);
        cavity.down = Curve(down);
    }
    cavity.nUp = 2.0f;
    cavity.nDown = 3.0f;

    auto outerSolid = [outer, lip](const Vector3 &p) { return SmoothIntersect(outer(p), p.y - lip(p.z), 1.6f); };
    jawField = [outerSolid, cavity](const Vector3 &p) { return SmoothSubtract(outerSolid(p), cavity(p), 1.0f); };
    const Vector3 lo(-26, -12, -16), hi(26, 10, front + 13.0f);
    Mesh jaw = Sculpt(jawField, lo, hi, 0.6f, 1300, Field(), 0.6f);
    jaw.name = Snapmaw::kLowerJawPart;
    jaw.material = "haut";
    jawMeshes.push_back(jaw);

    // The pink lining: a skin just inside the cavity, up to a little below the rim.
    auto lining = [outer, cavity, lip](const Vector3 &p) {
        return std::max(std::max(-0.3f - cavity(p), p.y - (lip(p.z) - 0.7f)), outer(p) + 0.6f);
    };
    Mesh mouth = Sculpt(lining, lo, hi, 0.5f, 360, jawField, 1.0f);
    mouth.name = "Mundboden";
    mouth.material = "mund";
    jawMeshes.push_back(mouth);

    // The cream underside of the chin.
    auto chin = [outer, bottom](const Vector3 &p) {
        return std::max(outer(p + Vector3(0.0f, 1.3f, 0.0f)) + 0.25f, p.y - (bottom(p.z) + 3.5f));
    };
    Mesh chinMesh = Sculpt(chin, lo, hi, 0.6f, 240, jawField, 1.0f);
    chinMesh.name = "Kinn";
    chinMesh.material = "bauch";
    jawMeshes.push_back(chinMesh);

    // The tongue lies on the floor of the mouth, with a groove down its middle.
    Loft tongue;
    tongue.z0 = 2.0f;
    tongue.z1 = 58.0f;
    tongue.roundFront = 10.0f;
    {
        std::vector<Vector2> w, c, up, down;
        for (float z = 2.0f; z <= 58.01f; z += 4.0f) {
            const float floor = lip(z) - 4.4f;
            w.push_back({z, std::min(9.5f, std::max(1.0f, line(z) - 6.3f))});
            c.push_back({z, floor + 0.4f});
            up.push_back({z, 2.0f});
            down.push_back({z, 2.0f});
        }
        tongue.halfWidth = Curve(w);
        tongue.centre = Curve(c);
        tongue.up = Curve(up);
        tongue.down = Curve(down);
    }
    tongue.nUp = 2.2f;
    tongue.nDown = 2.0f;
    const Vector3 grooveA(0, lip(10) - 4.4f + 2.7f, 10), grooveB(0, lip(48) - 4.4f + 2.5f, 48);
    auto tongueField = [tongue, grooveA, grooveB](const Vector3 &p) {
        return SmoothSubtract(tongue(p), SdCapsule(p, grooveA, grooveB, 0.55f), 0.7f);
    };
    Mesh tongueMesh = Sculpt(tongueField, Vector3(-12, -6, 0), Vector3(12, 4, 60), 0.45f, 240, jawField, 1.0f);
    tongueMesh.name = "Zunge";
    tongueMesh.material = "zunge";
    jawMeshes.push_back(tongueMesh);
}

void CrocodileBuilder::BuildHead()
{
    const Curve lip = m_lip;
    const Curve width = HeadWidth();
    const Curve top({{-14, 13}, {-4, 19}, {5, 22}, {18, 23.5f}, {30, 21.5f}, {45, 18.7f}, {60, 17.0f}, {75, 16.5f},
                     {85, 17.6f}, {92, 17.8f}, {98, 16.8f}});
    Loft head;
    head.z0 = -14.0f;
    head.z1 = 98.0f;
    head.roundBack = 9.0f;
    head.roundFront = 10.0f;
    {
        std::vector<Vector2> w, c, up, down;
        for (float z = -14.0f; z <= 98.01f; z += 3.5f) {
            const float low = lip(z), high = top(z);
            const float centre = low + 0.35f * (high - low);
            w.push_back({z, width(z)});
            c.push_back({z, centre});
            up.push_back({z, high - centre});
            down.push_back({z, centre - low + 4.0f});
        }
        head.halfWidth = Curve(w);
        head.centre = Curve(c);
        head.up = Curve(up);
        head.down = Curve(down);
    }
    head.nUp = 2.3f;
    head.nDown = 3.0f;

    const Vector3 eyePivot = Snapmaw::kEyePivots[1];
    const Vector3 socket = eyePivot + Vector3(0.0f, -3.5f, -0.5f);
    const Vector3 bump = Vector3(Snapmaw::kNostrils[1].x, 18.3f, 86.8f);
    auto baseShape = [head, lip, socket, bump, eyePivot](const Vector3 &p) {
        float d = SmoothIntersect(head(p), lip(p.z) - p.y, 1.6f);
        const Vector3 q(std::fabs(p.x), p.y, p.z);
        d = SmoothUnion(d, SdSphere(q, socket, 6.5f), 3.0f);
        d = SmoothUnion(d, SdSphere(q, bump, 3.1f), 2.6f);
        // The eyeballs sit in round sockets.
        d = SmoothSubtract(d, SdSphere(q, eyePivot, kEyeRadius + 0.35f), 1.1f);
        return d;
    };
    // A smile: a groove that curls up from the corner of the mouth.
    std::vector<Vector3> smile;
    for (int i = 0; i <= 6; ++i) {
        const float t = i / 6.0f;
        const float y = lip(12.0f) + 0.4f + 9.0f * t * t;
        const float z = 13.0f - 12.0f * t + 1.0f * t * t;
        float x = 30.0f;
        while (x > 0.0f && baseShape(Vector3(x, y, z)) > 0.0f) {
            x -= 0.02f;
        }
        smile.push_back(Vector3(x, y, z));
    }
    auto headShape = [baseShape, smile](const Vector3 &p) {
        float d = baseShape(p);
        const Vector3 q(std::fabs(p.x), p.y, p.z);
        float groove = 1e9f;
        for (size_t i = 0; i + 1 < smile.size(); ++i) {
            const float r = 0.95f - 0.45f * static_cast<float>(i) / smile.size();
            groove = std::min(groove, SdCapsule(q, smile[i], smile[i + 1], r));
        }
        return SmoothSubtract(d, groove, 0.5f);
    };
    headField = headShape;
    Mesh skin = Sculpt(headShape, Vector3(-26, -4, -25), Vector3(26, 38, 100), 0.45f, 5500, Field(), 0.15f);
    skin.name = Snapmaw::kHeadPart;
    skin.material = "haut";
    headMeshes.push_back(skin);

    // The lip line: a darker rim along the upper jaw's edge, just above
    // where the jaws meet, from the corner of the mouth to the snout's tip.
    std::vector<Vector3> rim;
    for (float z = 4.0f; z <= 95.0f; z += 3.5f) {
        const float y = lip(z) + 1.4f;
        float x = 30.0f;
        while (x > 0.0f && headShape(Vector3(x, y, z)) > 0.0f) {
            x -= 0.02f;
        }
        rim.push_back(Vector3(x, y, z));
    }
    // ... and round the snout's tip to the middle.
    const float sideX = rim.back().x;
    for (int i = 1; i <= 6; ++i) {
        const float x = sideX * (1.0f - i / 6.0f);
        const float y = lip(98.0f) + 1.4f;
        float z = 110.0f;
        while (z > 80.0f && headShape(Vector3(x, y, z)) > 0.0f) {
            z -= 0.02f;
        }
        rim.push_back(Vector3(x, y, z));
    }
    auto lipLine = [rim](const Vector3 &p) {
        const Vector3 q(std::fabs(p.x), p.y, p.z);
        float d = 1e9f;
        for (size_t i = 0; i + 1 < rim.size(); ++i) {
            d = std::min(d, SdCapsule(q, rim[i], rim[i + 1], 0.75f));
        }
        return d;
    };
    Mesh lipMesh = Sculpt(lipLine, Vector3(-26, -2, 0), Vector3(26, 16, 100), 0.3f, 420, headShape, 1.0f);
    lipMesh.name = "Lippe";
    lipMesh.material = "lippe";
    headMeshes.push_back(lipMesh);

    // Darker bony scutes on the head: a pair of rows from the neck to between
    // the eyes, and two rows along the top of the snout, each a flattened
    // ellipsoid half sunk into the skin.
    struct Plate {
        Vector3 centre, radii;
    };
    std::vector<Plate> plates;
    auto onTop = [&](float x, float z, const Vector3 &radii) {
        float y = 40.0f;
        while (y > 0.0f && headShape(Vector3(x, y, z)) > 0.0f) {
            y -= 0.02f;
        }
        plates.push_back({Vector3(x, y - radii.y * 0.3f, z), radii});
    };
    for (float z = -9.0f; z <= 9.0f; z += 6.0f) {
        for (float x : {-3.6f, 3.6f}) {
            onTop(x, z, Vector3(1.5f, 1.1f, 2.0f));
        }
    }
    for (float z = 33.0f; z <= 78.0f; z += 7.5f) {
        for (float x : {-4.2f, 4.2f}) {
            onTop(x, z, Vector3(1.4f, 0.8f, 2.1f));
        }
    }
    auto plateField = [plates](const Vector3 &p) {
        float d = 1e9f;
        for (const Plate &plate : plates) {
            d = std::min(d, SdEllipsoid(p, plate.centre, plate.radii));
        }
        return d;
    };
    Mesh plateMesh = Sculpt(plateField, Vector3(-8, 10, -14), Vector3(8, 30, 84), 0.25f, 540, headShape, 1.0f);
    plateMesh.name = "Kopfschuppen";
    plateMesh.material = "schuppe";
    headMeshes.push_back(plateMesh);

    // The pink roof of the mouth: a plate just below the flat underside, inset
    // from the lips; it stops short of the snout's rounded tip, where it would
    // peek out.
    Loft roof = head;
    roof.z1 = 80.0f;
    roof.roundFront = 12.0f;
    {
        std::vector<Vector2> w;
        for (float z = -14.0f; z <= 80.01f; z += 3.5f) {
            w.push_back({z, std::max(1.0f, width(z) - 2.6f)});
        }
        roof.halfWidth = Curve(w);
    }
    auto palate = [roof, lip](const Vector3 &p) {
        return std::max(std::max(roof(p), lip(p.z) - 0.7f - p.y), p.y - lip(p.z) - 2.5f);
    };
    Mesh palateMesh = Sculpt(palate, Vector3(-26, -2, 0), Vector3(26, 14, 100), 0.6f, 210, headShape, 1.0f);
    palateMesh.name = "Gaumen";
    palateMesh.material = "mund";
    headMeshes.push_back(palateMesh);

    // Dark nostrils on top of the two bumps at the snout's tip.
    // They look up and forwards, sunk into the surface so that only an oval shows.
    const Vector3 towards = Normalised(Vector3(0.0f, 0.8f, 0.6f));
    float reach = 0.0f;
    while (reach < 8.0f && headShape(bump + towards * reach) < 0.0f) {
        reach += 0.02f;
    }
    const Vector3 hole = bump + towards * (reach - 0.45f);
    auto nostrils = [hole](const Vector3 &p) {
        const Vector3 q(std::fabs(p.x), p.y, p.z);
        return SdEllipsoid(q, hole, Vector3(1.35f, 1.0f, 1.0f));
    };
    Mesh nose = Sculpt(nostrils, Vector3(-12, 16, 83), Vector3(12, 25, 94), 0.2f, 200, headShape, 0.6f);
    nose.name = "Nasenloecher";
    nose.material = "nase";
    headMeshes.push_back(nose);

    // Upper fangs hang from the lip band, five a side, clear of the snout's
    // tip, leaning a little outwards so that they show below the jaw's edge.
    const float zs[5] = {26.0f, 40.0f, 54.0f, 67.0f, 79.0f};
    const float radius[5] = {2.5f, 2.5f, 2.4f, 2.3f, 2.2f};
    const float length[5] = {6.4f, 6.8f, 6.8f, 6.4f, 5.8f};
    for (int i = 0; i < 10; ++i) {
        const int rank = i < 5 ? i : 9 - i;
        const float side = i < 5 ? 1.0f : -1.0f;
        const float z = zs[rank];
        Mesh t = Fang(radius[rank], length[rank], 2.0f, 9, 0.12f);
        Matrix4 m;
        m.RotateZ(180.0f - 10.0f * side);
        m.Translate(Vector3(side * (width(z) - 1.7f), lip(z), z));
        t.Transform(m);
        BendNormalsUp(t, 0.5f);
        t.name = Snapmaw::kUpperToothStem + std::to_string(i + 1);
        t.material = "zahn";
        upperTeeth.push_back(t);
    }
}

void CrocodileBuilder::BuildEyes()
{
    // The direction the pupils look in when the game turns the eyes by
    // nothing: ahead, a little up and to the crocodile's left (+x), which the
    // game's roll angle of 45 degrees answers to.
    const Vector3 gaze = Normalised(Vector3(0.22f, 0.12f, 0.97f));
    // The highlight sits above and to the right of the pupil's centre.
    const Vector3 glintDirection = Normalised(gaze + Vector3(-0.16f, 0.2f, 0.0f));
    for (int side = 0; side < 2; ++side) {
        const Vector3 pivot = Snapmaw::kEyePivots[side];
        const Vector3 lidPivot = Snapmaw::kEyelidPivots[side];
        const char *suffix = side == 0 ? "L" : "R";

        Mesh ball = Sphere(kEyeRadius, 14, 24);
        Matrix4 at;
        at.Translate(pivot);
        ball.Transform(at);
        ball.name = Snapmaw::kEyeParts[side];
        ball.material = "augenweiss";
        eye[side] = ball;
        eyeSpace[side] = Sphere(0.97f * kEyeRadius, 32, 64);
        eyeSpace[side].Transform(at);

        Mesh p = SphereCap(kEyeRadius + 0.06f, 27.0f, 6, 20);
        Matrix4 pm = AlignY(gaze);
        pm.Translate(pivot);
        p.Transform(pm);
        p.name = std::string("Pupille") + suffix;
        p.material = "pupille";
        pupil[side] = p;

        Mesh g = SphereCap(kEyeRadius + 0.12f, 7.5f, 3, 14);
        Matrix4 gm = AlignY(glintDirection);
        gm.Translate(pivot);
        g.Transform(gm);
        g.name = std::string("Glanz") + suffix;
        g.material = "augenweiss";
        glint[side] = g;

        // The eyelid: a shell round the lid's pivot covering the back and top
        // of the eye, its front edge a little ahead of the top. Turning it by
        // -80 degrees about x sweeps it down over the eye.
        const float tilt = Radians(92.0f);
        const Vector3 axis(0.0f, std::cos(tilt), -std::sin(tilt));
        const float halfAngle = Radians(105.0f);
        const float mid = 7.85f, half = 0.7f;
        // The brow: towards its front edge the top of the lid thickens
        // outwards into a ridge over the eye.
        auto shell = [lidPivot, axis, halfAngle, mid, half](const Vector3 &q) {
            const Vector3 d = q - lidPivot;
            const float r = d.Length();
            const float along = Dot(d, axis);
            const float across = std::sqrt(std::max(0.0f, r * r - along * along));
            const float angle = std::atan2(across, along);
            if (angle <= halfAngle) {
                // Rising from 55 degrees, full from 80, gone again at the edge.
                const float rise = Clamp((angle - Radians(55.0f)) / Radians(25.0f), 0.0f, 1.0f);
                const float fall = Clamp((halfAngle - angle) / Radians(18.0f), 0.0f, 1.0f);
                const float up = r > 1e-6f ? std::max(0.0f, d.y / r) : 0.0f;
                const float ridge = 1.2f * rise * rise * (3.0f - 2.0f * rise) * fall * fall * (3.0f - 2.0f * fall) * up;
                return std::max(r - (mid + half + ridge), (mid - half) - r);
            }
            const Vector2 end(mid * std::sin(halfAngle), mid * std::cos(halfAngle));
            return (Vector2(across, along) - end).Length() - half;
        };
        Mesh l = Sculpt(shell, lidPivot - Vector3(9, 9, 9), lidPivot + Vector3(9, 9, 9), 0.3f, 900);
        l.name = Snapmaw::kEyelidParts[side];
        l.material = "haut";
        lid[side] = l;
    }
}

void CrocodileBuilder::BuildBody()
{
    struct Bone {
        Vector3 a, b;
        float ra, rb;
    };
    // The tail curls round towards the crocodile's left, which keeps it on
    // the screen in the menu.
    const Vector3 tail[7] = {{0, 1, -50}, {6, 3, -63}, {15, 8, -72}, {25, 15, -76},
                          {34, 22, -74}, {41, 27, -68}, {44, 30, -61}};
    const float tailRadius[7] = {12.0f, 10.0f, 8.2f, 6.5f, 5.0f, 3.6f, 2.2f};

    std::vector<Bone> limbs;
    std::vector<Vector3> toes;
    std::vector<Vector3> feet;
    std::vector<Vector3> footRadii;
    for (int s = -1; s <= 1; s += 2) {
        const float x = s;
        // Front legs.
        limbs.push_back({{x * 14, -3, -17}, {x * 25, -9, -14}, 6.3f, 5.1f});
        limbs.push_back({{x * 25, -9, -14}, {x * 27.5f, -16, -9}, 5.1f, 4.3f});
        feet.push_back({x * 28.5f, kGround + 2.4f, -5});
        footRadii.push_back({5.6f, 2.4f, 7.0f});
        // Hind legs.
        limbs.push_back({{x * 15, -4, -44}, {x * 25, -8.5f, -48}, 7.4f, 5.8f});
        limbs.push_back({{x * 25, -8.5f, -48}, {x * 28, -16, -45}, 5.8f, 4.7f});
        feet.push_back({x * 29, kGround + 2.5f, -40});
        footRadii.push_back({6.2f, 2.5f, 8.0f});
    }
    for (size_t f = 0; f < feet.size(); ++f) {
        for (int t = -1; t <= 1; ++t) {
            const Vector3 &c = feet[f];
            const float spread = footRadii[f].x * 0.6f;
            toes.push_back({c.x + t * spread, kGround + 2.0f, c.z + footRadii[f].z * 0.85f - std::abs(t) * 1.2f});
        }
    }

    auto torso = [](const Vector3 &p) {
        const float chest = SdEllipsoid(p, Vector3(0, 0.5f, -33), Vector3(23, 15, 27));
        const float neck = SdEllipsoid(p, Vector3(0, 2.5f, -10), Vector3(19.5f, 14, 16));
        return SmoothUnion(chest, neck, 8.0f);
    };
    auto tailField = [tail, tailRadius](const Vector3 &p) {
        float d = 1e9f;
        for (int i = 0; i + 1 < 7; ++i) {
            d = SmoothUnion(d, SdRoundCone(p, tail[i], tail[i + 1], tailRadius[i], tailRadius[i + 1]), 2.0f);
        }
        return d;
    };
    auto body = [torso, tailField, limbs, feet, footRadii, toes](const Vector3 &p) {
        float d = SmoothUnion(torso(p), tailField(p), 7.0f);
        for (size_t l = 0; l < limbs.size(); l += 2) {
            float leg = SmoothUnion(SdRoundCone(p, limbs[l].a, limbs[l].b, limbs[l].ra, limbs[l].rb),
                                     SdRoundCone(p, limbs[l + 1].a, limbs[l + 1].b, limbs[l + 1].ra, limbs[l + 1].rb),
                                     1.5f);
            const size_t f = l / 2;
            float foot = SdEllipsoid(p, feet[f], footRadii[f]);
            for (int t = 0; t < 3; ++t) {
                foot = SmoothUnion(foot, SdSphere(p, toes[f * 3 + t], 2.1f), 1.2f);
            }
            leg = SmoothUnion(leg, foot, 2.5f);
            d = SmoothUnion(d, leg, 4.0f);
        }
        // Flatten the soles on the ground.
        d = SmoothIntersect(d, kGround - p.y, 0.8f);
        return d;
    };
    bodyField = body;

    // Darker scutes: two rows along the back, one along the top of the tail,
    // each a flattened ellipsoid lying along the body, half sunk into it.
    struct Scute {
        Vector3 centre, side, up, along, radii;
    };
    std::vector<Scute> scutes;
    auto placeOnSurface = [&](const Vector3 &from, const Vector3 &up, const Vector3 &along, const Vector3 &radii) {
        float reach = 0.0f;
        while (reach < 40.0f && body(from + up * reach) < 0.0f) {
            reach += 0.05f;
        }
        const Vector3 side = Normalised(Cross(up, along));
        scutes.push_back({from + up * (reach - radii.y * 0.35f), side, up, Normalised(Cross(side, up)), radii});
    };
    for (float z = -19.0f; z >= -47.0f; z -= 7.0f) {
        for (float x : {-5.5f, 5.5f}) {
            placeOnSurface(Vector3(x, 0.0f, z), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(1.7f, 1.7f, 2.7f));
        }
    }
    for (int segment = 0; segment + 1 < 7; ++segment) {
        for (float t : {0.2f, 0.7f}) {
            const Vector3 at = Lerp(tail[segment], tail[segment + 1], t);
            const Vector3 along = Normalised(tail[segment + 1] - tail[segment]);
            const Vector3 up = Normalised(Vector3(0, 1, 0) - along * along.y);
            const float r = Lerp(tailRadius[segment], tailRadius[segment + 1], t);
            const float size = 0.45f + 0.12f * r;
            placeOnSurface(at, up, along, Vector3(size, size, size * 1.6f));
        }
    }
    auto scuteField = [scutes](const Vector3 &p) {
        float d = 1e9f;
        for (const Scute &s : scutes) {
            const Vector3 q = p - s.centre;
            const Vector3 local(Dot(q, s.side), Dot(q, s.up), Dot(q, s.along));
            d = std::min(d, SdEllipsoid(local, Vector3(0, 0, 0), s.radii));
        }
        return d;
    };
    Mesh scuteMesh = Sculpt(scuteField, Vector3(-10, -5, -85), Vector3(50, 40, -12), 0.3f, 375, body, 1.2f);
    scuteMesh.name = "Schuppen";
    scuteMesh.material = "schuppe";
    rootMeshes.push_back(scuteMesh);

    Mesh skin = Sculpt(bodyField, Vector3(-40, kGround - 1.0f, -100), Vector3(56, 40, 2), 0.8f, 1050, Field(), 1.2f);
    skin.name = Snapmaw::kBodyPart;
    skin.material = "haut";
    rootMeshes.push_back(skin);

    // The cream belly: the torso's own shape moved down a little, so that it
    // shows below the flanks.
    auto belly = [torso, tailField](const Vector3 &p) {
        const Vector3 q = p + Vector3(0.0f, 1.6f, 0.0f);
        return SmoothUnion(torso(q), tailField(q), 7.0f) + 0.35f;
    };
    Mesh bellyMesh = Sculpt(belly, Vector3(-30, -20, -100), Vector3(56, 40, 2), 0.8f, 250, bodyField, 1.2f);
    bellyMesh.name = "Bauch";
    bellyMesh.material = "bauch";
    rootMeshes.push_back(bellyMesh);

    // Little claws at the toes.
    Mesh claws;
    for (const Vector3 &t : toes) {
        Mesh c = Tooth(1.0f, 2.6f, 1.0f, 5);
        Matrix4 m;
        m.RotateX(70.0f);
        m.Translate(t + Vector3(0.0f, -0.6f, 1.4f));
        c.Transform(m);
        claws.Append(c);
    }
    claws.name = "Krallen";
    claws.material = "zahn";
    rootMeshes.push_back(claws);

    // The back of the mouth, seen between the jaws when they open.
    auto throat = [](const Vector3 &p) { return SdEllipsoid(p, Vector3(0, 1.5f, -1), Vector3(15, 9, 14)); };
    const Field jaw = jawField;
    auto covered = [body, jaw](const Vector3 &p) { return std::min(body(p), jaw(p)); };
    Mesh throatMesh = Sculpt(throat, Vector3(-17, -9, -17), Vector3(17, 12, 15), 0.7f, 180, covered, 1.0f);
    throatMesh.name = "Rachen";
    throatMesh.material = "mund";
    rootMeshes.push_back(throatMesh);
}

ShadowPlates ShadowOutlines(const CrocodileBuilder &croc)
{
    const Field body = croc.bodyField, jaw = croc.jawField, head = croc.headField;
    // The outline seen from above: where any height inside the solids is.
    auto outline = [](const Field &f) {
        return [f](float x, float z) {
            float d = 1e9f;
            for (float y = kGround; y <= 40.0f; y += 0.75f) {
                d = std::min(d, f(Vector3(x, y, z)));
            }
            return d;
        };
    };
    auto below = outline([body, jaw](const Vector3 &p) { return std::min(body(p), jaw(p)); });
    Mesh ground = FlatOutline(below, -40, 60, -100, 100, 1.2f, kGround - 0.1f);
    ground.name = Snapmaw::kShadowPart;
    ground.material = "schatten";
    Mesh headPlate = FlatOutline(outline(head), -26, 26, -25, 100, 1.2f, kGround - 0.1f);
    headPlate.name = Snapmaw::kHeadPart;
    headPlate.material = "schatten";
    return {ground, headPlate};
}

} // namespace ModelGen
