// The model generator's visibility bake on small scenes in eye coordinates:
// what lies behind another surface goes, what peeks out, ties with it, is
// uncovered in another pose or reaches the near plane stays; the triangles
// kept bring along only the vertices they use, and a mesh split in two parts
// its triangles so; occluders hide without being judged, and moving parts
// are judged but hide nothing; with screen and depth margins, what lies a
// little behind an edge or a surface is kept, and a sliver between samples is
// judged.
#include "tools/modelgen/Visibility.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace ModelGen;

namespace {

// A square facing the eye (counter-clockwise as seen), centred on (x, y) at
// the given distance, as two triangles.
Mesh Square(const std::string &name, float x, float y, float side, float distance)
{
    Mesh m;
    m.name = name;
    const float h = side * 0.5f;
    const Vector3 n(0, 0, 1);
    m.AddVertex(Vector3(x - h, y - h, -distance), n);
    m.AddVertex(Vector3(x + h, y - h, -distance), n);
    m.AddVertex(Vector3(x + h, y + h, -distance), n);
    m.AddVertex(Vector3(x - h, y + h, -distance), n);
    m.AddTriangle(0, 1, 2);
    m.AddTriangle(0, 2, 3);
    return m;
}

Mesh Flipped(Mesh m)
{
    for (auto &t : m.triangles) {
        std::swap(t[1], t[2]);
    }
    return m;
}

bool AllSeen(const std::vector<bool> &seen)
{
    for (bool s : seen) {
        if (!s) {
            return false;
        }
    }
    return true;
}

bool NoneSeen(const std::vector<bool> &seen)
{
    for (bool s : seen) {
        if (s) {
            return false;
        }
    }
    return true;
}

// The reference screen at a tenth of its size: enough for these squares.
constexpr int kWidth = 64;
constexpr int kHeight = 96;

} // namespace

TEST(VisibilityBake, KeepsWhatShowsInOnePose)
{
    struct Case {
        const char *what;
        Mesh mesh;
        bool seen;
    };
    // At distance 10 the screen reaches about 3.8 units either side of its centre.
    const std::vector<Case> cases = {
        {"the cover in front", Square("cover", 0, 0, 2, 10), true},
        {"a square wholly behind it", Square("hidden", 0, 0, 1, 20), false},
        {"a square that peeks out beside it", Square("peeking", 1.2f, 0, 2, 20), true},
        {"a square a hair behind it", Square("tie", 0, 0, 1, 10.01f), true},
        {"a square turned away", Flipped(Square("away", -1.5f, 1.5f, 0.5f, 10)), false},
        {"a square off the screen", Square("off", 40, 0, 2, 10), false},
        {"a square reaching the near plane", Square("near", 30, 0, 2, 0.5f), true},
    };
    VisibilityBake bake(kWidth, kHeight);
    for (const Case &c : cases) {
        bake.Add(&c.mesh, 0);
    }
    bake.Look({{Matrix4()}});
    const std::vector<std::vector<bool>> seen = bake.Seen();
    ASSERT_EQ(seen.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_TRUE(cases[i].seen ? AllSeen(seen[i]) : NoneSeen(seen[i]));
    }
}

TEST(VisibilityBake, KeepsWhatAnyPoseUncoversAndItsNeighbours)
{
    // A strip of three squares at distance 20 (x from -1.5 to 1.5, each one
    // unit wide) stays put (node 0); a cover at distance 10 moves (node 1).
    // Seen from the eye, the cover hides twice its own width of the strip.
    Mesh strip;
    const Vector3 n(0, 0, 1);
    for (int i = 0; i <= 3; ++i) {
        const float x = -1.5f + static_cast<float>(i);
        strip.AddVertex(Vector3(x, -0.5f, -20), n);
        strip.AddVertex(Vector3(x, 0.5f, -20), n);
    }
    for (int i = 0; i < 3; ++i) {
        const int a = 2 * i;
        strip.AddTriangle(a, a + 2, a + 3);
        strip.AddTriangle(a, a + 3, a + 1);
    }
    const Mesh cover = Square("cover", 0, 0, 1.1f, 10);
    VisibilityBake bake(kWidth, kHeight);
    bake.Add(&strip, 0);
    bake.Add(&cover, 1);

    // The cover at x 0.25 hides the strip from -0.6 to 1.6: the middle and
    // right squares.
    Matrix4 coverRight;
    coverRight.Translate(Vector3(0.25f, 0, 0));
    bake.Look({{Matrix4(), coverRight}});
    std::vector<std::vector<bool>> seen = bake.Seen();
    const std::vector<bool> &s = seen[0];
    ASSERT_EQ(s.size(), 6u);
    EXPECT_TRUE(s[0] && s[1]) << "the left square shows";
    EXPECT_TRUE(s[2] && s[3]) << "the middle square shares the left one's vertices";
    EXPECT_FALSE(s[4] || s[5]) << "the right square is behind the cover";
    EXPECT_TRUE(AllSeen(seen[1]));
    // Without the margin, only what shows.
    const std::vector<bool> bare = bake.Seen(VisibilityBake::Margin_None)[0];
    EXPECT_EQ(bare, (std::vector<bool>{true, true, false, false, false, false}));

    // Moved to x -0.75, the cover uncovers the right square.
    Matrix4 coverLeft;
    coverLeft.Translate(Vector3(-0.75f, 0, 0));
    bake.Look({{Matrix4(), coverLeft}});
    EXPECT_TRUE(AllSeen(bake.Seen()[0]));
}

TEST(VisibilityBake, KeepTrianglesKeepsOnlyTheVerticesUsed)
{
    Mesh m = Square("pair", 0, 0, 1, 10);
    m.AddVertex(Vector3(5, 5, -10), Vector3(0, 0, 1)); // used by no triangle
    KeepTriangles(m, {false, true});
    ASSERT_EQ(m.triangles.size(), 1u);
    ASSERT_EQ(m.positions.size(), 3u);
    ASSERT_EQ(m.normals.size(), 3u);
    // Triangle (0, 2, 3) of the square, its corners renumbered in order of use.
    EXPECT_EQ(m.triangles[0][0], 0);
    EXPECT_EQ(m.triangles[0][1], 1);
    EXPECT_EQ(m.triangles[0][2], 2);
    EXPECT_FLOAT_EQ(m.positions[1].x, 0.5f);
    EXPECT_FLOAT_EQ(m.positions[1].y, 0.5f);
    EXPECT_FLOAT_EQ(m.positions[2].x, -0.5f);
    EXPECT_EQ(m.name, "pair");
}

TEST(VisibilityBake, SplitOffTrianglesPartsTheMeshByTheMarks)
{
    Mesh m = Square("pair", 0, 0, 1, 10);
    m.material = "skin";
    const Mesh off = SplitOffTriangles(m, {true, false}, "pairHidden");
    // Each half keeps its own triangle with the three corners it uses; the
    // split-off half is named as asked and keeps the material.
    ASSERT_EQ(m.triangles.size(), 1u);
    ASSERT_EQ(off.triangles.size(), 1u);
    EXPECT_EQ(m.positions.size(), 3u);
    EXPECT_EQ(off.positions.size(), 3u);
    EXPECT_EQ(m.name, "pair");
    EXPECT_EQ(off.name, "pairHidden");
    EXPECT_EQ(off.material, "skin");
    EXPECT_FLOAT_EQ(m.positions[m.triangles[0][1]].y, -0.5f);  // (0, 1, 2)
    EXPECT_FLOAT_EQ(off.positions[off.triangles[0][2]].x, -0.5f); // (0, 2, 3)
}

TEST(VisibilityBake, AnOccluderHidesUnjudgedAndAMovingPartIsJudgedButHidesNothing)
{
    // Three squares one behind the other, the middle one added as a moving
    // part: the front one, an occluder, hides it; it is judged, but the back
    // square it would hide where the occluder does not reach stays.
    const Mesh front = Square("front", -0.5f, 0, 1, 10);
    const Mesh moving = Square("moving", 0, 0, 2, 15);
    const Mesh back = Square("back", 0.5f, 0, 1, 20);
    VisibilityBake bake(kWidth, kHeight);
    bake.AddOccluder(&front, 0);
    bake.AddMoving(&moving, 0);
    bake.Add(&back, 0);
    bake.Look({{Matrix4()}});
    const std::vector<std::vector<bool>> seen = bake.Seen(VisibilityBake::Margin_None);
    ASSERT_EQ(seen.size(), 2u) << "the occluder is not answered for";
    EXPECT_TRUE(AllSeen(seen[0])) << "the moving square shows beside the occluder";
    EXPECT_TRUE(AllSeen(seen[1])) << "the moving square hides nothing";

    // Wholly behind the occluder, the moving square is not seen.
    const Mesh small = Square("small", -0.5f, 0, 0.5f, 15);
    VisibilityBake behind(kWidth, kHeight);
    behind.AddOccluder(&front, 0);
    behind.AddMoving(&small, 0);
    behind.Look({{Matrix4()}});
    EXPECT_TRUE(NoneSeen(behind.Seen()[0]));
}

TEST(VisibilityBake, MarginsKeepWhatAnotherPictureCouldShow)
{
    // At distance 20 a sample of this screen is about 0.24 units wide; the
    // cover at 10 hides x from -2 to 2 there.
    // (Off the centre by a hair, so that no sample lies exactly on the
    // cover's diagonal, where rounding may leave it between both triangles.)
    const Mesh cover = Square("cover", 0.004f, 0.003f, 2, 10);
    const Mesh justBehind = Square("just behind", 0, 0, 3.8f, 20); // 0.1 inside each edge
    const Mesh deepBehind = Square("deep behind", 0, 0, 2, 20);    // a whole unit inside
    // Half a thousandth of 1 / distance behind the cover, well inside its edges.
    const Mesh hairBehind = Square("a hair behind", 0, 0, 0.2f, 1.0f / (0.1f - 0.0005f));
    // A sliver across the screen's middle, between two rows of samples.
    Mesh sliver;
    sliver.AddVertex(Vector3(-2.5f, -0.02f, -10), Vector3(0, 0, 1));
    sliver.AddVertex(Vector3(-2.2f, -0.02f, -10), Vector3(0, 0, 1));
    sliver.AddVertex(Vector3(-2.35f, 0.02f, -10), Vector3(0, 0, 1));
    sliver.AddTriangle(0, 1, 2);
    struct Case {
        int screenMargin;
        float depthMargin;
        bool justBehindSeen, deepBehindSeen, hairBehindSeen, sliverSeen;
    };
    const Case cases[] = {
        {0, 0.0f, false, false, false, false},
        // A sample's reach, and the sliver looked at a sample beyond its edges.
        {1, 0.0f, true, false, false, true},
        // Farther than the unit inside the edges.
        {4, 0.0f, true, true, false, true},
        {0, 0.001f, false, false, true, false},
        {0, 0.0002f, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "screen margin " << c.screenMargin << ", depth margin " << c.depthMargin);
        VisibilityBake bake(kWidth, kHeight);
        bake.SetScreenMargin(c.screenMargin);
        bake.SetDepthMargin(c.depthMargin);
        bake.Add(&cover, 0);
        bake.Add(&justBehind, 0);
        bake.Add(&deepBehind, 0);
        bake.Add(&hairBehind, 0);
        bake.Add(&sliver, 0);
        bake.Look({{Matrix4()}});
        const std::vector<std::vector<bool>> seen = bake.Seen(VisibilityBake::Margin_None);
        EXPECT_TRUE(AllSeen(seen[0]));
        EXPECT_EQ(AllSeen(seen[1]), c.justBehindSeen);
        EXPECT_TRUE(c.justBehindSeen || NoneSeen(seen[1]));
        EXPECT_EQ(AllSeen(seen[2]), c.deepBehindSeen);
        EXPECT_TRUE(c.deepBehindSeen || NoneSeen(seen[2]));
        EXPECT_EQ(AllSeen(seen[3]), c.hairBehindSeen);
        EXPECT_TRUE(c.hairBehindSeen || NoneSeen(seen[3]));
        EXPECT_EQ(seen[4][0], c.sliverSeen);
    }
}
