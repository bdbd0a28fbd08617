/*
 * Pins down the matrix conventions and the Vector2 arithmetic by sending simple points through
 * short chains of operations. Points act as row vectors, so a further call on a matrix takes
 * effect after the earlier ones, and a positive Z turn takes +X to -Y. A change of multiplication
 * order, sign or storage layout would show up here.
 */
#include "engine/core/Vector.h"

#include <gtest/gtest.h>

using namespace Tolva;

namespace {
void ExpectPoint(const Vector3 &p, float x, float y, float z)
{
    EXPECT_NEAR(p.x, x, 1e-5f);
    EXPECT_NEAR(p.y, y, 1e-5f);
    EXPECT_NEAR(p.z, z, 1e-5f);
}
} // namespace

TEST(Matrix4, TranslationSitsInTheLastRow)
{
    Matrix4 m;
    m.Identity();
    m.Translate(Vector3(1, 2, 3));
    EXPECT_EQ(m.m[12], 1.0f);
    EXPECT_EQ(m.m[13], 2.0f);
    EXPECT_EQ(m.m[14], 3.0f);
    // Get takes the row first: (3, 0) is element 3 * 4 + 0 = 12.
    EXPECT_EQ(m.Get(3, 0), 1.0f);
    ExpectPoint(m.TransformPoint(Vector3(0, 0, 0)), 1, 2, 3);
}

TEST(Matrix4, OperationsApplyInCallOrder)
{
    // Identity is not called in this test, so the expected points also need a new Matrix4 to start
    // as the identity.
    Matrix4 rz;
    rz.RotateZ(90);
    ExpectPoint(rz.TransformPoint(Vector3(1, 0, 0)), 0, -1, 0);

    Matrix4 translateThenRotate;
    translateThenRotate.Translate(Vector3(1, 0, 0));
    translateThenRotate.RotateZ(90);
    // The origin moves to (1, 0, 0), and the turn then carries it to (0, -1, 0).
    ExpectPoint(translateThenRotate.TransformPoint(Vector3(0, 0, 0)), 0, -1, 0);

    Matrix4 rotateThenTranslate;
    rotateThenTranslate.RotateZ(90);
    rotateThenTranslate.Translate(Vector3(1, 0, 0));
    ExpectPoint(rotateThenTranslate.TransformPoint(Vector3(0, 0, 0)), 1, 0, 0);

    Matrix4 rx;
    rx.RotateX(90);
    ExpectPoint(rx.TransformPoint(Vector3(0, 1, 0)), 0, 0, -1);
    Matrix4 ry;
    ry.RotateY(90);
    ExpectPoint(ry.TransformPoint(Vector3(1, 0, 0)), 0, 0, -1);

    // A turn about a pivot: move the pivot to the origin, turn, move back.
    Matrix4 pivot;
    pivot.Translate(Vector3(-1, -1, 0));
    pivot.RotateZ(180);
    pivot.Translate(Vector3(1, 1, 0));
    // (2, 1) goes to (1, 0), then (-1, 0), then (0, 1).
    ExpectPoint(pivot.TransformPoint(Vector3(2, 1, 0)), 0, 1, 0);

    Matrix4 scaled;
    scaled.Scale(Vector3(2, 3, 4));
    scaled.Translate(Vector3(1, 1, 1));
    // Scaling first gives (2, 3, 4); the offset itself is not scaled.
    ExpectPoint(scaled.TransformPoint(Vector3(1, 1, 1)), 3, 4, 5);
    const Vector2 flat = scaled.Transform2D(Vector2(1, 1));
    EXPECT_FLOAT_EQ(flat.x, 3);
    EXPECT_FLOAT_EQ(flat.y, 4);
}

TEST(Vector2, AngleAndLength)
{
    EXPECT_NEAR(Vector2(1, 0).AngleDegrees(), 0.0f, 1e-4f);
    EXPECT_NEAR(Vector2(0, 1).AngleDegrees(), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2(-1, 0).AngleDegrees(), 180.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Vector2(3, 4).LengthSquared(), 25.0f);
    Vector2 a(1, 2);
    a.Add(Vector2(3, 4));
    const Vector2 d = Vector2::Sub(a, Vector2(1, 1));
    EXPECT_FLOAT_EQ(d.x, 3.0f);
    EXPECT_FLOAT_EQ(d.y, 5.0f);
    const Vector2 e = (Vector2(1, 2) - Vector2(4, 6)) * 2.0f + Vector2(1, 1) / 2.0f;
    // The sum is (-6, -8) + (0.5, 0.5).
    EXPECT_FLOAT_EQ(e.x, -5.5f);
    EXPECT_FLOAT_EQ(e.y, -7.5f);
    EXPECT_FLOAT_EQ(Vector2(3, 4).Length(), 5.0f);
    EXPECT_FLOAT_EQ(Dot(Vector2(1, 2), Vector2(3, -4)), -5.0f);
    const Vector2 unit = Normalised(Vector2(0, -3));
    EXPECT_FLOAT_EQ(unit.x, 0.0f);
    EXPECT_FLOAT_EQ(unit.y, -1.0f);
    // Too short to have a direction.
    EXPECT_FLOAT_EQ(Normalised(Vector2(0, 0)).LengthSquared(), 0.0f);
}
