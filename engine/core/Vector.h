// Small geometry values: 2D and 3D float vectors and a 4 x 4 transform laid out
// as glMultMatrixf takes it. Angles are in degrees unless a name says radians.
#pragma once

namespace Tolva {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kInvSqrt2 = 0.70710678f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    Vector2() = default;
    Vector2(float x_, float y_) : x(x_), y(y_) {}

    void Set(float x_, float y_)
    {
        x = x_;
        y = y_;
    }
    void Add(const Vector2 &other)
    {
        x += other.x;
        y += other.y;
    }
    static Vector2 Sub(const Vector2 &a, const Vector2 &b) { return Vector2(a.x - b.x, a.y - b.y); }

    Vector2 operator+(const Vector2 &o) const { return Vector2(x + o.x, y + o.y); }
    Vector2 operator-(const Vector2 &o) const { return Vector2(x - o.x, y - o.y); }
    Vector2 operator-() const { return Vector2(-x, -y); }
    Vector2 operator*(float s) const { return Vector2(x * s, y * s); }
    Vector2 operator/(float s) const { return Vector2(x / s, y / s); }
    Vector2 &operator+=(const Vector2 &o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2 &operator-=(const Vector2 &o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    float LengthSquared() const { return x * x + y * y; }
    float Length() const;
    // Direction in radians: pi/2 - atan2(x, y), so (1, 0) is 0 and (0, 1) is pi/2.
    float Angle() const;
    float AngleDegrees() const { return Angle() * kRadToDeg; }
};

inline float Dot(const Vector2 &a, const Vector2 &b)
{
    return a.x * b.x + a.y * b.y;
}

// The unit vector along v; a vector too short to have a direction gives (0, 0).
Vector2 Normalised(const Vector2 &v);

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    void Set(float x_, float y_, float z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }

    Vector3 operator+(const Vector3 &o) const { return Vector3(x + o.x, y + o.y, z + o.z); }
    Vector3 operator-(const Vector3 &o) const { return Vector3(x - o.x, y - o.y, z - o.z); }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    Vector3 operator*(float s) const { return Vector3(x * s, y * s, z * s); }
    Vector3 operator/(float s) const { return Vector3(x / s, y / s, z / s); }
    Vector3 &operator+=(const Vector3 &o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3 &operator-=(const Vector3 &o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    float Length() const;
};

inline float Dot(const Vector3 &a, const Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vector3 Cross(const Vector3 &a, const Vector3 &b)
{
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The unit vector along v; a vector too short to have a direction gives +y.
Vector3 Normalised(const Vector3 &v);

// Acts on row vectors: a point is multiplied from the left, so the translation
// sits in elements 12, 13 and 14, and each operation appends its effect.
struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    void Identity();
    void Set(float e0, float e1, float e2, float e3, float e4, float e5, float e6, float e7,
             float e8, float e9, float e10, float e11, float e12, float e13, float e14, float e15);
    void Copy(const Matrix4 &from) { *this = from; }
    float Get(int r, int c) const { return m[4 * r + c]; }
    const float *Data() const { return m; }

    // M := M x Q: first what M did, then Q.
    void Multiply(const Matrix4 &q);
    void Translate(const Vector3 &v);
    void Scale(const Vector3 &v);
    void RotateX(float degrees);
    void RotateY(float degrees);
    void RotateZ(float degrees);

    Vector3 TransformPoint(const Vector3 &v) const;
    // The direction v turned (and scaled) as points are, without the translation.
    Vector3 TransformDirection(const Vector3 &v) const;
    Vector2 Transform2D(const Vector2 &p) const;
};

} // namespace Tolva
