// Drawing models on a headless GL context: a model registered in res.xml,
// with a textured mesh, a lit mesh in a moved part and a mesh the hierarchy
// file leaves out, checked by reading pixels back.
#include "engine/core/Report.h"
#include "engine/data/Resources.h"
#include "engine/graphics/GLContext.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/Renderer.h"
#include "tests/support/GLFixture.h"
#include "tests/support/ResourceFolder.h"
#include "tests/support/ImageFiles.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Tolva;
namespace fs = std::filesystem;

namespace {

constexpr int kSide = 256;

class ModelDraw : public TestSupport::GLFixture {
protected:
    static void Write(const std::string &path, const std::string &bytes) { TestSupport::ResourceFolder::Write(path, bytes); }
    // The pixel at normalised device coordinates (x, y).
    static std::vector<unsigned char> At(float x, float y)
    {
        return s_gl->Pixel(static_cast<int>((x + 1.0f) * 0.5f * kSide), static_cast<int>((y + 1.0f) * 0.5f * kSide));
    }

    TestSupport::ResourceFolder m_folder;
};

using Rgba = std::vector<unsigned char>;

// A square of side 0.2 about (x, y) written into `v` (position-only lists).
void AddSquare(VertexListBase *v, float x, float y)
{
    v->AddPosition(x - 0.1f, y - 0.1f, 0);
    v->AddPosition(x + 0.1f, y - 0.1f, 0);
    v->AddPosition(x + 0.1f, y + 0.1f, 0);
    v->AddPosition(x - 0.1f, y + 0.1f, 0);
}

// A mesh of plain vertices: `squares` squares in a row from x = -0.5 (the
// list holds `capacity` vertices, the rest at the origin), the indices
// covering square `shown` only.
Mesh *SquaresMesh(int squares, int shown, int capacity)
{
    auto *vertices = new VertexList3D;
    vertices->Allocate(capacity);
    for (int i = 0; i < squares; ++i) {
        AddSquare(vertices, -0.5f + 0.5f * static_cast<float>(i), 0.0f);
    }
    while (vertices->Count() < capacity) {
        vertices->AddPosition(0, 0, 0);
    }
    Mesh *mesh = new Mesh(HashName("squares"));
    mesh->SetVertices(vertices);
    mesh->Indices().Resize(6);
    const unsigned short base = static_cast<unsigned short>(4 * shown);
    const unsigned short quad[6] = {base, static_cast<unsigned short>(base + 1), static_cast<unsigned short>(base + 2),
                                    base, static_cast<unsigned short>(base + 2), static_cast<unsigned short>(base + 3)};
    std::copy(quad, quad + 6, mesh->Indices().Indices());
    return mesh;
}

// Plain white drawing over the whole viewport, nothing blended or lit.
void PlainState()
{
    SetViewport(kSide, kSide, 1.0f);
    SetClearColor(0, 0, 0, 1);
    Renderer::SetProjection(Matrix4());
    Renderer::LoadIdentity();
    Renderer::SetBlend(false);
    Renderer::SetDepthTest(false);
    Renderer::SetCulling(false);
    Renderer::SetLighting(false);
    Renderer::SetTexture(0);
    Renderer::SetColour(1, 1, 1, 1);
}

// PlainState with one white directional light along +z and no ambient or
// specular light, so that a lit colour is exactly the diffuse colour.
void LitState()
{
    PlainState();
    const float towardsViewer[4] = {0, 0, 1, 0};
    Renderer::SetLight(towardsViewer);
    Renderer::SetLightLevels(0.0f, 0.0f);
    Renderer::SetLighting(true);
}

// A square of side 2 h about the origin facing +z, of the given material.
Mesh *LitSquare(float h, Material *material)
{
    auto *vertices = new VertexList3DN;
    vertices->Allocate(4);
    vertices->AddVertex(-h, -h, 0, 0, 0, 0, 0, 1);
    vertices->AddVertex(h, -h, 0, 0, 0, 0, 0, 1);
    vertices->AddVertex(h, h, 0, 0, 0, 0, 0, 1);
    vertices->AddVertex(-h, h, 0, 0, 0, 0, 0, 1);
    Mesh *mesh = new Mesh(HashName("square"));
    mesh->SetVertices(vertices);
    mesh->Indices().Resize(6);
    const unsigned short quad[6] = {0, 1, 2, 0, 2, 3};
    std::copy(quad, quad + 6, mesh->Indices().Indices());
    mesh->SetMaterial(material);
    return mesh;
}

std::vector<std::string> g_reports;
void Collect(const char *line)
{
    g_reports.emplace_back(line);
}

} // namespace

TEST_F(ModelDraw, RegisteredModelRendersItsPartsAndMaterials)
{
    // A 2 x 1 texture: blue on the left, green on the right.
    std::vector<unsigned char> pixels = {0, 0, 255, 255, 0, 255, 0, 255};
    Write("res/checker.png", TestSupport::EncodePng(pixels, 2, 1, PNG_COLOR_TYPE_RGBA));
    Write("res/res.xml", "<resources>"
                         "<textures><item value=\"checker.png\"><param id=\"filter\" value=\"nearest\"/></item></textures>"
                         "<models><item value=\"scene.obj\"/></models>"
                         "</resources>");
    Write("res/scene.obj", "mtllib scene.mtl\n"
                           "o Board\n"
                           "v -0.9 -0.9 0\nv -0.1 -0.9 0\nv -0.1 0.9 0\nv -0.9 0.9 0\n"
                           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                           "vn 0 0 1\n"
                           "usemtl board\n"
                           "f 1/1/1 2/2/1 3/3/1 4/4/1\n"
                           "o Lid\n"
                           "v 0 -0.4 0\nv 0.4 -0.4 0\nv 0.4 0.4 0\nv 0 0.4 0\n"
                           "vn 0 0 1\n"
                           "usemtl red\n"
                           "f 5//2 6//2 7//2 8//2\n"
                           "o Spare\n"
                           "v -1 -1 0\nv 1 -1 0\nv 1 1 0\n"
                           "f 9 10 11\n");
    Write("res/scene.mtl", "newmtl board\nKd 1 1 1\nmap_Kd checker.png\n"
                           "newmtl red\nKd 1 0 0\nNs 50\n");
    Write("res/scene_hir", "- Board\nparent Lid\n");

    Resources *registry = Resources::Instance();
    ASSERT_TRUE(registry->LoadList());
    SmartPointer<Model> model;
    model = registry->Get<Model>("scene");
    ASSERT_TRUE(model.IsSet());
    // The material holds its texture, so it outlives a screen switch while the model lives.
    registry->UnloadUnused();
    auto *texture = dynamic_cast<TResource<Texture2D> *>(registry->Find(HashName("checker")));
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->Object(), nullptr);

    Model *lid = model->FindPart(HashName("Lid"));
    ASSERT_NE(lid, nullptr);
    lid->LocalMatrix().Translate(Vector3(0.45f, 0.0f, 0.0f));

    LitState();
    ClearBuffers();

    // The model-view is as it was after the tree (pushes and pops match).
    const Matrix4 moved;
    Renderer::LoadMatrix(moved);
    model->Draw();
    EXPECT_EQ(std::vector<float>(Renderer::ModelView().m, Renderer::ModelView().m + 16),
              std::vector<float>(moved.m, moved.m + 16));
    Renderer::LoadIdentity();
    Renderer::Flush();
    glFinish();

    EXPECT_EQ(At(-0.7f, 0.0f), (Rgba{0, 0, 255, 255})); // textured board, left texel
    EXPECT_EQ(At(-0.3f, 0.0f), (Rgba{0, 255, 0, 255})); // right texel
    EXPECT_EQ(At(0.65f, 0.0f), (Rgba{255, 0, 0, 255})); // the lid, moved by its part's matrix
    EXPECT_EQ(At(0.2f, 0.0f), (Rgba{0, 0, 0, 255}));    // where the lid would be unmoved
    EXPECT_EQ(At(0.5f, -0.8f), (Rgba{0, 0, 0, 255}));   // the spare mesh is not drawn

    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    Renderer::SetLighting(false);
    Renderer::SetLightLevels(0.2f, 1.0f);
}

TEST_F(ModelDraw, DeepTreesStayWithinTheMatrixStack)
{
    // Game code may chain nodes deeper than the matrix stack holds; drawing
    // stops at the tree depth limit instead of overflowing it. An empty mesh
    // (no vertex list yet) draws nothing.
    ASSERT_GT(3 * Model::kMaxDepth, Renderer::kMatrixStackDepth); // the chain below would overflow it
    Model *root = new Model(0);
    Model *node = root;
    for (int i = 0; i < 3 * Model::kMaxDepth; ++i) {
        Model *child = new Model(HashName("link"));
        Mesh *empty = new Mesh(HashName("empty"));
        child->AddMesh(empty);
        empty->Release();
        node->AddChild(child);
        child->Release();
        node = child;
    }
    SetClearColor(0, 0, 0, 1);
    ClearBuffers();
    Renderer::LoadIdentity();
    ClearGLErrors();
    root->Draw();
    for (bool blended : {false, true}) {
        Renderer::SetBlend(blended);
        root->Draw();
    }
    Renderer::SetBlend(false);
    glFinish();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(At(0.0f, 0.0f), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(root->FindPart(HashName("missing")), nullptr); // bounded search as well
    root->Release();
}

TEST_F(ModelDraw, OneMaterialsMovingPartsShareACallAndKeepTheirOwnPlaceAndLight)
{
    // A row of small squares of one material, each in a node of its own that
    // moves it to its column; every third node also turns its square about y,
    // so that its normal leans away from the light and it shows darker. More
    // nodes than one call can move take a second call; a changed mesh is
    // drawn as it now is.
    constexpr int kNodes = Renderer::kMaxMeshParts + 4;
    SmartPointer<Material> material;
    material = new Material(HashName("grey"));
    material->Release();
    material->SetDiffuse(0.8f, 0.8f, 0.8f);
    Model *root = new Model(0);
    std::vector<Mesh *> meshes;
    for (int i = 0; i < kNodes; ++i) {
        Mesh *mesh = LitSquare(0.04f, material.Get());
        Model *node = new Model(HashName("node"));
        node->AddMesh(mesh);
        meshes.push_back(mesh);
        mesh->Release();
        if (i % 3 == 2) {
            node->LocalMatrix().RotateY(60.0f);
        }
        Matrix4 place;
        place.Translate(Vector3(-0.95f + 0.095f * static_cast<float>(i), 0.0f, 0.0f));
        node->LocalMatrix().Multiply(place);
        root->AddChild(node);
        node->Release();
    }

    LitState();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ClearBuffers();
        const unsigned long before = Renderer::DrawCalls();
        root->Draw();
        EXPECT_EQ(Renderer::DrawCalls() - before, 2u);
        Renderer::Flush();
        glFinish();
        for (int i = 0; i < kNodes; ++i) {
            SCOPED_TRACE(i);
            const float x = -0.95f + 0.095f * static_cast<float>(i);
            // Diffuse 0.8 facing the light; cos 60 = 0.5 of it when turned.
            const int level = i % 3 == 2 ? 102 : 204;
            const Rgba pixel = At(x, round == 0 ? 0.0f : 0.1f);
            EXPECT_NEAR(pixel[0], level, 2);
            EXPECT_EQ(pixel[0], pixel[2]);
            EXPECT_EQ(At(x + 0.0475f, 0.0f), (Rgba{0, 0, 0, 255})); // between the squares
        }
        // The squares grow upwards: the merged copy is made again.
        for (Mesh *mesh : meshes) {
            VertexListBase *v = mesh->Vertices();
            v->Clear();
            const float h = 0.04f;
            v->AddVertex(-h, -h, 0, 0, 0, 0, 0, 1);
            v->AddVertex(h, -h, 0, 0, 0, 0, 0, 1);
            v->AddVertex(h, 0.15f, 0, 0, 0, 0, 0, 1);
            v->AddVertex(-h, 0.15f, 0, 0, 0, 0, 0, 1);
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    root->Release();
    Renderer::SetLighting(false);
    Renderer::SetLightLevels(0.2f, 1.0f);
}

TEST_F(ModelDraw, AHiddenPartIsLeftOutWithItsChildrenUntilShownAgain)
{
    // Three squares of one material in a row: one in a part of its own, one
    // in a second part and one in a child of that second part, which moves
    // it on to the right.
    SmartPointer<Material> material;
    material = new Material(HashName("grey"));
    material->Release();
    material->SetDiffuse(0.8f, 0.8f, 0.8f);
    Model *root = new Model(0);
    Model *nodes[3] = {};
    for (int i = 0; i < 3; ++i) {
        Mesh *mesh = LitSquare(0.1f, material.Get());
        nodes[i] = new Model(HashName("node"));
        nodes[i]->AddMesh(mesh);
        mesh->Release();
        nodes[i]->LocalMatrix().Translate(Vector3(i == 2 ? 0.5f : -0.5f + 0.5f * static_cast<float>(i), 0.0f, 0.0f));
        (i == 2 ? nodes[1] : root)->AddChild(nodes[i]);
        nodes[i]->Release();
    }
    LitState();

    const struct {
        bool firstShown;
        bool secondShown;
        int calls;
        int levels[3];
    } kCases[] = {
        {true, true, 1, {204, 204, 204}},
        {true, false, 1, {204, 0, 0}}, // the child goes with its parent
        {false, true, 1, {0, 204, 204}},
        {false, false, 0, {0, 0, 0}},
        {true, true, 1, {204, 204, 204}}, // shown again
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.firstShown << c.secondShown);
        nodes[0]->SetShown(c.firstShown);
        nodes[1]->SetShown(c.secondShown);
        ClearBuffers();
        const unsigned long before = Renderer::DrawCalls();
        root->Draw();
        EXPECT_EQ(Renderer::DrawCalls() - before, static_cast<unsigned long>(c.calls));
        Renderer::Flush();
        glFinish();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(At(-0.5f + 0.5f * static_cast<float>(i), 0.0f)[1], c.levels[i], 2) << i;
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    root->Release();
    Renderer::SetLighting(false);
    Renderer::SetLightLevels(0.2f, 1.0f);
}

TEST_F(ModelDraw, WhereTwoMaterialsMeetAtOneDepthTheSameOneShowsWhateverTheirAddresses)
{
    // Two squares in one place, red and green, each of a material of its
    // own; made twice, the materials made in the opposite order the second
    // time (both models kept, so that the second pair lies after the first in
    // memory, the other way round). With the depth test the first square drawn
    // shows; it must be the same one both times.
    auto model = [&](bool redFirst) {
        SmartPointer<Material> red, green;
        for (int i = 0; i < 2; ++i) {
            if ((i == 0) == redFirst) {
                red = new Material(HashName("red"));
                red->Release();
                red->SetDiffuse(1, 0, 0);
            } else {
                green = new Material(HashName("green"));
                green->Release();
                green->SetDiffuse(0, 1, 0);
            }
        }
        Model *root = new Model(0);
        for (Material *material : {red.Get(), green.Get()}) {
            Mesh *mesh = LitSquare(0.5f, material);
            root->AddMesh(mesh);
            mesh->Release();
        }
        return root;
    };
    Model *first = model(true);
    Model *second = model(false);

    LitState();
    Renderer::SetDepthTest(true);
    Rgba shown[2];
    for (int i = 0; i < 2; ++i) {
        ClearBuffers();
        (i == 0 ? first : second)->Draw();
        Renderer::Flush();
        glFinish();
        shown[i] = At(0, 0);
    }
    EXPECT_TRUE(shown[0] == (Rgba{255, 0, 0, 255}) || shown[0] == (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(shown[0], shown[1]);
    Renderer::SetDepthTest(false);
    Renderer::SetLighting(false);
    Renderer::SetLightLevels(0.2f, 1.0f);
    first->Release();
    second->Release();
}

TEST_F(ModelDraw, WithoutAProgramForPartsEachMeshIsDrawnOnItsOwn)
{
    // A driver whose vertex shader cannot take the part transforms: the
    // plain program builds, the one for parts does not. Two meshes of one
    // material in two nodes are then drawn one call each, and the failure is
    // told once.
    Renderer::OverrideShaderSource("vertex", "#ifdef PARTS\n#error no room for the parts\n#endif\n"
                                             "attribute vec4 a_position;\nuniform mat4 u_mvp;\n"
                                             "void main() { gl_Position = u_mvp * a_position; }\n");
    Renderer::OverrideShaderSource("fragment", "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n");
    g_reports.clear();
    SetReportSink(Collect);
    ResetReports();
    const bool ready = Renderer::Init();
    Model *root = new Model(0);
    for (float x : {-0.5f, 0.5f}) {
        Model *node = new Model(HashName("node"));
        Mesh *mesh = SquaresMesh(1, 0, 4);
        node->AddMesh(mesh);
        mesh->Release();
        node->LocalMatrix().Translate(Vector3(x + 0.5f, 0.0f, 0.0f));
        root->AddChild(node);
        node->Release();
    }
    PlainState();
    ClearGLErrors();
    unsigned long calls = 0;
    for (int frame = 0; frame < 2; ++frame) {
        ClearBuffers();
        const unsigned long before = Renderer::DrawCalls();
        root->Draw();
        Renderer::Flush();
        calls = Renderer::DrawCalls() - before;
    }
    glFinish();
    const GLenum error = glGetError();
    const Rgba left = At(-0.5f, 0.0f);
    const Rgba right = At(0.5f, 0.0f);
    root->Release();
    SetReportSink(nullptr);
    Renderer::OverrideShaderSource("vertex", nullptr);
    Renderer::OverrideShaderSource("fragment", nullptr);
    ASSERT_TRUE(Renderer::Init());

    ASSERT_TRUE(ready);
    EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(calls, 2u);
    EXPECT_EQ(left, (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(right, (Rgba{255, 0, 0, 255}));
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_NE(g_reports[0].find("shader plain parts vertex: "), std::string::npos) << g_reports[0];
}

TEST_F(ModelDraw, AMeshTooLargeForOneCallIsDrawnOnItsOwn)
{
    // Built in code with more vertices than 16-bit merged indices reach;
    // the small mesh after it still shares nothing with it.
    Model *root = new Model(0);
    Mesh *large = SquaresMesh(1, 0, 70000);
    Mesh *small = SquaresMesh(3, 2, 12);
    root->AddMesh(large);
    root->AddMesh(small);
    large->Release();
    small->Release();
    PlainState();
    ClearBuffers();
    ClearGLErrors();
    root->Draw();
    Renderer::Flush();
    glFinish();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(At(-0.5f, 0.0f), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(At(0.0f, 0.0f), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(At(0.5f, 0.0f), (Rgba{255, 255, 255, 255}));
    root->Release();
}

TEST_F(ModelDraw, ChangedListsAreDrawnAsTheyNowAreWhateverTheirAddresses)
{
    // A mesh of three squares shows the left one; then either its vertex
    // list is replaced by one made the same way with the squares moved, or
    // its indices are made again (same size, so likely the same block) to
    // show the right one. Drawn through a model (merged) and on its own.
    enum Change { NewVertexList, NewIndices };
    for (bool merged : {true, false}) {
        for (Change change : {NewVertexList, NewIndices}) {
            SCOPED_TRACE(testing::Message() << "merged " << merged << ", change " << change);
            Model *root = new Model(0);
            Mesh *mesh = SquaresMesh(3, 0, 12);
            root->AddMesh(mesh);
            mesh->Release();
            PlainState();
            auto draw = [&] {
                ClearBuffers();
                if (merged) {
                    root->Draw();
                } else {
                    mesh->Draw();
                }
                Renderer::Flush();
                glFinish();
            };
            draw();
            EXPECT_EQ(At(-0.5f, 0.0f), (Rgba{255, 255, 255, 255}));
            if (change == NewVertexList) {
                auto *vertices = new VertexList3D;
                vertices->Allocate(12);
                for (int i = 0; i < 3; ++i) {
                    AddSquare(vertices, 0.5f - 0.5f * static_cast<float>(i), 0.0f); // the first square on the right
                }
                mesh->SetVertices(vertices);
            } else {
                mesh->Indices().Resize(6);
                const unsigned short quad[6] = {8, 9, 10, 8, 10, 11};
                std::copy(quad, quad + 6, mesh->Indices().Indices());
            }
            draw();
            EXPECT_EQ(At(-0.5f, 0.0f), (Rgba{0, 0, 0, 255}));
            EXPECT_EQ(At(0.5f, 0.0f), (Rgba{255, 255, 255, 255}));
            root->Release();
        }
    }
}
