// Triangle meshes for the generator: welded vertices with normals, made from
// implicit solids (surface nets), surfaces of revolution or flat outlines.
#pragma once

#include "Math.h"
#include "Sdf.h"

#include <array>
#include <string>
#include <vector>

namespace ModelGen {

struct Mesh {
    std::string name;
    std::string material;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    // Counter-clockwise seen from outside.
    std::vector<std::array<int, 3>> triangles;

    int AddVertex(const Vector3 &p, const Vector3 &n)
    {
        positions.push_back(p);
        normals.push_back(n);
        return static_cast<int>(positions.size()) - 1;
    }
    void AddTriangle(int a, int b, int c) { triangles.push_back({a, b, c}); }
    // Appends another mesh's vertices and triangles.
    void Append(const Mesh &other);
    // Moves every vertex through the transform (normals through its rotation part).
    void Transform(const Matrix4 &m);
};

// The surface of the solid f < 0 inside the box [lo, hi], sampled on a grid of
// the given cell size. Vertices sit on the surface, normals follow the
// gradient, triangles face outwards.
Mesh Polygonise(const Field &f, const Vector3 &lo, const Vector3 &hi, float cell);

// A surface of revolution about the +y axis: profile points (radius, height)
// from the bottom to the top; radius 0 at either end closes it with a pole.
Mesh Lathe(const std::vector<Vector2> &profile, int segments);

// A flat shape on the plane y = height, facing up: the region where g(x, z) < 0
// inside the rectangle [x0, x1] x [z0, z1], sampled on the given cell.
Mesh FlatOutline(const std::function<float(float, float)> &g, float x0, float x1, float z0, float z1,
                 float cell, float height);

} // namespace ModelGen

