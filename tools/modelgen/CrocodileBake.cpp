#include "CrocodileBake.h"

#include "Camera.h"
#include "Crocodile.h"
#include "CrocodilePoses.h"
#include "Decimate.h"
#include "Visibility.h"
#include "game/pose/CrocodilePose.h"

#include <algorithm>

namespace ModelGen {

namespace {

// What the held-open parts leave out must stay hidden in every picture the
// game can draw of the animal: at any size of the screen, with the sample
// positions, rasterisation rules and multisampling of any GPU, and with a
// 16-bit depth buffer. The bake's samples lie a third of a reference pixel
// apart, a whole pixel of the largest screen the game is drawn on (1920 x
// 2880, as a 3x phone or a 4K monitor give it). A triangle goes only where
// every sample within kHeldOpenScreenMargin of it is covered by a nearer
// surface, kHeldOpenDepthMargin nearer at least:
//  - one sample for a whole pixel at the largest screen (where two
//    rasterisers may disagree on which pixels an edge takes);
//  - one for a GPU's sub-pixel snapping (a sixteenth of a pixel) on the
//    smallest screen, 160 x 240, where a pixel is twelve samples wide;
//  - one for the poses between the sampled ones (the jaw moves a fiftieth
//    of a degree between two, at most a third of a sample);
// and each triangle is looked at a sample beyond its edges, so that a sliver
// between samples is judged too.
constexpr int kHeldOpenScreenMargin = 3;
// Three steps of a 16-bit depth buffer over the animal's depth range (the
// first half of the buffer, with the near plane at 1 and the far at 1000), in
// 1 / distance: two that rounding may take, and one between them.
constexpr float kHeldOpenDepthMargin = 3.0f * 2.0f * (1000.0f - 1.0f) / (65535.0f * 1000.0f * 1.0f);
// The held-open splits need no margin of neighbouring triangles on top.
constexpr VisibilityBake::Margin kHeldOpenMargin = VisibilityBake::Margin_None;

// A mesh for the bake and the node it moves with.
struct BakedMesh {
    Mesh *mesh;
    BakeNode node;
};

// The meshes that hide one another whatever the moving parts do: those of
// the root, the lower jaw (which moves with the root), the head and the upper
// teeth, in this order.
std::vector<BakedMesh> BakedMeshes(CrocodileBuilder &croc)
{
    std::vector<BakedMesh> meshes;
    const std::pair<std::vector<Mesh> *, BakeNode> lists[] = {{&croc.rootMeshes, BakeRoot},
                                                              {&croc.jawMeshes, BakeRoot},
                                                              {&croc.headMeshes, BakeHead},
                                                              {&croc.upperTeeth, BakeHead}};
    for (const auto &[list, node] : lists) {
        for (Mesh &m : *list) {
            meshes.push_back({&m, node});
        }
    }
    return meshes;
}

// A further mesh to judge: the node it moves with, and whether it moves on
// its own besides (then it hides nothing).
struct BakeTarget {
    const Mesh *mesh;
    BakeNode node;
    bool moving;
};

// Per baked mesh, then per further mesh, per triangle: whether some pose
// shows it (see VisibilityBake). Parts that move on their own (the eyes, the
// lids, the lower teeth) hide nothing, so whatever they can uncover counts as
// shown; they are judged only when given as further meshes. Without a margin
// of neighbouring triangles the bake judges with the held-open screen and
// depth margins.
std::vector<std::vector<bool>> SeenInPoses(CrocodileBuilder &croc, const std::vector<std::vector<Matrix4>> &poses,
                                           VisibilityBake::Margin margin, const std::vector<BakeTarget> &further = {})
{
    // Three times the reference screen's resolution: thin slivers count too,
    // and the reference's own pixel centres are among the samples.
    VisibilityBake bake(3 * static_cast<int>(kScreenWidth), 3 * static_cast<int>(kScreenHeight));
    if (margin == VisibilityBake::Margin_None) {
        bake.SetScreenMargin(kHeldOpenScreenMargin);
        bake.SetDepthMargin(kHeldOpenDepthMargin);
    }
    for (const BakedMesh &baked : BakedMeshes(croc)) {
        bake.Add(baked.mesh, baked.node);
    }
    for (const BakeTarget &target : further) {
        if (target.moving) {
            bake.AddMoving(target.mesh, target.node);
        } else {
            bake.Add(target.mesh, target.node);
        }
    }
    // The eyeballs turn about their centres and so always fill the same
    // space: a sphere a little inside the drawn one (whose flat facets come
    // within 1.5 % of its centre) hides what lies behind an eye whichever
    // way it turns.
    for (const Mesh &ball : croc.eyeSpace) {
        bake.AddOccluder(&ball, BakeHead);
    }
    bake.Look(poses);
    return bake.Seen(margin);
}

} // namespace

// Drops the triangles that no pose of the game shows: hidden under other
// parts (a belly the animal lies on, skin under its scales, the body behind
// its head) or always turned away. The game draws the animal in its menus
// (swaying, chomping) and in play (the jaw opening with its wobble, then
// biting shut); both are sampled closely (half a degree in play, two in the
// menus, where the animal is drawn smaller), and a triangle next to one seen
// is kept too. The poses are the game's own (Camera.h): a change to how the
// game moves the animal belongs there too.
void DropUnseen(CrocodileBuilder &croc)
{
    std::vector<std::vector<Matrix4>> poses;
    // In play: the opening (which also slides the animal) half a degree
    // apart, with the wobble on top of it.
    for (float opening = 0.0f; opening <= kGameFullOpening + 0.01f; opening += 0.5f) {
        for (float wobble = -kGameWobble; wobble <= kGameWobble + 0.01f; wobble += kGameWobble) {
            poses.push_back(Pose(GameRoot(opening / kGameFullOpening), std::max(0.0f, opening + wobble)));
        }
    }
    // In the menus: the sway and the chomp, two degrees apart (the animal is
    // drawn smaller there).
    for (float y = -kMenuSwayY; y <= kMenuSwayY + 0.01f; y += 2.0f) {
        for (float z = -kMenuSwayZ; z <= kMenuSwayZ + 0.01f; z += 2.0f) {
            for (float chomp = 0.0f; chomp <= kMenuChomp + 0.01f; chomp += 2.0f) {
                poses.push_back(Pose(MenuRoot(y, z), chomp));
            }
        }
    }
    const std::vector<std::vector<bool>> seen = SeenInPoses(croc, poses, VisibilityBake::Margin_SharedVertex);
    const std::vector<BakedMesh> meshes = BakedMeshes(croc);
    for (size_t i = 0; i < meshes.size(); ++i) {
        KeepTriangles(*meshes[i].mesh, seen[i]);
    }
}

// Splits off what the animal does not show while it holds its mouth open in
// play (HeldOpenPoses): the skin of the head's far side, the body behind the
// head, much of the mouth's floor. Per node (root, lower jaw, head) it goes into a
// part of its own, named after the node's anchor mesh with kOpenHiddenSuffix
// (the first of the part's meshes, which names it); the game hides these
// parts while the mouth is held open, and the renderer rasterises what shows.
// A mesh wholly hidden then moves into the part (but the anchor, which makes
// the node, stays, and so do the upper teeth, which the game finds by name).
void SplitOffOpenHidden(CrocodileBuilder &croc)
{
    const std::vector<std::vector<bool>> seen = SeenInPoses(croc, HeldOpenPoses(), kHeldOpenMargin);
    // Per node: its meshes, then those the game finds by name (the upper
    // teeth, whose normals it turns), which are split but never moved wholly.
    const struct {
        std::vector<Mesh> *meshes;
        std::vector<Mesh> *named;
        const char *anchor;
        std::vector<Mesh> *hidden;
    } nodes[] = {{&croc.rootMeshes, nullptr, Snapmaw::kBodyPart, &croc.rootOpenHidden},
                 {&croc.jawMeshes, nullptr, Snapmaw::kLowerJawPart, &croc.jawOpenHidden},
                 {&croc.headMeshes, &croc.upperTeeth, Snapmaw::kHeadPart, &croc.headOpenHidden}};
    const std::vector<bool> *next = seen.data(); // the baked meshes come in this order
    for (const auto &node : nodes) {
        const std::vector<bool> *shown = next;
        const std::vector<bool> *namedShown = next + node.meshes->size();
        next = namedShown + (node.named != nullptr ? node.named->size() : 0);
        auto kept = [](const std::vector<bool> &marks) {
            return static_cast<size_t>(std::count(marks.begin(), marks.end(), true));
        };
        // The part is made from the anchor's share: without one, the node stays whole.
        size_t anchor = 0;
        while (anchor < node.meshes->size() && (*node.meshes)[anchor].name != node.anchor) {
            ++anchor;
        }
        if (anchor == node.meshes->size() || kept(shown[anchor]) == 0 ||
            kept(shown[anchor]) == shown[anchor].size()) {
            continue;
        }
        auto splitOff = [&node](Mesh &m, const std::vector<bool> &marks) {
            node.hidden->push_back(SplitOffTriangles(m, marks, m.name + kOpenHiddenSuffix));
        };
        splitOff((*node.meshes)[anchor], shown[anchor]);
        for (size_t i = 0; i < node.meshes->size(); ++i) {
            if (i != anchor && kept(shown[i]) < shown[i].size()) {
                splitOff((*node.meshes)[i], shown[i]);
            }
        }
        // A mesh wholly hidden has gone into the part.
        node.meshes->erase(std::remove_if(node.meshes->begin(), node.meshes->end(),
                                          [](const Mesh &m) { return m.triangles.empty(); }),
                           node.meshes->end());
        for (size_t i = 0; node.named != nullptr && i < node.named->size(); ++i) {
            if (kept(namedShown[i]) > 0 && kept(namedShown[i]) < namedShown[i].size()) {
                splitOff((*node.named)[i], namedShown[i]);
            }
        }
    }
}

// Splits off what of the eyelids the animal holding its mouth open never
// shows, blinking or not (mostly their inner side, behind the eyeballs), into
// a part inside each lid named like it with kOpenHiddenSuffix. The lids turn
// on their own, so they hide nothing here. The poses sample the blink a
// quarter of a degree apart (a lid's rim moves about a sixth of a reference
// pixel between two) over the wobble, half a degree apart (which moves the
// lids and what hides them, the head and the eyeballs, together), judged
// with the held-open margins.
void SplitOffLidsOpenHidden(CrocodileBuilder &croc)
{
    std::vector<std::vector<Matrix4>> poses;
    for (float wobble = -kGameWobble; wobble <= kGameWobble + 0.01f; wobble += 0.5f * kGameWobble) {
        for (int step = 0; step <= static_cast<int>(-4.0f * Snapmaw::kDeepestBlink); ++step) {
            poses.push_back(Pose(GameOpenRoot(), kGameFullOpening + wobble, -0.25f * static_cast<float>(step)));
        }
    }
    const size_t first = BakedMeshes(croc).size();
    const std::vector<BakeTarget> lids = {{&croc.lid[0], BakeLidL, true}, {&croc.lid[1], BakeLidR, true}};
    const std::vector<std::vector<bool>> seen = SeenInPoses(croc, poses, kHeldOpenMargin, lids);
    for (int side = 0; side < 2; ++side) {
        const std::vector<bool> &shown = seen[first + static_cast<size_t>(side)];
        const long kept = std::count(shown.begin(), shown.end(), true);
        if (kept > 0 && static_cast<size_t>(kept) < shown.size()) {
            Mesh &lid = croc.lid[side];
            croc.lidOpenHidden[side] = SplitOffTriangles(lid, shown, lid.name + kOpenHiddenSuffix);
        }
    }
}

// Splits off what of each shadow plate the animal covers while it holds its
// mouth open into a part of its own inside (named with kOpenHiddenSuffix),
// which the game hides then, as it does the animal's own; then simplifies the
// plates. Answers the ground's meshes, then the head's: each plate, and its
// hidden part where it has one.
std::vector<std::vector<Mesh>> SplitOffShadowOpenHidden(CrocodileBuilder &croc, ShadowPlates &outlines)
{
    // Split on the outlines' fine grid, before either half is simplified:
    // the halves meet along the same edges, and simplifying keeps open
    // borders in place, so together they cover what the whole plate did.
    // Each plate is looked at on its own: only the animal hides it (where the
    // plates overlap, the one drawn first shows, with its own rounding).
    const size_t first = BakedMeshes(croc).size();
    std::vector<std::vector<Mesh>> plates(2);
    for (size_t i = 0; i < 2; ++i) {
        Mesh &plate = i == 0 ? outlines.ground : outlines.head;
        const BakeTarget target = {&plate, i == 0 ? BakeShadowRoot : BakeShadowHead, false};
        const std::vector<bool> shown = SeenInPoses(croc, HeldOpenPoses(), kHeldOpenMargin, {target})[first];
        plates[i].push_back(plate);
        // A plate wholly hidden or wholly shown stays whole.
        if (std::count(shown.begin(), shown.end(), true) > 0 && std::count(shown.begin(), shown.end(), false) > 0) {
            plates[i].push_back(SplitOffTriangles(plates[i][0], shown, plate.name + kOpenHiddenSuffix));
        }
    }
    // Flat shapes need no more triangles than their outlines ask for.
    for (std::vector<Mesh> &halves : plates) {
        for (Mesh &m : halves) {
            Decimate(m, 0, 0.3f);
            for (Vector3 &n : m.normals) {
                n = Vector3(0, 1, 0);
            }
        }
    }
    return plates;
}

} // namespace ModelGen
