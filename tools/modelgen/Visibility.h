// Which triangles of a model the game can ever show. The meshes are drawn, as
// the game's renderer would (back faces culled, nearest surface wins), in
// every pose the game puts them in; a triangle is seen when, in some pose, it
// is the nearest surface (or within a hair of it) at some pixel centre of the
// screen. Triangles never seen can go: the pictures stay the same while the
// renderer rasterises less.
//
// Only meshes that move with the nodes given here take part. A part that
// moves on its own (an eye turning, a lid blinking, a tooth sinking) is left
// out: it is kept whole, and it hides nothing, so whatever it can uncover
// stays.
#pragma once

#include "Math.h"
#include "Mesh.h"

#include <string>
#include <vector>

namespace ModelGen {

class VisibilityBake {
public:
    // The screen the poses are drawn on, in pixels, with the game's
    // projection (see EyeToScreen).
    VisibilityBake(int width, int height);

    // A mesh that moves with node `node` of the poses.
    void Add(const Mesh *mesh, int node);
    // A mesh that hides what lies behind it but is not judged itself (nor
    // answered for by Seen): a stand-in for a part that moves on its own yet
    // always fills the same space, as an eyeball turning about its centre.
    void AddOccluder(const Mesh *mesh, int node);
    // A mesh that is judged but hides nothing: a part that moves on its own,
    // so that whatever it uncovers stays.
    void AddMoving(const Mesh *mesh, int node);
    // Margins that make the answer hold for pictures other than the bake's
    // own (other resolutions, sample positions, rasterisation rules and depth
    // buffers, and poses between the sampled ones). With a screen margin of
    // n samples, each sample is judged against the farthest of the nearest
    // surfaces within n samples of it (a square of 2n + 1 a side), and each
    // judged triangle on every sample within one sample of it, so that a
    // sliver between samples is judged too. With a depth margin, a triangle
    // that far behind the nearest surface (in 1 / distance) still counts as
    // seen: a depth buffer may not tell the two apart. Both are 0 by default.
    void SetScreenMargin(int samples) { m_screenMargin = samples; }
    void SetDepthMargin(float inverseDepth) { m_depthMargin = inverseDepth; }
    // Draws the meshes in each pose (per node, its transform from model to eye
    // coordinates) and marks what shows. The poses are shared out among the
    // processor's cores.
    void Look(const std::vector<std::vector<Matrix4>> &poses);
    // How far beyond the triangles seen the answer reaches. The poses are
    // samples: where they lie far apart, a margin covers what shows between
    // them; a small motion sampled finely needs none.
    enum Margin {
        Margin_SharedVertex, // every triangle that shares a vertex with one seen
        Margin_None,         // the triangles seen alone
    };
    // Per mesh added (occluders aside), per triangle: seen in some pose, or
    // within the margin of a triangle that was.
    std::vector<std::vector<bool>> Seen(Margin margin = Margin_SharedVertex) const;

private:
    struct Entry {
        const Mesh *mesh;
        int node;
        bool judged;
        bool occludes;
    };
    class Worker;

    int m_width;
    int m_height;
    std::vector<Entry> m_entries;
    int m_screenMargin = 0;
    float m_depthMargin = 0.0f;
    std::vector<std::vector<bool>> m_seen; // per entry, per triangle
};

// Keeps the triangles marked in `keep` and the vertices they use.
void KeepTriangles(Mesh &mesh, const std::vector<bool> &keep);
// Moves the triangles not marked in `keep` out of the mesh: answers them, with
// the vertices they use and the mesh's material, as a mesh of the given name.
Mesh SplitOffTriangles(Mesh &mesh, const std::vector<bool> &keep, const std::string &name);

} // namespace ModelGen
