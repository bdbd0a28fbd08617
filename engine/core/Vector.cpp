/*
 * Computes lengths, directions and 4 x 4 transforms for the engine's float vectors. Translate,
 * Scale and the rotations each fill in an identity matrix and hand it to Multiply, which appends
 * it to what the matrix already does. Order therefore matters: Scale by 2 and then Translate by 1
 * takes x = 3 to 7, the reverse order to 8.
 */
#include "engine/core/Vector.h"

#include <cmath>

namespace Tolva {

float Vector2::Angle() const
{
    // The result lies in -pi/2..3pi/2, not in the -pi..pi of atan2(y, x): (-1, 0) gives pi and (0,
    // -1) gives -pi/2. A zero vector gives pi/2.
    return kHalfPi - std::atan2(x, y);
}

float Vector2::Length() const
{
    return std::sqrt(x * x + y * y);
}

Vector2 Normalised(const Vector2 &v)
{
    const float length = v.Length();
    return length > 1e-9f ? Vector2(v.x / length, v.y / length) : Vector2(0.0f, 0.0f);
}

float Vector3::Length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

Vector3 Normalised(const Vector3 &v)
{
    const float length = v.Length();
    return length > 1e-12f ? v / length : Vector3(0.0f, 1.0f, 0.0f);
}

void Matrix4::Identity()
{
    *this = Matrix4();
}

void Matrix4::Set(float e0, float e1, float e2, float e3, float e4, float e5, float e6, float e7,
                  float e8, float e9, float e10, float e11, float e12, float e13, float e14,
                  float e15)
{
    const float values[16] = {e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13, e14, e15};
    for (int i = 0; i < 16; ++i) {
        m[i] = values[i];
    }
}

void Matrix4::Multiply(const Matrix4 &q)
{
    // The product is built aside because each row of m is read for four columns, and q may be this
    // very matrix.
    float result[16];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            result[4 * r + c] = m[4 * r + 0] * q.m[0 + c] + m[4 * r + 1] * q.m[4 + c] +
                                m[4 * r + 2] * q.m[8 + c] + m[4 * r + 3] * q.m[12 + c];
        }
    }
    for (int i = 0; i < 16; ++i) {
        m[i] = result[i];
    }
}

void Matrix4::Translate(const Vector3 &v)
{
    Matrix4 t;
    t.m[12] = v.x;
    t.m[13] = v.y;
    t.m[14] = v.z;
    Multiply(t);
}

void Matrix4::Scale(const Vector3 &v)
{
    Matrix4 s;
    s.m[0] = v.x;
    s.m[5] = v.y;
    s.m[10] = v.z;
    Multiply(s);
}

void Matrix4::RotateX(float degrees)
{
    const float c = std::cos(degrees * kDegToRad);
    const float s = std::sin(degrees * kDegToRad);
    Matrix4 r;
    r.m[5] = c;
    // With row vectors these signs take +y to -z at 90 degrees.
    r.m[6] = -s;
    r.m[9] = s;
    r.m[10] = c;
    Multiply(r);
}

void Matrix4::RotateY(float degrees)
{
    const float c = std::cos(degrees * kDegToRad);
    const float s = std::sin(degrees * kDegToRad);
    Matrix4 r;
    r.m[0] = c;
    // At 90 degrees +x goes to -z.
    r.m[2] = -s;
    r.m[8] = s;
    r.m[10] = c;
    Multiply(r);
}

void Matrix4::RotateZ(float degrees)
{
    const float c = std::cos(degrees * kDegToRad);
    const float s = std::sin(degrees * kDegToRad);
    Matrix4 r;
    r.m[0] = c;
    // At 90 degrees +x goes to -y, so a positive angle turns from +y towards +x.
    r.m[1] = -s;
    r.m[4] = s;
    r.m[5] = c;
    Multiply(r);
}

Vector3 Matrix4::TransformPoint(const Vector3 &v) const
{
    // Elements 3, 7, 11 and 15 are not read and nothing is divided by w, so a projection would not
    // come out right here.
    return Vector3(v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12],
                   v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13],
                   v.x * m[2] + v.y * m[6] + v.z * m[10] + m[14]);
}

Vector2 Matrix4::Transform2D(const Vector2 &p) const
{
    // The point is taken at z = 0 and the resulting z is dropped.
    return Vector2(m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]);
}

Vector3 Matrix4::TransformDirection(const Vector3 &v) const
{
    return Vector3(v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
                   v.x * m[2] + v.y * m[6] + v.z * m[10]);
}

} // namespace Tolva
