/*
 * Thins a triangle mesh by collapsing edges, cheapest first, and offers passes that fit, trim and
 * re-tilt the result. Each vertex carries a quadric, the weighted sum of squared distances to the
 * planes around it, and merging two vertices adds their quadrics. Decimate keeps its candidates in
 * a heap and discards outdated ones by stamp as they surface. It leaves placeholder normals, so
 * FitToSurface has to run before DropHidden copies normals or BendNormalsUp tilts them.
 */
#include "Decimate.h"

#include <algorithm>
#include <queue>
#include <unordered_map>

namespace ModelGen {

namespace {

// A symmetric 4 x 4 quadric, stored as its ten distinct entries.
struct Quadric {
    // The upper triangle row by row: xx, xy, xz, xd, yy, yz, yd, zz, zd, dd, with d the plane's
    // offset. Error and Minimum rely on this order.
    double a[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

    // n must have unit length for Error to give weight times squared distance. The plane y = 2
    // with weight 3 stores yy = 3, yd = -6, dd = 12; a point at y = 5 then costs 75 - 60 + 12 =
    // 27, which is 3 times 3 squared.
    static Quadric Plane(const Vector3 &n, double d, double weight)
    {
        Quadric q;
        const double p[4] = {n.x, n.y, n.z, d};
        int k = 0;
        for (int i = 0; i < 4; ++i) {
            for (int j = i; j < 4; ++j) {
                q.a[k++] = p[i] * p[j] * weight;
            }
        }
        return q;
    }
    Quadric &operator+=(const Quadric &o)
    {
        for (int i = 0; i < 10; ++i) {
            a[i] += o.a[i];
        }
        return *this;
    }
    // v^T Q v for v = (x, y, z, 1).
    double Error(const Vector3 &v) const
    {
        const double x = v.x, y = v.y, z = v.z;
        return a[0] * x * x + 2 * a[1] * x * y + 2 * a[2] * x * z + 2 * a[3] * x + a[4] * y * y + 2 * a[5] * y * z +
               2 * a[6] * y + a[7] * z * z + 2 * a[8] * z + a[9];
    }
    // The point of least error, if the system is well conditioned.
    bool Minimum(Vector3 &out) const
    {
        // Setting the gradient of Error to zero gives three linear equations, solved here through
        // the cofactors of the symmetric matrix.
        const double m00 = a[0], m01 = a[1], m02 = a[2], m11 = a[4], m12 = a[5], m22 = a[7];
        const double b0 = -a[3], b1 = -a[6], b2 = -a[8];
        const double c00 = m11 * m22 - m12 * m12, c01 = m02 * m12 - m01 * m22, c02 = m01 * m12 - m02 * m11;
        const double det = m00 * c00 + m01 * c01 + m02 * c02;
        const double scale = std::fabs(m00) + std::fabs(m11) + std::fabs(m22);
        // On a flat or straight stretch the best point can slide freely and the determinant nears
        // zero. Comparing with the cubed diagonal sum makes the test independent of the weights.
        // An all-zero quadric would slip past the strict comparison, hence the second test.
        if (std::fabs(det) < 1e-9 * scale * scale * scale || scale == 0.0) {
            return false;
        }
        const double c11 = m00 * m22 - m02 * m02, c12 = m01 * m02 - m00 * m12, c22 = m00 * m11 - m01 * m01;
        out = Vector3(c00 * b0 + c01 * b1 + c02 * b2, c01 * b0 + c11 * b1 + c12 * b2, c02 * b0 + c12 * b1 + c22 * b2) / det;
        return true;
    }
};

// A possible collapse of b into a, with the stamps both ends had when its cost was computed.
struct Candidate {
    double cost;
    int a, b;
    unsigned stampA, stampB;
    Vector3 target;
    bool operator>(const Candidate &o) const { return cost > o.cost; }
};

// Not normalised: the length is twice the triangle's area, and the direction follows the winding.
Vector3 FaceNormal(const Vector3 &a, const Vector3 &b, const Vector3 &c)
{
    return Cross(b - a, c - a);
}

} // namespace

void Decimate(Mesh &mesh, size_t targetTriangles, double maxError)
{
    std::vector<Vector3> &pos = mesh.positions;
    std::vector<std::array<int, 3>> &tris = mesh.triangles;
    const int vertexCount = static_cast<int>(pos.size());
    std::vector<std::vector<int>> vertexFaces(vertexCount);
    std::vector<bool> faceAlive(tris.size(), true);
    std::vector<bool> vertexAlive(vertexCount, true);
    std::vector<unsigned> stamps(vertexCount, 0);
    std::vector<Quadric> quadrics(vertexCount);

    for (size_t f = 0; f < tris.size(); ++f) {
        const auto &t = tris[f];
        Vector3 n = FaceNormal(pos[t[0]], pos[t[1]], pos[t[2]]);
        const double area = n.Length() * 0.5;
        n = Normalised(n);
        const Quadric q = Quadric::Plane(n, -Dot(n, pos[t[0]]), area);
        for (int c = 0; c < 3; ++c) {
            vertexFaces[t[c]].push_back(static_cast<int>(f));
            quadrics[t[c]] += q;
        }
    }
    // Border edges (used by one triangle) get steep planes along them, so borders stay put.
    std::unordered_map<uint64_t, int> edgeUse;
    auto key = [](int a, int b) {
        // The smaller index fills the upper half, so (3, 7) and (7, 3) share one key.
        return (static_cast<uint64_t>(std::min(a, b)) << 32) | static_cast<uint32_t>(std::max(a, b));
    };
    for (const auto &t : tris) {
        for (int c = 0; c < 3; ++c) {
            ++edgeUse[key(t[c], t[(c + 1) % 3])];
        }
    }
    std::vector<bool> onBorder(vertexCount, false);
    for (const auto &t : tris) {
        const Vector3 n = Normalised(FaceNormal(pos[t[0]], pos[t[1]], pos[t[2]]));
        for (int c = 0; c < 3; ++c) {
            const int a = t[c], b = t[(c + 1) % 3];
            if (edgeUse[key(a, b)] != 1) {
                continue;
            }
            onBorder[a] = onBorder[b] = true;
            const Vector3 edge = pos[b] - pos[a];
            // This plane contains the edge and stands upright on the face, so moving along the
            // border is free but moving off it is costly. The weight grows with the squared
            // length, as an area does: an edge of length 2 gets 400.
            const Vector3 side = Normalised(Cross(edge, n));
            const Quadric q = Quadric::Plane(side, -Dot(side, pos[a]), 100.0 * Dot(edge, edge));
            quadrics[a] += q;
            quadrics[b] += q;
        }
    }

    std::priority_queue<Candidate, std::vector<Candidate>, std::greater<Candidate>> queue;
    auto consider = [&](int a, int b) {
        Quadric q = quadrics[a];
        q += quadrics[b];
        Vector3 best;
        double cost = 0.0;
        // Nearly parallel planes can put the minimum far away. For an edge of length 1 it must lie
        // within 2 of the midpoint; otherwise the best of the two ends and the midpoint is taken.
        if (!q.Minimum(best) || (best - (pos[a] + pos[b]) * 0.5).Length() > (pos[a] - pos[b]).Length() * 2.0) {
            const Vector3 options[3] = {pos[a], pos[b], (pos[a] + pos[b]) * 0.5};
            cost = 1e300;
            for (const Vector3 &o : options) {
                const double e = q.Error(o);
                if (e < cost) {
                    cost = e;
                    best = o;
                }
            }
        } else {
            cost = q.Error(best);
        }
        // Rounding can push a cost slightly below zero, which would turn the later square root
        // into NaN.
        queue.push({std::max(cost, 0.0), a, b, stamps[a], stamps[b], best});
    };
    for (const auto &t : tris) {
        for (int c = 0; c < 3; ++c) {
            const int a = t[c], b = t[(c + 1) % 3];
            if (a < b) {
                consider(a, b);
            }
        }
    }

    auto neighbours = [&](int v) {
        std::vector<int> out;
        for (int f : vertexFaces[v]) {
            if (!faceAlive[f]) {
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                if (tris[f][c] != v) {
                    out.push_back(tris[f][c]);
                }
            }
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    };

    size_t faces = tris.size();
    // Error is a sum of squared distances weighted by area; compare it as such.
    while (faces > targetTriangles && !queue.empty()) {
        const Candidate top = queue.top();
        queue.pop();
        const int a = top.a, b = top.b;
        // Entries are not removed from the heap when a vertex changes; a dead end or an older
        // stamp marks them as outdated here.
        if (!vertexAlive[a] || !vertexAlive[b] || stamps[a] != top.stampA || stamps[b] != top.stampB) {
            continue;
        }
        // Area of the faces around the edge, to turn the cost into a distance.
        double area = 0.0;
        for (int f : vertexFaces[a]) {
            if (faceAlive[f]) {
                const auto &t = tris[f];
                area += FaceNormal(pos[t[0]], pos[t[1]], pos[t[2]]).Length() * 0.5;
            }
        }
        // A cost of 12 over an area of 4 is a distance of about 1.7. Exceeding the limit ends the
        // whole run, even if the triangle target has not been reached.
        if (area > 0.0 && std::sqrt(top.cost / area) > maxError) {
            break;
        }
        // Keep the surface manifold: the edge's ends share exactly the two
        // vertices opposite the edge.
        const std::vector<int> na = neighbours(a), nb = neighbours(b);
        std::vector<int> common;
        std::set_intersection(na.begin(), na.end(), nb.begin(), nb.end(), std::back_inserter(common));
        const bool borderEdge = edgeUse.count(key(a, b)) != 0 && edgeUse[key(a, b)] == 1;
        if (common.size() != (borderEdge ? 1u : 2u)) {
            continue;
        }
        // Joining two border vertices across the interior would pinch the surface together at one
        // point.
        if (onBorder[a] && onBorder[b] && !borderEdge) {
            continue;
        }
        // No triangle may turn over or collapse to a sliver.
        bool ok = true;
        for (int v : {a, b}) {
            for (int f : vertexFaces[v]) {
                if (!faceAlive[f]) {
                    continue;
                }
                const auto &t = tris[f];
                const bool hasA = t[0] == a || t[1] == a || t[2] == a;
                const bool hasB = t[0] == b || t[1] == b || t[2] == b;
                if (hasA && hasB) {
                    continue;
                }
                Vector3 p[3];
                for (int c = 0; c < 3; ++c) {
                    p[c] = (t[c] == a || t[c] == b) ? top.target : pos[t[c]];
                }
                const Vector3 before = Normalised(FaceNormal(pos[t[0]], pos[t[1]], pos[t[2]]));
                const Vector3 afterRaw = FaceNormal(p[0], p[1], p[2]);
                const double longest = std::max((p[1] - p[0]).Length(), std::max((p[2] - p[1]).Length(), (p[0] - p[2]).Length()));
                // The raw normal's length is the longest side times the height on it, so this
                // rejects triangles lower than 2% of their longest side. A dot product under 0.5
                // means the face would tilt by more than 60 degrees.
                if (afterRaw.Length() < 0.02 * longest * longest || Dot(before, Normalised(afterRaw)) < 0.5) {
                    ok = false;
                    break;
                }
            }
            if (!ok) {
                break;
            }
        }
        if (!ok) {
            continue;
        }
        // Collapse b into a.
        pos[a] = top.target;
        // The sum keeps the planes of the original faces, so later costs still measure drift from
        // the starting surface.
        quadrics[a] += quadrics[b];
        onBorder[a] = onBorder[a] || onBorder[b];
        vertexAlive[b] = false;
        for (int f : vertexFaces[b]) {
            if (!faceAlive[f]) {
                continue;
            }
            auto &t = tris[f];
            const bool hasA = t[0] == a || t[1] == a || t[2] == a;
            if (hasA) {
                faceAlive[f] = false;
                --faces;
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                if (t[c] == b) {
                    t[c] = a;
                }
            }
            vertexFaces[a].push_back(f);
            for (int c = 0; c < 3; ++c) {
                const int u = t[c], w = t[(c + 1) % 3];
                if (u != a && w != a) {
                    continue;
                }
                ++edgeUse[key(u, w)];
            }
        }
        // Raise the stamp before calling consider, which copies it; the other way round, the new
        // candidates would be outdated at once.
        ++stamps[a];
        std::vector<int> &own = vertexFaces[a];
        own.erase(std::remove_if(own.begin(), own.end(), [&](int f) { return !faceAlive[f]; }), own.end());
        for (int n : neighbours(a)) {
            consider(std::min(a, n), std::max(a, n));
        }
    }

    // Compact.
    std::vector<int> remap(vertexCount, -1);
    Mesh out;
    out.name = mesh.name;
    out.material = mesh.material;
    for (size_t f = 0; f < tris.size(); ++f) {
        if (!faceAlive[f]) {
            continue;
        }
        std::array<int, 3> t = tris[f];
        for (int c = 0; c < 3; ++c) {
            if (remap[t[c]] < 0) {
                // Vertices are numbered at first use, so those without a living face drop out. The
                // upward normal is only a placeholder.
                remap[t[c]] = out.AddVertex(pos[t[c]], Vector3(0, 1, 0));
            }
            t[c] = remap[t[c]];
        }
        out.triangles.push_back(t);
    }
    mesh = out;
}

void FitToSurface(Mesh &mesh, const Field &f, double step)
{
    auto gradient = [&](const Vector3 &p) {
        const double dx = f(p + Vector3(step, 0, 0)) - f(p - Vector3(step, 0, 0));
        const double dy = f(p + Vector3(0, step, 0)) - f(p - Vector3(0, step, 0));
        const double dz = f(p + Vector3(0, 0, step)) - f(p - Vector3(0, 0, step));
        return Vector3(dx, dy, dz) / (2.0 * step);
    };
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        Vector3 p = mesh.positions[i];
        const Vector3 start = p;
        for (int k = 0; k < 3; ++k) {
            const Vector3 g = gradient(p);
            const double g2 = Dot(g, g);
            if (g2 < 1e-12) {
                break;
            }
            // A Newton step along the gradient: with a value of 2 and a slope of 2 the point moves
            // 2 * 2 / 4 = 1, exactly onto the zero surface of a linear field. Near-zero slopes
            // stop above, before the division.
            p = p - g * (f(p) / g2);
        }
        // A vertex that would travel far is left where it is.
        if ((p - start).Length() < 1.5) {
            mesh.positions[i] = p;
        }
        // Taken at the final position, also for a vertex that stayed put; it points towards rising
        // field values.
        mesh.normals[i] = Normalised(gradient(mesh.positions[i]));
    }
}

void DropHidden(Mesh &mesh, const Field &inside, double margin)
{
    std::vector<bool> hidden(mesh.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        hidden[i] = inside(mesh.positions[i]) < -margin;
    }
    std::vector<std::array<int, 3>> kept;
    for (const auto &t : mesh.triangles) {
        // One vertex that is not hidden keeps the whole triangle, so the mesh still reaches into
        // the other solid and no gap opens at the seam.
        if (!(hidden[t[0]] && hidden[t[1]] && hidden[t[2]])) {
            kept.push_back(t);
        }
    }
    std::vector<int> remap(mesh.positions.size(), -1);
    Mesh out;
    out.name = mesh.name;
    out.material = mesh.material;
    for (auto t : kept) {
        for (int c = 0; c < 3; ++c) {
            if (remap[t[c]] < 0) {
                remap[t[c]] = out.AddVertex(mesh.positions[t[c]], mesh.normals[t[c]]);
            }
            t[c] = remap[t[c]];
        }
        out.triangles.push_back(t);
    }
    mesh = out;
}

void BendNormalsUp(Mesh &mesh, double amount)
{
    for (Vector3 &n : mesh.normals) {
        // With amount 1 a level normal ends up 45 degrees upwards; positions stay unchanged, so
        // only the shading differs.
        n = Normalised(n + Vector3(0.0, amount, 0.0));
    }
}

} // namespace ModelGen
