#include "Visibility.h"

#include "Camera.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <thread>

namespace ModelGen {

namespace {

// The game's near plane: whatever comes closer is clipped, so a triangle that
// reaches it is kept rather than judged.
constexpr float kNear = 1.0f;
// A triangle this close behind the nearest surface (in model units) still
// counts as seen: the game's depth buffer may settle such near ties either way.
constexpr float kDepthTie = 0.05f;

// Twice the signed area of the screen triangle (y down): negative for a
// triangle that the game draws (counter-clockwise in GL's y-up window).
float Cross(float ax, float ay, float bx, float by, float cx, float cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

} // namespace

VisibilityBake::VisibilityBake(int width, int height) : m_width(width), m_height(height)
{
}

void VisibilityBake::Add(const Mesh *mesh, int node)
{
    m_entries.push_back(Entry{mesh, node, true, true});
    m_seen.emplace_back(mesh->triangles.size(), false);
}

void VisibilityBake::AddOccluder(const Mesh *mesh, int node)
{
    m_entries.push_back(Entry{mesh, node, false, true});
    m_seen.emplace_back(mesh->triangles.size(), false);
}

void VisibilityBake::AddMoving(const Mesh *mesh, int node)
{
    m_entries.push_back(Entry{mesh, node, true, false});
    m_seen.emplace_back(mesh->triangles.size(), false);
}

// Draws poses one after another with buffers of its own.
class VisibilityBake::Worker {
public:
    explicit Worker(const VisibilityBake &bake)
        : m_bake(bake), m_nearest(static_cast<size_t>(bake.m_width) * bake.m_height), m_seen(bake.m_seen)
    {
        for (const Entry &entry : bake.m_entries) {
            m_screen.emplace_back(entry.mesh->positions.size());
        }
    }

    void Look(const std::vector<Matrix4> &nodes)
    {
        Project(nodes);
        // The nearest surface at each pixel.
        std::fill(m_nearest.begin(), m_nearest.end(), 0.0f);
        for (size_t e = 0; e < m_screen.size(); ++e) {
            if (!m_bake.m_entries[e].occludes) {
                continue;
            }
            const std::vector<Screen> &screen = m_screen[e];
            for (const auto &t : m_bake.m_entries[e].mesh->triangles) {
                const Screen &a = screen[t[0]], &b = screen[t[1]], &c = screen[t[2]];
                if (InFront(a, b, c)) {
                    Rasterise(a, b, c, 0.0f, [this](size_t pixel, float depth) {
                        m_nearest[pixel] = std::max(m_nearest[pixel], depth);
                        return false;
                    });
                }
            }
        }
        if (m_bake.m_screenMargin > 0) {
            Relax(m_bake.m_screenMargin);
        }
        // A judged triangle is looked at a sample beyond its edges too.
        const float grow = m_bake.m_screenMargin > 0 ? 1.0f : 0.0f;
        const float depthMargin = m_bake.m_depthMargin;
        // The triangles that are that surface somewhere.
        for (size_t e = 0; e < m_screen.size(); ++e) {
            if (!m_bake.m_entries[e].judged) {
                continue;
            }
            const std::vector<Screen> &screen = m_screen[e];
            const Mesh &mesh = *m_bake.m_entries[e].mesh;
            std::vector<bool> &seen = m_seen[e];
            for (size_t i = 0; i < mesh.triangles.size(); ++i) {
                if (seen[i]) {
                    continue;
                }
                const auto &t = mesh.triangles[i];
                const Screen &a = screen[t[0]], &b = screen[t[1]], &c = screen[t[2]];
                if (!InFront(a, b, c)) {
                    // Reaching the near plane: kept rather than judged.
                    seen[i] = a.inverseDepth == 0.0f || b.inverseDepth == 0.0f || c.inverseDepth == 0.0f;
                    continue;
                }
                bool shows = false;
                // Turned edge on (within `grow` of it), a triangle may face
                // the eye in another picture or a pose between two: it is
                // judged as if it did.
                const bool edgeOn = grow > 0.0f && EdgeOn(a, b, c, grow);
                Rasterise(a, edgeOn ? c : b, edgeOn ? b : c, grow, [this, &shows, depthMargin](size_t pixel, float depth) {
                    // depth <= nearest depth + tie, in 1 / depth terms, or
                    // within the depth margin.
                    const float nearest = m_nearest[pixel];
                    shows = depth * (1.0f + kDepthTie * nearest) >= nearest || depth + depthMargin >= nearest;
                    return shows;
                });
                seen[i] = shows;
            }
        }
    }

    const std::vector<std::vector<bool>> &Seen() const { return m_seen; }

private:
    // Each sample's nearest depth becomes the farthest of those within
    // `reach` samples of it, across and down (in 1 / depth: the least; 0
    // where nothing is).
    void Relax(int reach)
    {
        const size_t width = static_cast<size_t>(m_bake.m_width);
        const size_t height = static_cast<size_t>(m_bake.m_height);
        const size_t r = static_cast<size_t>(reach);
        m_spare.resize(m_nearest.size());
        for (size_t y = 0; y < height; ++y) {
            const float *row = &m_nearest[y * width];
            float *out = &m_spare[y * width];
            for (size_t x = 0; x < width; ++x) {
                const size_t from = x >= r ? x - r : 0, to = std::min(width - 1, x + r);
                out[x] = *std::min_element(row + from, row + to + 1);
            }
        }
        for (size_t y = 0; y < height; ++y) {
            const size_t from = y >= r ? y - r : 0, to = std::min(height - 1, y + r);
            float *out = &m_nearest[y * width];
            std::copy_n(&m_spare[from * width], width, out);
            for (size_t k = from + 1; k <= to; ++k) {
                const float *row = &m_spare[k * width];
                for (size_t x = 0; x < width; ++x) {
                    out[x] = std::min(out[x], row[x]);
                }
            }
        }
    }

    struct Screen {
        float x, y;
        float inverseDepth; // 1 / distance in front of the eye; 0 when not in front
    };

    void Project(const std::vector<Matrix4> &nodes)
    {
        const float sx = static_cast<float>(m_bake.m_width) / kScreenWidth;
        const float sy = static_cast<float>(m_bake.m_height) / kScreenHeight;
        for (size_t e = 0; e < m_screen.size(); ++e) {
            const Entry &entry = m_bake.m_entries[e];
            const Matrix4 &m = nodes[static_cast<size_t>(entry.node)];
            for (size_t i = 0; i < entry.mesh->positions.size(); ++i) {
                const Vector3 s = EyeToScreen(m.TransformPoint(entry.mesh->positions[i]));
                m_screen[e][i] = Screen{s.x * sx, s.y * sy, s.z >= kNear ? 1.0f / s.z : 0.0f};
            }
        }
    }

    // Whether a triangle turned away from the eye is no wider than `width`
    // samples across its longest side.
    static bool EdgeOn(const Screen &a, const Screen &b, const Screen &c, float width)
    {
        const float twice = Cross(a.x, a.y, b.x, b.y, c.x, c.y);
        if (twice < 0.0f) {
            return false;
        }
        const float longest = std::max({std::hypot(b.x - a.x, b.y - a.y), std::hypot(c.x - b.x, c.y - b.y),
                                        std::hypot(a.x - c.x, a.y - c.y)});
        return twice <= width * longest;
    }

    static bool InFront(const Screen &a, const Screen &b, const Screen &c)
    {
        return a.inverseDepth != 0.0f && b.inverseDepth != 0.0f && c.inverseDepth != 0.0f;
    }

    // Calls visit(pixel index, 1 / depth) for every pixel centre inside the
    // front-facing triangle (edges included), or within `grow` pixels of it
    // across or down (its 1 / depth there kept within the corners' own),
    // until visit answers true.
    template <class Visit>
    void Rasterise(const Screen &a, const Screen &b, const Screen &c, float grow, Visit visit)
    {
        const float cross = Cross(a.x, a.y, b.x, b.y, c.x, c.y);
        if (!(cross < 0.0f)) {
            return;
        }
        const int width = m_bake.m_width;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}) - grow - 0.5f)));
        const int x1 =
            std::min(width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}) + grow - 0.5f)));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}) - grow - 0.5f)));
        const int y1 = std::min(m_bake.m_height - 1,
                                static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}) + grow - 0.5f)));
        if (x0 > x1 || y0 > y1) {
            return;
        }
        // Barycentric weights, linear across the screen: all at least 0
        // inside; a weight's slack lets in what lies within `grow` of its
        // edge, across or down.
        const float inverse = 1.0f / cross;
        const float stepA = -(c.y - b.y) * inverse, stepB = -(a.y - c.y) * inverse, stepC = -(b.y - a.y) * inverse;
        const float downA = (c.x - b.x) * inverse, downB = (a.x - c.x) * inverse, downC = (b.x - a.x) * inverse;
        const float slack[3] = {grow * (std::fabs(stepA) + std::fabs(downA)),
                                grow * (std::fabs(stepB) + std::fabs(downB)),
                                grow * (std::fabs(stepC) + std::fabs(downC))};
        const float nearest = std::max({a.inverseDepth, b.inverseDepth, c.inverseDepth});
        const float farthest = std::min({a.inverseDepth, b.inverseDepth, c.inverseDepth});
        const float px0 = static_cast<float>(x0) + 0.5f;
        const float steps[3] = {stepA, stepB, stepC};
        for (int y = y0; y <= y1; ++y) {
            const float py = static_cast<float>(y) + 0.5f;
            const float start[3] = {Cross(b.x, b.y, c.x, c.y, px0, py) * inverse + slack[0],
                                    Cross(c.x, c.y, a.x, a.y, px0, py) * inverse + slack[1],
                                    Cross(a.x, a.y, b.x, b.y, px0, py) * inverse + slack[2]};
            // The run of pixels where every weight is at least 0 (a pixel's
            // worth of slack each way; the test below decides).
            float from = 0.0f, to = static_cast<float>(x1 - x0);
            for (int k = 0; k < 3; ++k) {
                if (steps[k] > 0.0f) {
                    from = std::max(from, -start[k] / steps[k] - 1.0f);
                } else if (steps[k] < 0.0f) {
                    to = std::min(to, -start[k] / steps[k] + 1.0f);
                } else if (start[k] < 0.0f) {
                    from = to + 1.0f;
                }
            }
            if (!(from <= to)) {
                continue;
            }
            const int first = static_cast<int>(std::ceil(from));
            const int last = static_cast<int>(std::floor(to));
            float wa = start[0] + stepA * static_cast<float>(first);
            float wb = start[1] + stepB * static_cast<float>(first);
            float wc = start[2] + stepC * static_cast<float>(first);
            const size_t row = static_cast<size_t>(y) * width + static_cast<size_t>(x0);
            for (int x = first; x <= last; ++x, wa += stepA, wb += stepB, wc += stepC) {
                if (wa < 0.0f || wb < 0.0f || wc < 0.0f) {
                    continue;
                }
                float depth = (wa - slack[0]) * a.inverseDepth + (wb - slack[1]) * b.inverseDepth +
                              (wc - slack[2]) * c.inverseDepth;
                if (grow > 0.0f) {
                    depth = std::min(nearest, std::max(farthest, depth));
                }
                if (visit(row + static_cast<size_t>(x), depth)) {
                    return;
                }
            }
        }
    }

    const VisibilityBake &m_bake;
    std::vector<std::vector<Screen>> m_screen; // per entry, per vertex, this pose
    std::vector<float> m_nearest;              // per pixel, the nearest 1 / depth
    std::vector<float> m_spare;                // the same size, for Relax
    std::vector<std::vector<bool>> m_seen;
};

void VisibilityBake::Look(const std::vector<std::vector<Matrix4>> &poses)
{
    const unsigned cores = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::unique_ptr<Worker>> workers;
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < cores; ++w) {
        workers.push_back(std::make_unique<Worker>(*this));
    }
    for (unsigned w = 0; w < cores; ++w) {
        threads.emplace_back([&poses, &workers, w, cores] {
            for (size_t p = w; p < poses.size(); p += cores) {
                workers[w]->Look(poses[p]);
            }
        });
    }
    for (std::thread &t : threads) {
        t.join();
    }
    for (const auto &worker : workers) {
        for (size_t e = 0; e < m_seen.size(); ++e) {
            for (size_t i = 0; i < m_seen[e].size(); ++i) {
                if (worker->Seen()[e][i]) {
                    m_seen[e][i] = true;
                }
            }
        }
    }
}

std::vector<std::vector<bool>> VisibilityBake::Seen(Margin margin) const
{
    std::vector<std::vector<bool>> result;
    for (size_t e = 0; e < m_entries.size(); ++e) {
        if (!m_entries[e].judged) {
            continue;
        }
        const std::vector<std::array<int, 3>> &triangles = m_entries[e].mesh->triangles;
        const std::vector<bool> &seen = m_seen[e];
        std::vector<bool> keep = seen;
        if (margin == Margin_SharedVertex) {
            std::vector<bool> near(m_entries[e].mesh->positions.size(), false);
            for (size_t i = 0; i < triangles.size(); ++i) {
                for (int v : triangles[i]) {
                    near[static_cast<size_t>(v)] = near[static_cast<size_t>(v)] || seen[i];
                }
            }
            for (size_t i = 0; i < triangles.size(); ++i) {
                for (int v : triangles[i]) {
                    keep[i] = keep[i] || near[static_cast<size_t>(v)];
                }
            }
        }
        result.push_back(std::move(keep));
    }
    return result;
}

void KeepTriangles(Mesh &mesh, const std::vector<bool> &keep)
{
    std::vector<int> remap(mesh.positions.size(), -1);
    Mesh kept;
    kept.name = mesh.name;
    kept.material = mesh.material;
    for (size_t i = 0; i < mesh.triangles.size(); ++i) {
        if (!keep[i]) {
            continue;
        }
        std::array<int, 3> t = mesh.triangles[i];
        for (int &v : t) {
            int &to = remap[static_cast<size_t>(v)];
            if (to < 0) {
                to = kept.AddVertex(mesh.positions[static_cast<size_t>(v)], mesh.normals[static_cast<size_t>(v)]);
            }
            v = to;
        }
        kept.triangles.push_back(t);
    }
    mesh = std::move(kept);
}

Mesh SplitOffTriangles(Mesh &mesh, const std::vector<bool> &keep, const std::string &name)
{
    std::vector<bool> rest(keep.size());
    for (size_t i = 0; i < keep.size(); ++i) {
        rest[i] = !keep[i];
    }
    Mesh off = mesh;
    KeepTriangles(off, rest);
    off.name = name;
    KeepTriangles(mesh, keep);
    return off;
}

} // namespace ModelGen
