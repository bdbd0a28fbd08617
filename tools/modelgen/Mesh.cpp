/*
 * Builds triangle meshes in three ways: from a solid's field sampled on a grid, from a profile
 * turned about the y axis, and from a flat region where a function is negative. Each way starts
 * from an empty mesh and keeps vertex indices in a lookup, by cell, ring or edge key, so that
 * neighbouring triangles share vertices. In both sampled ways a value of exactly zero counts as
 * outside. Finished meshes can then be moved and joined.
 */
#include "Mesh.h"

#include <cstdint>
#include <unordered_map>

namespace ModelGen {

// Shifts the other mesh's indices past the vertices already here: with 10 present, {0, 1, 2}
// becomes {10, 11, 12}. This mesh keeps its own name and material.
void Mesh::Append(const Mesh &other)
{
    const int base = static_cast<int>(positions.size());
    positions.insert(positions.end(), other.positions.begin(), other.positions.end());
    normals.insert(normals.end(), other.normals.begin(), other.normals.end());
    for (const auto &t : other.triangles) {
        triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
    }
}

// Triangles keep their index order, so a mirroring matrix would turn them inside out. Normals go
// through the same matrix as directions, which holds for rotation and uniform scale but not for
// uneven scale.
void Mesh::Transform(const Matrix4 &m)
{
    for (auto &p : positions) {
        p = m.TransformPoint(p);
    }
    for (auto &n : normals) {
        n = Normalised(m.TransformDirection(n));
    }
}

namespace {

// Central differences: f is read h before and h after p on each axis, hence the division by 2h.
// One call evaluates f six times.
Vector3 Gradient(const Field &f, const Vector3 &p, float h)
{
    const float dx = f(p + Vector3(h, 0, 0)) - f(p - Vector3(h, 0, 0));
    const float dy = f(p + Vector3(0, h, 0)) - f(p - Vector3(0, h, 0));
    const float dz = f(p + Vector3(0, 0, h)) - f(p - Vector3(0, 0, h));
    return Vector3(dx, dy, dz) / (2.0f * h);
}

} // namespace

// Samples f at every grid point, places one vertex in each cell of mixed signs, then joins those
// vertices across the grid edges that change sign. The box needs room around the solid: a surface
// that runs into its border stays open there.
Mesh Polygonise(const Field &f, const Vector3 &lo, const Vector3 &hi, float cell)
{
    // Grid points, one more than the cells. The last may pass hi: an extent of 1.0 with cell 0.3
    // gives ceil(3.33) + 1 = 5 points, ending at 1.2.
    const int nx = static_cast<int>(std::ceil((hi.x - lo.x) / cell)) + 1;
    const int ny = static_cast<int>(std::ceil((hi.y - lo.y) / cell)) + 1;
    const int nz = static_cast<int>(std::ceil((hi.z - lo.z) / cell)) + 1;
    auto at = [&](int i, int j, int k) { return (static_cast<size_t>(k) * ny + j) * nx + i; };
    auto point = [&](int i, int j, int k) { return Vector3(lo.x + i * cell, lo.y + j * cell, lo.z + k * cell); };

    std::vector<float> values(static_cast<size_t>(nx) * ny * nz);
    for (int k = 0; k < nz; ++k) {
        for (int j = 0; j < ny; ++j) {
            for (int i = 0; i < nx; ++i) {
                values[at(i, j, k)] = static_cast<float>(f(point(i, j, k)));
            }
        }
    }

    // One vertex per cell that the surface crosses, at the mean of its edge
    // crossings, then pulled onto the surface.
    Mesh mesh;
    std::vector<int> cellVertex(static_cast<size_t>(nx) * ny * nz, -1);
    static const int kCorners[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                       {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    static const int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                      {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (int k = 0; k + 1 < nz; ++k) {
        for (int j = 0; j + 1 < ny; ++j) {
            for (int i = 0; i + 1 < nx; ++i) {
                float v[8];
                int inside = 0;
                for (int c = 0; c < 8; ++c) {
                    v[c] = values[at(i + kCorners[c][0], j + kCorners[c][1], k + kCorners[c][2])];
                    inside += v[c] < 0.0f ? 1 : 0;
                }
                // With all corners on one side the cell is skipped, so a detail thinner than a
                // cell can slip between grid points. Past this test at least one edge changes
                // sign, so `crossings` can't be zero in the division below.
                if (inside == 0 || inside == 8) {
                    continue;
                }
                Vector3 sum;
                int crossings = 0;
                for (const auto &e : kEdges) {
                    const float a = v[e[0]], b = v[e[1]];
                    if ((a < 0.0f) == (b < 0.0f)) {
                        continue;
                    }
                    // Where the straight line from a to b passes zero: a = -1 and b = 3 give -1 /
                    // -4 = 0.25. The signs differ, so the divisor isn't zero.
                    const float t = a / (a - b);
                    const Vector3 pa(kCorners[e[0]][0], kCorners[e[0]][1], kCorners[e[0]][2]);
                    const Vector3 pb(kCorners[e[1]][0], kCorners[e[1]][1], kCorners[e[1]][2]);
                    sum += Lerp(pa, pb, t);
                    ++crossings;
                }
                const Vector3 cellLo = point(i, j, k);
                Vector3 p = cellLo + (sum / crossings) * cell;
                // Newton steps along the gradient, kept near the cell.
                for (int step = 0; step < 4; ++step) {
                    // Each step moves p by f / |g| against the gradient: f = 0.2 with g = (2, 0,
                    // 0) shifts x by -0.1.
                    const Vector3 g = Gradient(f, p, cell * 0.05f);
                    const float g2 = Dot(g, g);
                    if (g2 < 1e-12f) {
                        break;
                    }
                    const Vector3 next = p - g * (f(p) / g2);
                    const Vector3 margin(cell * 0.5f, cell * 0.5f, cell * 0.5f);
                    const Vector3 clampLo = cellLo - margin, clampHi = cellLo + Vector3(cell, cell, cell) + margin;
                    // Held to half a cell around its own cell, so that a poor gradient can't carry
                    // the vertex far from the neighbours it is joined to.
                    p = Vector3(Clamp(next.x, clampLo.x, clampHi.x), Clamp(next.y, clampLo.y, clampHi.y),
                             Clamp(next.z, clampLo.z, clampHi.z));
                }
                cellVertex[at(i, j, k)] = mesh.AddVertex(p, Normalised(Gradient(f, p, cell * 0.05f)));
            }
        }
    }

    // One quad per grid edge that the surface crosses, joining the four cells around it.
    auto quad = [&](int a, int b, int c, int d, bool flip) {
        if (a < 0 || b < 0 || c < 0 || d < 0) {
            return;
        }
        // Swapping two opposite corners reverses the winding and leaves both diagonals as they
        // were.
        if (flip) {
            std::swap(b, d);
        }
        // Split along the shorter diagonal.
        const float ac = (mesh.positions[a] - mesh.positions[c]).Length();
        const float bd = (mesh.positions[b] - mesh.positions[d]).Length();
        std::array<int, 3> t0, t1;
        if (ac <= bd) {
            t0 = {a, b, c};
            t1 = {a, c, d};
        } else {
            t0 = {a, b, d};
            t1 = {b, c, d};
        }
        for (const auto &t : {t0, t1}) {
            const Vector3 &p0 = mesh.positions[t[0]], &p1 = mesh.positions[t[1]], &p2 = mesh.positions[t[2]];
            const Vector3 n = Cross(p1 - p0, p2 - p0);
            // The length is twice the triangle's area; vertices pulled onto one spot leave a
            // sliver with no usable direction.
            if (n.Length() < 1e-10f) {
                continue;
            }
            mesh.AddTriangle(t[0], t[1], t[2]);
        }
    };
    // Starts at 1 in y and z because the quad needs the cells at j - 1 and k - 1. The four cells
    // are listed counter-clockwise seen from +x, which faces outwards when the edge's low end is
    // inside; otherwise the quad is flipped. The next two loops treat the y and z edges alike.
    for (int k = 1; k + 1 < nz; ++k) {
        for (int j = 1; j + 1 < ny; ++j) {
            for (int i = 0; i + 1 < nx; ++i) {
                const float a = values[at(i, j, k)], b = values[at(i + 1, j, k)];
                if ((a < 0.0f) != (b < 0.0f)) {
                    quad(cellVertex[at(i, j - 1, k - 1)], cellVertex[at(i, j, k - 1)], cellVertex[at(i, j, k)],
                         cellVertex[at(i, j - 1, k)], !(a < 0.0f));
                }
            }
        }
    }
    for (int k = 1; k + 1 < nz; ++k) {
        for (int j = 0; j + 1 < ny; ++j) {
            for (int i = 1; i + 1 < nx; ++i) {
                const float a = values[at(i, j, k)], b = values[at(i, j + 1, k)];
                if ((a < 0.0f) != (b < 0.0f)) {
                    quad(cellVertex[at(i - 1, j, k - 1)], cellVertex[at(i - 1, j, k)], cellVertex[at(i, j, k)],
                         cellVertex[at(i, j, k - 1)], !(a < 0.0f));
                }
            }
        }
    }
    for (int k = 0; k + 1 < nz; ++k) {
        for (int j = 1; j + 1 < ny; ++j) {
            for (int i = 1; i + 1 < nx; ++i) {
                const float a = values[at(i, j, k)], b = values[at(i, j, k + 1)];
                if ((a < 0.0f) != (b < 0.0f)) {
                    quad(cellVertex[at(i - 1, j - 1, k)], cellVertex[at(i, j - 1, k)], cellVertex[at(i, j, k)],
                         cellVertex[at(i - 1, j, k)], !(a < 0.0f));
                }
            }
        }
    }
    // Make sure every triangle faces along the gradient.
    for (auto &t : mesh.triangles) {
        // The vertex normals come from f, which grows outwards, so their sum decides the facing
        // even where a quad came out folded.
        const Vector3 &p0 = mesh.positions[t[0]], &p1 = mesh.positions[t[1]], &p2 = mesh.positions[t[2]];
        const Vector3 n = Cross(p1 - p0, p2 - p0);
        const Vector3 g = mesh.normals[t[0]] + mesh.normals[t[1]] + mesh.normals[t[2]];
        if (Dot(n, g) < 0.0f) {
            std::swap(t[1], t[2]);
        }
    }
    return mesh;
}

// Makes a ring of vertices per profile point and joins neighbouring rings. Three points with a
// pole at each end and 8 segments give 10 vertices and 16 triangles.
Mesh Lathe(const std::vector<Vector2> &profile, int segments)
{
    Mesh mesh;
    const int rings = static_cast<int>(profile.size());
    // Profile normals in the (radius, height) plane, from the neighbouring points.
    std::vector<Vector2> profileNormals(profile.size());
    for (int r = 0; r < rings; ++r) {
        const Vector2 prev = profile[r > 0 ? r - 1 : r];
        const Vector2 next = profile[r + 1 < rings ? r + 1 : r];
        const Vector2 d = next - prev;
        // The profile's direction turned a quarter clockwise, which points outwards as long as the
        // profile climbs: straight up, (0, 1), gives (1, 0).
        Vector2 n(d.y, -d.x);
        const float length = n.Length();
        profileNormals[r] = length > 1e-12f ? n * (1.0f / length) : Vector2(0.0f, 1.0f);
    }
    std::vector<std::vector<int>> ids(profile.size());
    for (int r = 0; r < rings; ++r) {
        const Vector2 &p = profile[r];
        const Vector2 &n = profileNormals[r];
        if (p.x < 1e-9f) {
            const Vector3 axisNormal(0.0f, r == 0 ? -1.0f : 1.0f, 0.0f);
            // A pole is one vertex listed once per segment, so the joining loop can index it like
            // a full ring.
            ids[r].assign(segments, mesh.AddVertex(Vector3(0.0f, p.y, 0.0f), axisNormal));
            continue;
        }
        for (int s = 0; s < segments; ++s) {
            const float a = 2.0f * kPi * s / segments;
            const float c = std::cos(a), sn = std::sin(a);
            ids[r].push_back(mesh.AddVertex(Vector3(p.x * c, p.y, p.x * sn), Normalised(Vector3(n.x * c, n.y, n.x * sn))));
        }
    }
    for (int r = 0; r + 1 < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const int s1 = (s + 1) % segments;
            const int a = ids[r][s], b = ids[r][s1], c = ids[r + 1][s1], d = ids[r + 1][s];
            // Seen from outside, going up: (s, r) -> (s, r+1) -> (s+1, r+1) is counter-clockwise.
            if (a != b) {
                mesh.AddTriangle(a, d, b);
            }
            if (c != d) {
                mesh.AddTriangle(b, d, c);
            }
        }
    }
    return mesh;
}

// Clips a grid of triangles to the region; where the region reaches the rectangle's border, it
// ends there in a straight cut.
Mesh FlatOutline(const std::function<float(float, float)> &g, float x0, float x1, float z0, float z1,
                 float cell, float height)
{
    const int nx = static_cast<int>(std::ceil((x1 - x0) / cell)) + 1;
    const int nz = static_cast<int>(std::ceil((z1 - z0) / cell)) + 1;
    std::vector<float> values(static_cast<size_t>(nx) * nz);
    for (int k = 0; k < nz; ++k) {
        for (int i = 0; i < nx; ++i) {
            values[static_cast<size_t>(k) * nx + i] = g(x0 + i * cell, z0 + k * cell);
        }
    }
    Mesh mesh;
    // Vertices are shared through keys: a grid point, or a crossing on a grid edge.
    std::unordered_map<uint64_t, int> made;
    const Vector3 up(0.0f, 1.0f, 0.0f);
    auto gridVertex = [&](int i, int k) {
        // Each grid point owns four keys: +0 the point itself, +1 its edge along x, +2 along z, +3
        // the diagonal. With nx = 5, point (2, 1) has key 28 and the crossing on its x edge 29.
        const uint64_t key = (static_cast<uint64_t>(k) * nx + i) * 4;
        auto found = made.find(key);
        if (found != made.end()) {
            return found->second;
        }
        const int id = mesh.AddVertex(Vector3(x0 + i * cell, height, z0 + k * cell), up);
        made[key] = id;
        return id;
    };
    // Corners as (i, k); the crossing between two neighbouring ones.
    auto edgeVertex = [&](int ia, int ka, int ib, int kb) {
        // Two triangles walk their common edge in opposite directions; ordering the ends gives
        // both the same key and so the same vertex.
        if (ib < ia || (ib == ia && kb < ka)) {
            std::swap(ia, ib);
            std::swap(ka, kb);
        }
        const int kind = (ib > ia && kb > ka) ? 3 : (ib > ia ? 1 : 2);
        const uint64_t key = (static_cast<uint64_t>(ka) * nx + ia) * 4 + kind;
        auto found = made.find(key);
        if (found != made.end()) {
            return found->second;
        }
        const float va = values[static_cast<size_t>(ka) * nx + ia];
        const float vb = values[static_cast<size_t>(kb) * nx + ib];
        const float t = va / (va - vb);
        const Vector3 pa(x0 + ia * cell, height, z0 + ka * cell), pb(x0 + ib * cell, height, z0 + kb * cell);
        const int id = mesh.AddVertex(Lerp(pa, pb, t), up);
        made[key] = id;
        return id;
    };
    for (int k = 0; k + 1 < nz; ++k) {
        for (int i = 0; i + 1 < nx; ++i) {
            // Two triangles per square, each clipped to the inside.
            const int tris[2][3][2] = {{{i, k}, {i + 1, k}, {i + 1, k + 1}}, {{i, k}, {i + 1, k + 1}, {i, k + 1}}};
            for (const auto &tri : tris) {
                std::vector<int> polygon;
                for (int c = 0; c < 3; ++c) {
                    const int ia = tri[c][0], ka = tri[c][1];
                    const int ib = tri[(c + 1) % 3][0], kb = tri[(c + 1) % 3][1];
                    const float va = values[static_cast<size_t>(ka) * nx + ia];
                    const float vb = values[static_cast<size_t>(kb) * nx + ib];
                    // Inside corners and crossings are collected in walking order: one inside
                    // corner gives a triangle, two give a quad, three the whole triangle, and none
                    // an empty polygon that the fan skips.
                    if (va < 0.0f) {
                        polygon.push_back(gridVertex(ia, ka));
                    }
                    if ((va < 0.0f) != (vb < 0.0f)) {
                        polygon.push_back(edgeVertex(ia, ka, ib, kb));
                    }
                }
                // Grid order (x, z) is clockwise seen from +y, so the fan runs backwards.
                for (size_t c = 1; c + 1 < polygon.size(); ++c) {
                    mesh.AddTriangle(polygon[0], polygon[c + 1], polygon[c]);
                }
            }
        }
    }
    return mesh;
}

} // namespace ModelGen

