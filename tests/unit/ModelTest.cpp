// Reading models from OBJ text, material libraries and hierarchy files, and
// the part tree they build; no GL context is needed for any of it.
#include "engine/core/Report.h"
#include "engine/data/FileData.h"
#include "engine/data/Resources.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/WavefrontParser.h"

#include "tests/support/ResourceFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Tolva;
namespace fs = std::filesystem;

namespace {

// Files a model names, served from memory; remembers what was asked for.
struct Files {
    std::map<std::string, std::string> texts;
    // Paths in the order of asking, including those that were not found, so tests can check both
    // where the parser looks and how often.
    std::vector<std::string> asked;

    // A static function with a user pointer, because the parser takes a plain callback. The
    // request is noted before the look-up, and false means that the file does not exist, which is
    // how most tests here go without a hierarchy file.
    static bool Read(const char *path, StringDyn &text, void *user)
    {
        auto *files = static_cast<Files *>(user);
        files->asked.push_back(path);
        const auto found = files->texts.find(path);
        if (found == files->texts.end()) {
            return false;
        }
        text.Assign(found->second.c_str());
        return true;
    }
};

// Models are reference counted and the tree may hold them too, so the unique_ptr gives back its
// one reference where it would otherwise delete the object.
struct ReleaseModel {
    void operator()(Model *model) const { model->Release(); }
};
using ModelPtr = std::unique_ptr<Model, ReleaseModel>;

// Reads `text` as the file "dir/m.obj", with the other files in `files`.
ModelPtr Read(const std::string &text, Files *files = nullptr, MaterialArray *materials = nullptr)
{
    Files none;
    Files *used = files != nullptr ? files : &none;
    ModelPtr model(new Model(HashName("m")));
    WavefrontParser parser(Files::Read, used);
    parser.Read(model.get(), text.c_str(), "dir/m.obj");
    // The parser holds the materials and is gone when this function returns. The extra reference
    // taken here keeps them alive for the caller, who may look at them even after the model has
    // been released.
    if (materials != nullptr) {
        for (unsigned i = 0; i < parser.Materials().Count(); ++i) {
            parser.Materials()[i]->AddRef();
            materials->Add(parser.Materials()[i]);
        }
    }
    return model;
}

std::vector<int> IndicesOf(const Mesh *mesh)
{
    const IndexList<unsigned short> &list = mesh->Indices();
    std::vector<int> out;
    for (int i = 0; i < list.Count(); ++i) {
        // Indices() has no const form, so the cast is needed to reach the numbers of a const mesh;
        // they are only read. Widening to int lets tests compare them with plain literals.
        out.push_back(const_cast<IndexList<unsigned short> &>(list).Indices()[i]);
    }
    return out;
}

// The floats of vertex `v` at byte offset `offset` in a list of this layout.
template <class List>
std::vector<float> Floats(const Mesh *mesh, int v, int offset, int count)
{
    // List must be the class the mesh really uses, since its stride decides where a vertex begins;
    // callers check this with a dynamic_cast first. The bytes are copied out with memcpy so that
    // no float is read through a byte pointer.
    const unsigned char *at = mesh->Vertices()->Data() + v * List::kStride + offset;
    std::vector<float> out(static_cast<size_t>(count));
    std::memcpy(out.data(), at, sizeof(float) * static_cast<size_t>(count));
    return out;
}

// Writes the object line and three positions but no face, so callers can add faces with the
// numbering they need.
std::string Triangle(const char *name, float x)
{
    return std::string("o ") + name + "\nv " + std::to_string(x) + " 0 0\nv " + std::to_string(x + 1) +
           " 0 0\nv " + std::to_string(x) + " 1 0\n";
}

// Three triangles' objects in a row, with faces counted from the file start.
std::string Objects(const std::vector<std::string> &names)
{
    std::string text;
    int base = 1;
    for (const std::string &name : names) {
        text += Triangle(name.c_str(), 0.0f) + "f " + std::to_string(base) + " " + std::to_string(base + 1) + " " +
                std::to_string(base + 2) + "\n";
        base += 3;
    }
    return text;
}

} // namespace

// Objects without texture coordinates or normals take the short way: positions are stored as they
// come, without welding, and a face index only has the object's first position subtracted. First
// has five positions, so index 8 in Second becomes 8 - 6 = 2.
TEST(ModelReading, PositionOnlyObjectsKeepEveryPositionAndFileWideIndices)
{
    Files files;
    const ModelPtr model = Read("# two objects\n"
                                "o First\n"
                                "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 9 9 9\n"
                                "f 2 3 4 1\n"
                                "o Second\n"
                                "v 5 0 0\nv 6 0 0\nv 6 1 0\n"
                                "f 8 6 7\n",
                                &files);
    ASSERT_EQ(model->Meshes().Count(), 2u);
    EXPECT_TRUE(model->Children().Count() == 0);
    // Without a hierarchy file the meshes stay where they are; it was looked for beside the model.
    EXPECT_EQ(files.asked, std::vector<std::string>{"dir/m_hir"});

    const Mesh *first = model->Meshes()[0];
    EXPECT_EQ(first->Id(), HashName("First"));
    ASSERT_NE(dynamic_cast<VertexList3D *>(first->Vertices()), nullptr);
    EXPECT_EQ(first->Vertices()->Count(), 5); // the unused position is kept too
    // A quad (a, b, c, d) is stored as (b, c, a) and (a, c, d).
    EXPECT_EQ(IndicesOf(first), (std::vector<int>{2, 3, 1, 1, 3, 0}));
    EXPECT_EQ(first->GetMaterial(), nullptr);

    const Mesh *second = model->Meshes()[1];
    EXPECT_EQ(second->Id(), HashName("Second"));
    EXPECT_EQ(second->Vertices()->Count(), 3);
    EXPECT_EQ(IndicesOf(second), (std::vector<int>{2, 0, 1}));
    EXPECT_FLOAT_EQ(second->Vertices()->Position(2).x, 6.0f);
    EXPECT_FLOAT_EQ(second->Vertices()->Position(2).y, 1.0f);
}

// A corner of the cube belongs to three faces with different normals, so it cannot be one vertex.
// Only the two triangles of the same quad share corners, which makes 4 vertices and 6 indices for
// a face, or 24 and 36 in all.
TEST(ModelReading, CubeCornersWeldIntoSharedVertices)
{
    // 8 positions, 6 normals, 4 texture coordinates, 6 quads.
    const float p[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const float n[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
    const float t[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const int faces[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5}, {4, 8, 7, 3}, {1, 5, 8, 4}, {2, 3, 7, 6}};
    std::string text = "o Cube\n";
    for (const auto &v : p) {
        text += "v " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + "\n";
    }
    for (const auto &v : t) {
        text += "vt " + std::to_string(v[0]) + " " + std::to_string(v[1]) + "\n";
    }
    for (const auto &v : n) {
        text += "vn " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + "\n";
    }
    for (int f = 0; f < 6; ++f) {
        text += "f";
        for (int c = 0; c < 4; ++c) {
            // The texture index follows the corner and the normal index follows the face, both
            // counted from 1. The second corner of the first face, for example, is written 4/2/1.
            text += " " + std::to_string(faces[f][c]) + "/" + std::to_string(c + 1) + "/" + std::to_string(f + 1);
        }
        text += "\n";
    }
    const ModelPtr model = Read(text);
    ASSERT_EQ(model->Meshes().Count(), 1u);
    const Mesh *cube = model->Meshes()[0];
    ASSERT_NE(dynamic_cast<VertexList3DTN *>(cube->Vertices()), nullptr);
    const std::vector<int> indices = IndicesOf(cube);
    ASSERT_EQ(indices.size(), 36u);
    EXPECT_EQ(cube->Vertices()->Count(), 24);

    // Every stored corner's vertex carries that corner's position, texture
    // coordinates and normal, and numbers count up in order of first use.
    const int order[6] = {1, 2, 0, 0, 2, 3};
    int next = 0;
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 6; ++k) {
            const int c = order[k];
            const int v = indices[static_cast<size_t>(f * 6 + k)];
            // next is one more than the highest vertex number seen so far. A number may repeat an
            // earlier one or be exactly next, so new vertices are numbered without gaps.
            EXPECT_LE(v, next);
            next = std::max(next, v + 1);
            const float *pos = p[faces[f][c] - 1];
            // Comparing floats exactly works here because the inputs are 0, 1 and -1, which
            // survive the way through text unchanged.
            EXPECT_EQ(Floats<VertexList3DTN>(cube, v, 0, 3), (std::vector<float>{pos[0], pos[1], pos[2]}));
            EXPECT_EQ(Floats<VertexList3DTN>(cube, v, VertexList3DTN::kTexCoordOffset, 2),
                      (std::vector<float>{t[c][0], t[c][1]}));
            EXPECT_EQ(Floats<VertexList3DTN>(cube, v, VertexList3DTN::kNormalOffset, 3),
                      (std::vector<float>{n[f][0], n[f][1], n[f][2]}));
        }
    }
}

TEST(ModelReading, CornerFormsFollowTheObjectsData)
{
    // Two triangles sharing an edge; shared corners weld when all their indices agree.
    struct Case {
        const char *data;
        const char *faces;
        int vertices;
        bool texture;
        bool normals;
    };
    // Both triangles use positions 2 and 3. In the first and last case all indices agree at those
    // corners, leaving 4 vertices. In the second case corner 3 appears as 3/1 and as 3/2, so it is
    // stored twice and the count is 5.
    const Case cases[] = {
        {"vn 0 0 1\n", "f 1//1 2//1 3//1\nf 3//1 2//1 4//1\n", 4, false, true},
        {"vt 0 0\nvt 1 1\n", "f 1/1 2/1 3/1\nf 3/2 2/1 4/1\n", 5, true, false},
        {"vt 0 0\nvn 0 0 1\n", "f 1/1/1 2/1/1 3/1/1\nf 3/1/1 2/1/1 4/1/1\n", 4, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.faces);
        const ModelPtr model = Read(std::string("o Q\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n") + c.data + c.faces);
        ASSERT_EQ(model->Meshes().Count(), 1u);
        const Mesh *mesh = model->Meshes()[0];
        const VertexListBase *list = mesh->Vertices();
        EXPECT_EQ(list->Count(), c.vertices);
        // The kind of vertex list follows from the data the object has: both flags give the list
        // with texture and normals, one flag gives the list with that part alone. The other two
        // casts must then fail.
        EXPECT_EQ(dynamic_cast<const VertexList3DTN *>(list) != nullptr, c.texture && c.normals);
        EXPECT_EQ(dynamic_cast<const VertexList3DT *>(list) != nullptr, c.texture && !c.normals);
        EXPECT_EQ(dynamic_cast<const VertexList3DN *>(list) != nullptr, !c.texture && c.normals);
        EXPECT_EQ(IndicesOf(mesh).size(), 6u);
        // The sixth index is the last corner of the second triangle, position 4 at (1, 1, 0).
        // Reading its y checks that the index leads to the right position after welding.
        EXPECT_FLOAT_EQ(list->Position(IndicesOf(mesh)[5]).y, 1.0f);
    }
}

TEST(ModelReading, MaterialsFromTheLibraryAndFaceRuns)
{
    Files files;
    // Ns is limited to 0..1000 and multiplied by 1.28: 96.078431 gives 122.98, 2000 is cut to 1000
    // and gives 1280, and -4 gives 0.
    files.texts["dir/m.mtl"] = "newmtl red\nKd 1 0 0\nNs 96.078431\n"
                               "newmtl blue\nKd 0 0 1\nNs 2000\n"
                               "newmtl dull\nNs -4\nmap_Kd unregistered.png\n";
    MaterialArray materials;
    // An object keeps its first run of faces and the material chosen for it. A then has one
    // triangle in red, although blue is a known material. The faces of B begin at 5 because A has
    // four positions.
    const ModelPtr model = Read("mtllib m.mtl\n"
                                "o A\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
                                "usemtl red\nf 1 2 3\n"
                                "usemtl blue\nf 2 4 3\n" // a second run of faces: dropped
                                "o B\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                "usemtl nothing\nf 5 6 7\n",
                                &files, &materials);
    // The hierarchy file is looked for twice, once after the library and once after the model
    // itself. The library comes first because it is read when its line is reached.
    EXPECT_EQ(files.asked, (std::vector<std::string>{"dir/m.mtl", "dir/m_hir", "dir/m_hir"}));

    ASSERT_EQ(materials.Count(), 3u);
    const Material *red = materials[0];
    EXPECT_EQ(red->Id(), HashName("red"));
    EXPECT_EQ(std::vector<float>(red->Diffuse(), red->Diffuse() + 4), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(std::vector<float>(red->Specular(), red->Specular() + 4), (std::vector<float>{1, 1, 1, 1}));
    // Ns 0..1000 maps onto 0..1280, beyond GL's usual 128 on purpose.
    EXPECT_NEAR(red->Shininess(), 122.98f, 0.01f);
    EXPECT_FLOAT_EQ(materials[1]->Shininess(), 1280.0f);
    EXPECT_FLOAT_EQ(materials[2]->Shininess(), 0.0f);
    EXPECT_EQ(materials[2]->GetTexture(), nullptr); // the registry does not know the texture
    // The material dull states no Kd, so its diffuse colour keeps the starting value 1, as the
    // specular colour of red does.
    EXPECT_FLOAT_EQ(materials[2]->Diffuse()[0], 1.0f);

    ASSERT_EQ(model->Meshes().Count(), 2u);
    EXPECT_EQ(model->Meshes()[0]->GetMaterial(), red);
    EXPECT_EQ(IndicesOf(model->Meshes()[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(model->Meshes()[1]->GetMaterial(), nullptr); // a name not read before
}

TEST(ModelReading, HierarchyFileBuildsPartsAndDropsUnattachedMeshes)
{
    Files files;
    // A "-" line attaches a mesh to the current part, "parent" enters a part and creates it with
    // the mesh of that name if needed, and "root" goes back to the top. A "del" line makes the
    // reader forget a mesh, so naming it later attaches nothing.
    files.texts["dir/m_hir"] = "- Body\n"
                               "parent Head\n"
                               "- Eye\n"
                               "parent Eye\n" // a part two levels down; Head gives the mesh up
                               "root\n"
                               "del Spare\n"
                               "- Spare\n"  // forgotten: attaches nothing
                               "- Ghost\n"  // never read: nothing
                               "parent Jaw\n"
                               "- Tooth\n"
                               "root\n"
                               "parent Head\n" // enters the existing part
                               "- Body\n";
    const ModelPtr model = Read(Objects({"Body", "Head", "Eye", "Jaw", "Tooth", "Spare", "Junk"}), &files);

    // Once a hierarchy file is used, the root keeps only the meshes attached to it by name. Junk
    // is not mentioned at all and is dropped, while Head, Eye, Jaw and Tooth live in their parts.
    ASSERT_EQ(model->Meshes().Count(), 1u);
    EXPECT_EQ(model->Meshes()[0]->Id(), HashName("Body"));
    ASSERT_EQ(model->Children().Count(), 2u);

    Model *head = model->Children()[0];
    EXPECT_EQ(head->Id(), HashName("Head"));
    ASSERT_EQ(head->Meshes().Count(), 2u);
    EXPECT_EQ(head->Meshes()[0]->Id(), HashName("Head"));
    EXPECT_EQ(head->Meshes()[1], model->Meshes()[0]); // one mesh shared by two nodes
    // The two references belong to the root and to Head. The parser's own have been given back by
    // now, which is also why a mesh that no part holds does not survive.
    EXPECT_EQ(head->Meshes()[1]->RefCount(), 2);

    Model *eye = model->FindPart(HashName("Eye"));
    ASSERT_NE(eye, nullptr);
    ASSERT_EQ(head->Children().Count(), 1u);
    EXPECT_EQ(head->Children()[0], eye);
    ASSERT_EQ(eye->Meshes().Count(), 1u);
    EXPECT_EQ(eye->Meshes()[0]->Id(), HashName("Eye"));

    Model *jaw = model->FindPart(HashName("Jaw"));
    ASSERT_NE(jaw, nullptr);
    ASSERT_EQ(jaw->Meshes().Count(), 2u);
    EXPECT_EQ(jaw->Meshes()[1]->Id(), HashName("Tooth"));
    EXPECT_EQ(jaw->FindMesh(HashName("Tooth")), jaw->Meshes()[1]);
    // FindMesh does not look upward: Body hangs on the root and on Head, so Jaw does not find it.
    EXPECT_EQ(jaw->FindMesh(HashName("Body")), nullptr);

    // Nothing holds Spare or Junk any more.
    std::vector<Model *> nodes = {model.get(), head, eye, jaw};
    for (Model *node : nodes) {
        EXPECT_EQ(node->FindMesh(HashName("Spare")), nullptr);
        EXPECT_EQ(node->FindMesh(HashName("Junk")), nullptr);
    }
    EXPECT_EQ(model->FindPart(HashName("Spare")), nullptr);
    for (unsigned i = 0; i < model->Meshes().Count(); ++i) {
        EXPECT_GE(model->Meshes()[i]->RefCount(), 1);
    }

    // A file without an extension: the dot of a folder is left alone.
    Files plain;
    // The file name has no extension, and the only dot near the end of the path is in the folder
    // name. Cutting at that dot would ask for "./res_hir". The empty text adds no mesh, yet the
    // hierarchy file is still looked for.
    Model *bare = new Model(0);
    WavefrontParser(Files::Read, &plain).Read(bare, "", "./res.d/plain");
    bare->Release();
    EXPECT_EQ(plain.asked, std::vector<std::string>{"./res.d/plain_hir"});

    // The identity matrix at creation, as glMultMatrixf takes it.
    EXPECT_EQ(std::vector<float>(eye->LocalMatrix().Data(), eye->LocalMatrix().Data() + 16),
              (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

TEST(ModelParts, FindPartPrefersDirectChildrenThenEarlierSubtrees)
{
    // Three parts will carry this id: one two levels below A, one directly below B and one
    // directly below the root. Only their place in the tree decides which is found.
    const NameHash wanted = HashName("Tooth");
    ModelPtr root(new Model(0));
    Model *a = new Model(HashName("A"));
    Model *b = new Model(HashName("B"));
    Model *deepInA = new Model(wanted);
    Model *deepInB = new Model(wanted);
    Model *deeperInA = new Model(HashName("C"));
    root->AddChild(a);
    root->AddChild(b);
    a->AddChild(deeperInA);
    deeperInA->AddChild(deepInA); // A's whole subtree is searched before B
    b->AddChild(deepInB);
    EXPECT_EQ(root->FindPart(wanted), deepInA);
    Model *direct = new Model(wanted);
    root->AddChild(direct);
    // The direct child was added last and still wins, because a node checks all its own children
    // before it goes down into the first of them.
    EXPECT_EQ(root->FindPart(wanted), direct);
    EXPECT_EQ(root->FindPart(HashName("nowhere")), nullptr);
    // A node refuses itself as a child; accepting it would make a loop that a search could not
    // leave and a reference that would not be given back.
    EXPECT_FALSE(a->AddChild(a));
    for (Model *m : {a, b, deepInA, deepInB, deeperInA, direct}) {
        // Creation gives one reference and AddChild takes another. After this loop the tree alone
        // holds the nodes, so the pointers stay valid only as long as root lives.
        m->Release(); // the tree keeps its own references
    }
    EXPECT_EQ(root->FindPart(HashName("C")), deeperInA);

    // Game code assembles nodes around meshes it takes from a part.
    Mesh *mesh = new Mesh(HashName("Zahn1"));
    a->AddMesh(mesh);
    Model *node = new Model(0);
    node->AddMesh(mesh);
    a->AddChild(node);
    node->Release();
    EXPECT_TRUE(a->RemoveMesh(mesh));
    EXPECT_FALSE(a->RemoveMesh(mesh));
    EXPECT_EQ(mesh->RefCount(), 2);
    mesh->Release();
    // Only the node's own list is emptied. The child still holds the last reference to the mesh,
    // since this function has given its own back.
    a->ClearMeshes();
    EXPECT_EQ(node->Meshes().Count(), 1u); // children keep their meshes
}

// Input outside the subset, and input that tries to make the reader leave its
// arrays: the bad line is refused and the rest still loads.
TEST(ModelReading, MalformedInputIsRefusedLineByLine)
{
    // Four positions, so 1 to 4 are valid indices and 5 is the first beyond the object. Cases that
    // add vt or vn lines change what a corner must contain.
    const std::string tri = "o A\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n";
    struct Case {
        const char *what;
        std::string text;
        std::vector<int> indices; // of the first mesh
        unsigned meshes;
    };
    // Most cases pair a bad line with a good one, so the expected indices show both that the bad
    // face left nothing behind and that reading went on. "f 1 2 5" followed by "f 4 2 3", for
    // example, leaves just 3, 1, 2. Faces with more than four corners form a fan from the first
    // corner, and triangles that repeat a corner are kept.
    const Case cases[] = {
        {"index beyond the object", tri + "f 1 2 5\nf 4 2 3\n", {3, 1, 2}, 1},
        {"index far beyond", tri + "f 1 2 99999999999999999999999\nf 1 2 3\n", {0, 1, 2}, 1},
        {"zero index", tri + "f 0 1 2\nf 1 2 3\n", {0, 1, 2}, 1},
        {"negative index", tri + "f -1 -2 -3\nf 1 2 3\n", {0, 1, 2}, 1},
        {"index into the previous object", tri + "f 1 2 3\no B\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 5 6\nf 5 6 7\n",
         {0, 1, 2}, 2},
        {"face and vertices before any object", "v 7 7 7\nf 1 1 1\n" + tri + "f 1 2 3\n", {0, 1, 2}, 1},
        {"more than four corners: a fan", tri + "f 1 2 3 4 1 2\n", {0, 1, 2, 0, 2, 3, 0, 3, 0, 0, 0, 1}, 1},
        {"too few corners", tri + "f 1 2\nf 1\nf\nf 1 2 3\n", {0, 1, 2}, 1},
        {"a corner that is not a number", tri + "f 1 x 3\nf 1 2 3\n", {0, 1, 2}, 1},
        {"missing texture index", tri + "vt 0 0\nf 1/ 2/1 3/1\nf 1/1 2/1 3/1\n", {0, 1, 2}, 1},
        {"missing normal index", tri + "vn 0 0 1\nf 1/1 2//1 3//1\nf 1//1 2//1 3//1\n", {0, 1, 2}, 1},
        {"no line end at the end", tri + "f 1 2 3", {0, 1, 2}, 1},
        {"carriage returns", "o A\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n", {0, 1, 2}, 1},
        {"object without faces before another", "o Bare\nv 1 1 1\n" + tri + "f 2 3 4\n", {0, 1, 2}, 1},
        {"keyword-only lines at the end", tri + "f 1 2 3\nusemtl\nmtllib\nnewmtl\nKd\nNs\no", {0, 1, 2}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ModelPtr model = Read(c.text);
        // An object without faces that is followed by another adds no mesh, though its positions
        // still count in the file-wide numbering. A bare "o" at the very end does add one, hence
        // the 2 in the last case.
        ASSERT_EQ(model->Meshes().Count(), c.meshes);
        EXPECT_EQ(IndicesOf(model->Meshes()[0]), c.indices);
        EXPECT_EQ(model->Meshes()[0]->Id(), HashName("A"));
    }
}

TEST(ModelReading, BlankLinesAndCommentsKeepRunsAndPolygonsBecomeFans)
{
    // A comment inside the run of positions, a blank line (also CR LF) inside the faces.
    const ModelPtr model = Read("o A\nv 0 0 0\n# note\nv 1 0 0\n\r\nv 0 1 0\nv 5 5 5\nf 1 2 3\n\n  \nf 2 3 4\n");
    ASSERT_EQ(model->Meshes().Count(), 1u);
    const VertexListBase *list = model->Meshes()[0]->Vertices();
    ASSERT_EQ(list->Count(), 4);
    const float expected[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}};
    for (int i = 0; i < 4; ++i) {
        const Vector3 p = list->Position(i);
        EXPECT_EQ((std::vector<float>{p.x, p.y, p.z}),
                  (std::vector<float>{expected[i][0], expected[i][1], expected[i][2]}))
            << i;
    }
    EXPECT_EQ(IndicesOf(model->Meshes()[0]), (std::vector<int>{0, 1, 2, 1, 2, 3}));

    // A 66-corner polygon: 64 triangles, a fan from its first corner; a
    // pentagon with a bad fifth corner is refused whole.
    std::string polygon = "o P\n";
    // A polygon with n corners gives n - 2 triangles, so 66 corners make 64. The length goes well
    // beyond what a fixed buffer of a few corners could take.
    std::string face = "f";
    for (int i = 0; i < 66; ++i) {
        polygon += "v " + std::to_string(i) + " 0 0\n";
        face += " " + std::to_string(i + 1);
    }
    // The second face has five corners and the last one, 99, is outside the 66 positions. Its
    // first three triangles would be valid, so the count of 64 * 3 shows that corners are checked
    // before any triangle is stored.
    const ModelPtr fan = Read(polygon + face + "\nf 1 2 3 4 99\n");
    ASSERT_EQ(fan->Meshes().Count(), 1u);
    const std::vector<int> indices = IndicesOf(fan->Meshes()[0]);
    ASSERT_EQ(indices.size(), 64u * 3);
    for (int t = 0; t < 64; ++t) {
        EXPECT_EQ(std::vector<int>(indices.begin() + 3 * t, indices.begin() + 3 * t + 3),
                  (std::vector<int>{0, t + 1, t + 2}));
    }
}

namespace {

struct Notices {
    std::vector<std::string> lines; // "path:line: what"
    // Path, line and message are joined into a string at once, so the list does not depend on how
    // long the notice itself lives. The user pointer is the Notices object given to
    // SetNoticeHandler.
    static void Take(const WavefrontParser::Notice &notice, void *user)
    {
        static_cast<Notices *>(user)->lines.push_back(std::string(notice.path) + ":" + std::to_string(notice.line) +
                                                      ": " + notice.what);
    }
};

} // namespace

// Lines outside the subset are still dropped, but never in silence: every one
// reaches the notice handler with its file and line, and without a handler
// the first of each file goes to the standard error.
TEST(ModelReading, DroppedLinesAreToldWithFileAndLine)
{
    const std::string quad = "o A\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"; // lines 1-5
    struct Case {
        std::string text;
        std::vector<std::string> notices;
    };
    const Case cases[] = {
        {quad + "f 1 2 3\nusemtl red\nf 2 4 3\nf 1 2 4\n",
         {"dir/m.obj:8: dropped faces after 'usemtl' (outside the supported subset)",
          "dir/m.obj:9: dropped faces after 'usemtl' (outside the supported subset)"}},
        {quad + "f 1 2 3\ng part\ns 1\nf 2 4 3\n",
         {"dir/m.obj:9: dropped faces after 'g' (outside the supported subset)"}},
        {quad + "vn 0 0 1\nf 1 2 3\nf 1//1 2//1 3//1\n",
         {"dir/m.obj:7: dropped a face whose corners do not match the object's data (p, p/t, p//n or p/t/n)"}},
        {quad + "f 1/1 2/1 3/1\n", {"dir/m.obj:6: texture or normal indices the object has no data for are not used"}},
        {quad + "f -4 -3 -2\nf 1 2\nf 1 2 9\n",
         {"dir/m.obj:6: dropped a face with a relative (negative) index (outside the supported subset)",
          "dir/m.obj:7: dropped a face with fewer than three corners",
          "dir/m.obj:8: dropped a face with an index outside its object"}},
        {quad + "usemtl  red\nf 1 2 3\n",
         {"dir/m.obj:6: a name after more than one space is read as empty (outside the supported subset)"}},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
         {"dir/m.obj:1: dropped vertex data before the first 'o' object (outside the supported subset)",
          "dir/m.obj:2: dropped vertex data before the first 'o' object (outside the supported subset)",
          "dir/m.obj:3: dropped vertex data before the first 'o' object (outside the supported subset)",
          "dir/m.obj:4: dropped faces before the first 'o' object (outside the supported subset)"}},
        {quad + "f 1 2 3\nv 9 9 9\no B\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 7 8 9\nf 6 7 8\n",
         {"dir/m.obj:7: vertex data after the object's faces is not used (outside the supported subset)",
          "dir/m.obj:12: dropped a face with an index outside its object"}},
        {quad + "# fine\n\nf 1 2 3 4\n", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Notices notices;
        Files none;
        ModelPtr model(new Model(1));
        WavefrontParser parser(Files::Read, &none);
        // The handler has to be in place before Read, which sends its notices while it goes
        // through the text.
        parser.SetNoticeHandler(Notices::Take, &notices);
        parser.Read(model.get(), c.text.c_str(), "dir/m.obj");
        // Whole lists are compared, so a notice too many fails as well. The last case expects
        // none: comments, blank lines and quads are part of the subset.
        EXPECT_EQ(notices.lines, c.notices);
    }

    // Libraries and hierarchy files tell theirs with their own path (the
    // hierarchy file follows the library as well as the model).
    Files files;
    // Two spaces before the name make it read as empty. The same slip is made in the library and
    // in the hierarchy file, and the latter is told twice because that file is read twice.
    files.texts["dir/m.mtl"] = "newmtl  red\n";
    files.texts["dir/m_hir"] = "\nparent  A\n";
    Notices notices;
    ModelPtr model(new Model(1));
    WavefrontParser parser(Files::Read, &files);
    parser.SetNoticeHandler(Notices::Take, &notices);
    parser.Read(model.get(), (std::string("mtllib m.mtl\n") + Objects({"A"})).c_str(), "dir/m.obj");
    EXPECT_EQ(notices.lines,
              (std::vector<std::string>{
                  "dir/m.mtl:1: a name after more than one space is read as empty (outside the supported subset)",
                  "dir/m_hir:2: a name after more than one space is read as empty (outside the supported subset)",
                  "dir/m_hir:2: a name after more than one space is read as empty (outside the supported subset)"}));

    // Without a handler: one line on the standard error per file.
    testing::internal::CaptureStderr();
    Read(quad + "f 1 2 3\nusemtl red\nf 2 4 3\nf 1 2 4\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "snapmaw: dir/m.obj:8: dropped faces after 'usemtl' (outside the supported subset)\n");
}

TEST(ModelReading, AFileWithoutAnyMeshFailsToLoad)
{
    const std::string flat = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const std::string good = Objects({"A"});
    ModelPtr model(new Model(1));
    testing::internal::CaptureStderr();
    // The bytes come from memory and the path serves for messages and for finding neighbouring
    // files. All the positions stand before the first object, so there is no mesh and the load
    // fails.
    EXPECT_FALSE(model->LoadFromFile(FileData("nowhere/flat.obj", flat.data(), flat.size())));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("snapmaw: nowhere/flat.obj:1: "), std::string::npos);
    // The same model object is used again after the failure, which must not have left anything
    // behind: it holds exactly the one mesh of the second text.
    EXPECT_TRUE(model->LoadFromFile(FileData("nowhere/good.obj", good.data(), good.size())));
    EXPECT_EQ(model->Meshes().Count(), 1u);
}

// A model that is only part of what its files describe fails to load, with
// one line naming the file, the line and the fault, as a missing one would.
TEST(ModelReading, PartialModelsFailToLoad)
{
    const std::string three = Objects({"Body", "Head", "Tooth"}); // lines 1-5, 6-10, 11-15
    struct Case {
        const char *what;
        std::string text;
        std::string hierarchy;
        const char *said; // empty when the model loads
    };
    const Case cases[] = {
        {"whole", three, "- Body\nparent Head\n- Tooth\n", ""},
        {"a face outside its object's data", three + "f 1 2 4\n", "", "m.obj:16: dropped a face with an index outside"},
        {"cut inside a face", three.substr(0, three.size() - 3), "", "m.obj:15: the file ends inside a face"},
        {"cut before the last object's faces", Objects({"Body"}) + "o Tooth\nv 1 2 3\nv 2 3 4\n",
         "", "m.obj:8: the file ends before the faces of its last object"},
        {"cut before the objects the hierarchy names", Objects({"Body"}), "- Body\nparent Head\n- Tooth\n",
         "m_hir:2: names a mesh 'Head' that the model does not have"},
        {"a mesh the hierarchy forgot itself", three, "del Tooth\n- Body\n- Tooth\n", ""},
    };
    SetReportProgram("snapmaw");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // All the cases use the same path, so the reports are reset to keep one case from
        // affecting what the next one prints.
        ResetReports();
        const std::string folder = testing::TempDir() + "partial/";
        fs::create_directories(folder);
        // A hierarchy file left by the case before would be picked up by the cases that have none.
        // Removing a file that does not exist is no error.
        fs::remove(folder + "m_hir");
        if (!c.hierarchy.empty()) {
            // The stream is a temporary that closes at the end of the statement, so the text is on
            // disk before the model is loaded.
            std::ofstream(folder + "m_hir") << c.hierarchy;
        }
        const std::string path = folder + "m.obj";
        ModelPtr model(new Model(1));
        testing::internal::CaptureStderr();
        const bool loaded = model->LoadFromFile(FileData(path.c_str(), c.text.data(), c.text.size()));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, c.said[0] == 0);
        if (!loaded) {
            // The first line break must be the last character, which allows exactly one line of
            // output for a model that is refused.
            EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
            EXPECT_NE(said.find(std::string("snapmaw: ") + folder + c.said), std::string::npos) << said;
            EXPECT_NE(said.find("; the model is not used"), std::string::npos) << said;
            // A refused model is emptied completely, parts included, so a caller that ignores the
            // result cannot draw half of it.
            EXPECT_EQ(model->Meshes().Count() + model->Children().Count(), 0u);
        }
    }
    SetReportProgram("tolva");
}

TEST(ModelReading, MalformedNumbersStayInTheirLine)
{
    // A vertex line with a missing number keeps its place (later numbers are
    // unchanged) and holds zeros; numbers are never taken from the next line.
    const ModelPtr model = Read("o A\nv 1 2\nv 4 5 6\nv 1e999 -1e999 nan\nv 7 8 9\nf 1 2 3\nf 1 3 4\n");
    ASSERT_EQ(model->Meshes().Count(), 1u);
    const VertexListBase *list = model->Meshes()[0]->Vertices();
    ASSERT_EQ(list->Count(), 4);
    EXPECT_FLOAT_EQ(list->Position(0).x, 0.0f);
    EXPECT_FLOAT_EQ(list->Position(0).z, 0.0f);
    EXPECT_FLOAT_EQ(list->Position(1).x, 4.0f);
    // Numbers too large for a float are held at its largest value, with their sign, and nan
    // becomes 0, so no infinity or nan reaches the vertex data.
    EXPECT_FLOAT_EQ(list->Position(2).x, FLT_MAX);
    EXPECT_FLOAT_EQ(list->Position(2).y, -FLT_MAX);
    EXPECT_FLOAT_EQ(list->Position(2).z, 0.0f);
    EXPECT_FLOAT_EQ(list->Position(3).z, 9.0f);

    MaterialArray materials;
    Files files;
    // The first two lines come before any newmtl and have no material to change. Later, a Kd with
    // two numbers and an Ns without a valid one are passed over, and the fourth number of the last
    // Kd is not used. The shininess stays at its starting 128; an Ns of 5 would have made it 6.4.
    files.texts["dir/m.mtl"] = "Kd 0 1 0\nNs 5\nnewmtl a\nKd 0.5 0.5\nNs\nNs x\nKd 0.25 0.5 0.75 9";
    Read("mtllib m.mtl\r\n", &files, &materials); // the library's name ends before the carriage return
    ASSERT_EQ(materials.Count(), 1u);
    EXPECT_EQ(std::vector<float>(materials[0]->Diffuse(), materials[0]->Diffuse() + 4),
              (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_FLOAT_EQ(materials[0]->Shininess(), 128.0f);
}

// The limit fits the 16-bit indices: 65535 vertices are numbered 0 to 65534. An object that goes
// beyond it is dropped whole, since cutting it off would leave a mesh with holes.
TEST(ModelReading, MeshesStopAt65535Vertices)
{
    auto positions = [](int count) {
        std::string text = "o Big\n";
        for (int i = 0; i < count; ++i) {
            text += "v " + std::to_string(i) + " 0 0\n";
        }
        return text;
    };
    // Position-only: the list holds every position, so the object may have 65535.
    EXPECT_EQ(Read(positions(65535) + "f 65533 65534 65535\n")->Meshes().Count(), 1u);
    EXPECT_EQ(Read(positions(65536) + "f 1 2 3\n")->Meshes().Count(), 0u);

    // Welded: 65535 distinct corners fit; three more do not.
    std::string welded = positions(65535) + "vn 0 0 1\nvn 0 1 0\n";
    // Takes the positions three at a time, all with normal 1, so no corner repeats: 65535 / 3 =
    // 21845 triangles with a new vertex for each corner.
    for (int i = 1; i <= 65535; i += 3) {
        welded += "f " + std::to_string(i) + "//1 " + std::to_string(i + 1) + "//1 " + std::to_string(i + 2) + "//1\n";
    }
    const ModelPtr full = Read(welded);
    ASSERT_EQ(full->Meshes().Count(), 1u);
    EXPECT_EQ(full->Meshes()[0]->Vertices()->Count(), 65535);
    EXPECT_EQ(IndicesOf(full->Meshes()[0]).back(), 65534);
    // The positions are old but the normal is new, so these corners cannot weld with the earlier
    // ones. They would bring the count to 65538, and the mesh is lost although its number of
    // positions did not change.
    EXPECT_EQ(Read(welded + "f 1//2 2//2 3//2\n")->Meshes().Count(), 0u);
}

TEST(ModelReading, HierarchiesAndLibrariesAreBounded)
{
    // A part cannot be made inside itself or inside its own part, and chains stop at a fixed depth.
    Files files;
    std::vector<std::string> names = {"A", "B"};
    // The second "parent A" would put A inside itself, and the ones after B would put A or B
    // inside their own chain; all are refused and leave the current part as it was. The "root"
    // line brings the chain of N parts back to the top, so B has no children.
    std::string hierarchy = "parent A\nparent A\nparent B\nparent A\nparent B\nroot\n";
    for (int i = 0; i < 100; ++i) {
        names.push_back("N" + std::to_string(i));
        hierarchy += "parent N" + std::to_string(i) + "\n";
    }
    files.texts["dir/m_hir"] = hierarchy;
    const ModelPtr model = Read(Objects(names), &files);
    Model *a = model->FindPart(HashName("A"));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->Children().Count(), 1u);
    Model *b = a->Children()[0];
    EXPECT_EQ(b->Id(), HashName("B"));
    EXPECT_EQ(b->Children().Count(), 0u);
    // The refused lines must not attach the mesh of A a second time either.
    EXPECT_EQ(a->Meshes().Count(), 1u);
    int depth = 0;
    // Following the last child leads into the N chain, because A was added to the root first. N0
    // is at depth 1, so N23 at depth 24 is the deepest part created.
    for (Model *node = model.get(); node->Children().Count() > 0; node = node->Children()[node->Children().Count() - 1]) {
        ++depth;
    }
    EXPECT_EQ(depth, Model::kMaxDepth);
    EXPECT_NE(model->FindPart(HashName("N23")), nullptr);
    EXPECT_EQ(model->FindPart(HashName("N24")), nullptr);

    // Counts that would make every name look-up long are capped.
    std::string many;
    std::vector<std::string> objects;
    for (int i = 0; i < 300; ++i) {
        many += "newmtl m" + std::to_string(i) + "\n";
    }
    for (int i = 0; i < WavefrontParser::kMaxMeshes + 10; ++i) {
        objects.push_back("O" + std::to_string(i));
    }
    Files repeated;
    // O1 is moved into a part before the repeated lines begin. The root then receives O0 again and
    // again; the same mesh may be attached more than once, and the count stops at kMaxNodeMeshes.
    repeated.texts["dir/m_hir"] = "parent O1\nroot\n";
    for (unsigned i = 0; i < WavefrontParser::kMaxNodeMeshes + 10; ++i) {
        repeated.texts["dir/m_hir"] += "- O0\n";
    }
    MaterialArray capped;
    // The newmtl lines stand in the model text itself, which shows that materials need no library
    // file. Without a hierarchy, as in the last check of this group, the root is limited by
    // kMaxMeshes alone.
    const ModelPtr crowded = Read(many + Objects(objects), &repeated, &capped);
    EXPECT_EQ(capped.Count(), WavefrontParser::kMaxMaterials);
    EXPECT_EQ(crowded->Meshes().Count(), WavefrontParser::kMaxNodeMeshes);
    EXPECT_NE(crowded->FindPart(HashName("O1")), nullptr);
    EXPECT_EQ(Read(many + Objects(objects))->Meshes().Count(), static_cast<unsigned>(WavefrontParser::kMaxMeshes));

    // A library that names itself is not read for ever.
    Files looping;
    // The library names itself twice, so without a limit the number of reads would double at each
    // level. The hierarchy file names it as well, which opens a second way into the loop.
    looping.texts["dir/m.mtl"] = "newmtl x\nmtllib m.mtl\nmtllib m.mtl\n";
    looping.texts["dir/m_hir"] = "mtllib m.mtl\n";
    MaterialArray materials;
    Read("mtllib m.mtl\n", &looping, &materials);
    // Failed requests count too, since asked records them. The material read before the limit was
    // reached is kept.
    EXPECT_LE(looping.asked.size(), static_cast<size_t>(WavefrontParser::kMaxTexts));
    EXPECT_GE(materials.Count(), 1u);
}

namespace {

// A fresh folder with res/, made the working folder, as the program's own folder would be.
class ModelFolder : public TestSupport::ResourceFolderTest {
};

} // namespace

TEST_F(ModelFolder, RegistryLoadsModelsWithTheirFilesBeside)
{
    // The list writes "Croc.obj" while the file on disk is "croc.obj", so the path is made lower
    // case. The resource's name keeps its capital letter and loses the extension, as the look-ups
    // of "Croc" below show.
    Write("res/res.xml", "<resources><models><item value=\"Croc.obj\"/></models></resources>");
    // Junk is in the model but not in the hierarchy file, so it must be gone after loading. Kopf
    // moves into a part of its own, which leaves Body as the root's only mesh.
    Write("res/croc.obj", "mtllib croc.mtl\n" + Objects({"Body", "Kopf", "Junk"}) + "usemtl green\n");
    Write("res/croc.mtl", "newmtl green\nKd 0 1 0\n");
    Write("res/croc_hir", "- Body\nparent Kopf\n");
    Resources *registry = Resources::Instance();
    ASSERT_TRUE(registry->LoadList());
    ASSERT_NE(registry->Find(HashName("Croc")), nullptr);
    EXPECT_EQ(registry->Find(HashName("Croc"))->Kind(), ResourceKind_Model);

    // This reference keeps the model in use until the end of the test. UnloadUnused must therefore
    // leave it alone, and a later Get returns the same object.
    SmartPointer<Model> model;
    model = registry->Get<Model>("Croc");
    ASSERT_TRUE(model.IsSet());
    EXPECT_EQ(model->Id(), HashName("Croc"));
    ASSERT_EQ(model->Meshes().Count(), 1u);
    EXPECT_EQ(model->Meshes()[0]->Id(), HashName("Body"));
    Model *head = model->FindPart(HashName("Kopf"));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->Meshes().Count(), 1u);

    // The part pointer taken before stays valid through this, because the parts and their meshes
    // are not touched.
    registry->Find(HashName("Croc"))->Invalidate(); // releases the root's meshes, keeps the parts
    EXPECT_EQ(model->Meshes().Count(), 0u);
    EXPECT_EQ(head->Meshes().Count(), 1u);
    registry->UnloadUnused();
    EXPECT_EQ(registry->Get<Model>("Croc"), model.Get()); // still held here
}
