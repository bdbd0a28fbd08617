/*
 * Turns the finished crocodile and shadow meshes into the three texts of a ModelFiles: OBJ
 * geometry, material library and hierarchy. Each mesh is added to the OBJ, while a parallel string
 * records where it hangs. In that string "parent" opens a node inside the current one, "- " puts a
 * mesh into it and "root" returns to the top, so the order of the lines decides the nesting.
 */
#include "CrocodileOutput.h"

#include "ObjWriter.h"
#include "game/pose/CrocodilePose.h"

namespace ModelGen {

namespace {

std::vector<MaterialSpec> CrocodileMaterials()
{
    return {
        {"haut", 0.36f, 0.80f, 0.24f, 35.0f},
        {"schuppe", 0.20f, 0.56f, 0.16f, 35.0f},
        {"bauch", 1.0f, 0.92f, 0.62f, 25.0f},
        {"mund", 0.90f, 0.40f, 0.48f, 50.0f},
        {"zunge", 0.92f, 0.28f, 0.38f, 70.0f},
        {"zahn", 1.0f, 0.96f, 0.84f, 80.0f},
        {"lippe", 0.16f, 0.44f, 0.13f, 40.0f},
        {"augenweiss", 1.0f, 1.0f, 1.0f, 90.0f},
        {"pupille", 0.06f, 0.06f, 0.10f, 100.0f},
        {"nase", 0.10f, 0.22f, 0.06f, 20.0f},
    };
}


// The hierarchy lines that make a node's open-hidden part inside the node:
// the part (made from its first mesh) and its other meshes.
std::string OpenHiddenPartLines(const std::vector<Mesh> &hidden)
{
    // Meshes a and b give "parent a" and then "- b"; an empty list gives no text. The part is left
    // open, so the caller has to write "root" before starting anything outside it.
    std::string lines;
    for (size_t i = 0; i < hidden.size(); ++i) {
        lines += (i == 0 ? "parent " : "- ") + hidden[i].name + "\n";
    }
    return lines;
}

} // namespace

ModelFiles CrocodileFiles(const CrocodileBuilder &croc, const std::string &libraryName)
{
    ObjWriter obj(libraryName);
    std::string hir;
    for (const Mesh &m : croc.rootMeshes) {
        obj.Add(m);
        hir += "- " + m.name + "\n";
    }
    // The open-hidden parts' meshes; the hierarchy places each part in its
    // node, after the node's own meshes.
    for (const std::vector<Mesh> *hidden : {&croc.rootOpenHidden, &croc.jawOpenHidden, &croc.headOpenHidden}) {
        for (const Mesh &m : *hidden) {
            obj.Add(m);
        }
    }
    if (!croc.rootOpenHidden.empty()) {
        hir += OpenHiddenPartLines(croc.rootOpenHidden) + "root\n";
    }
    // The lower jaw and its teeth.
    hir += "parent Unterkiefer\n";
    for (const Mesh &m : croc.jawMeshes) {
        obj.Add(m);
        // The mesh that bears the node's own name goes into the OBJ but gets no child line under
        // the node.
        if (m.name != Snapmaw::kLowerJawPart) {
            hir += "- " + m.name + "\n";
        }
    }
    for (const Mesh &m : croc.lowerTeeth) {
        obj.Add(m);
        hir += "- " + m.name + "\n";
    }
    // This comes last in the jaw: a "- " line written after it would land in the hidden part
    // instead of the jaw.
    if (!croc.jawOpenHidden.empty()) {
        hir += OpenHiddenPartLines(croc.jawOpenHidden);
    }
    // The head with its upper teeth, eyes and eyelids.
    hir += "root\nparent Kopf\n";
    for (const Mesh &m : croc.headMeshes) {
        obj.Add(m);
        if (m.name != Snapmaw::kHeadPart) {
            hir += "- " + m.name + "\n";
        }
    }
    for (const Mesh &m : croc.upperTeeth) {
        obj.Add(m);
        hir += "- " + m.name + "\n";
    }
    if (!croc.headOpenHidden.empty()) {
        hir += OpenHiddenPartLines(croc.headOpenHidden);
    }
    for (int side = 0; side < 2; ++side) {
        obj.Add(croc.eye[side]);
        obj.Add(croc.pupil[side]);
        obj.Add(croc.glint[side]);
        obj.Add(croc.lid[side]);
        // Starting again from the top closes whatever was open, here the head's hidden part or the
        // previous lid.
        hir += "root\nparent Kopf\nparent " + croc.eye[side].name + "\n";
        hir += "- " + croc.pupil[side].name + "\n- " + croc.glint[side].name + "\n";
        // Without this return to the top the lid would hang on the eye and turn with it.
        hir += "root\nparent Kopf\nparent " + croc.lid[side].name + "\n";
        if (!croc.lidOpenHidden[side].triangles.empty()) {
            obj.Add(croc.lidOpenHidden[side]);
            hir += "parent " + croc.lidOpenHidden[side].name + "\n";
        }
    }
    hir += "root\n";
    return {obj.Text(), MaterialLibraryText(CrocodileMaterials()), hir};
}

ModelFiles ShadowFiles(const std::vector<std::vector<Mesh>> &plates, const std::string &libraryName)
{
    ObjWriter obj(libraryName);
    for (const std::vector<Mesh> &halves : plates) {
        for (const Mesh &m : halves) {
            obj.Add(m);
        }
    }
    std::string hir = std::string("- ") + Snapmaw::kShadowPart + "\n";
    // plates needs two entries, the ground's and then the head's. A second mesh in either is its
    // split-off half and becomes a nested part.
    if (plates[0].size() == 2) {
        hir += "parent " + plates[0][1].name + "\nroot\n";
    }
    hir += "parent Kopf\n";
    if (plates[1].size() == 2) {
        hir += "parent " + plates[1][1].name + "\n";
    }
    hir += "root\n";
    return {obj.Text(), MaterialLibraryText({{"schatten", 0.0f, 0.0f, 0.0f, 100.0f}}), hir};
}

} // namespace ModelGen
