// Small vector and matrix helpers for the model generator. Transforms follow
// the engine's convention: points are row vectors multiplied from the left,
// and each operation appends its effect (the result first does what the
// matrix did before, then the new step).
#pragma once

#include <algorithm>
#include <cmath>

namespace ModelGen {

constexpr double kPi = 3.14159265358979323846;

inline double Radians(double degrees)
{
    return degrees * kPi / 180.0;
}

struct Vec2 {
    double x = 0.0;
    double y = 0.0;
    Vec2() = default;
    Vec2(double x_, double y_) : x(x_), y(y_) {}
    Vec2 operator+(const Vec2 &o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2 &o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(double s) const { return {x * s, y * s}; }
    double Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    Vec3() = default;
    Vec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    Vec3 operator+(const Vec3 &o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3 &o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(double s) const { return {x / s, y / s, z / s}; }
    Vec3 &operator+=(const Vec3 &o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    double Length() const { return std::sqrt(x * x + y * y + z * z); }
};

inline double Dot(const Vec3 &a, const Vec3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vec3 Cross(const Vec3 &a, const Vec3 &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline Vec3 Normalised(const Vec3 &v)
{
    const double length = v.Length();
    return length > 1e-12 ? v / length : Vec3(0.0, 1.0, 0.0);
}

inline Vec3 Lerp(const Vec3 &a, const Vec3 &b, double t)
{
    return a + (b - a) * t;
}

inline double Lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

inline double Clamp(double v, double lo, double hi)
{
    return std::min(std::max(v, lo), hi);
}

// A 4 x 4 transform acting on row vectors; element (r, c) at index 4r + c.
struct Mat4 {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    Mat4 &Multiply(const Mat4 &q)
    {
        double r[16];
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col) {
                double sum = 0.0;
                for (int k = 0; k < 4; ++k) {
                    sum += m[4 * row + k] * q.m[4 * k + col];
                }
                r[4 * row + col] = sum;
            }
        }
        std::copy(r, r + 16, m);
        return *this;
    }
    Mat4 &Translate(const Vec3 &v)
    {
        Mat4 t;
        t.m[12] = v.x;
        t.m[13] = v.y;
        t.m[14] = v.z;
        return Multiply(t);
    }
    // (x, y, z) becomes (x, y c + z s, -y s + z c).
    Mat4 &RotateX(double degrees)
    {
        const double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
        Mat4 r;
        r.m[5] = c;
        r.m[6] = -s;
        r.m[9] = s;
        r.m[10] = c;
        return Multiply(r);
    }
    // (x, y, z) becomes (x c + z s, y, -x s + z c).
    Mat4 &RotateY(double degrees)
    {
        const double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
        Mat4 r;
        r.m[0] = c;
        r.m[2] = -s;
        r.m[8] = s;
        r.m[10] = c;
        return Multiply(r);
    }
    // (x, y, z) becomes (x c + y s, -x s + y c, z).
    Mat4 &RotateZ(double degrees)
    {
        const double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
        Mat4 r;
        r.m[0] = c;
        r.m[1] = -s;
        r.m[4] = s;
        r.m[5] = c;
        return Multiply(r);
    }
    Vec3 Point(const Vec3 &v) const
    {
        return {v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12], v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13],
                v.x * m[2] + v.y * m[6] + v.z * m[10] + m[14]};
    }
    Vec3 Direction(const Vec3 &v) const
    {
        return {v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
                v.x * m[2] + v.y * m[6] + v.z * m[10]};
    }
};

} // namespace ModelGen
