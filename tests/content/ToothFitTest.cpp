// The crocodile model as the game uses it: every part and mesh the game looks
// up by name is there, the reader keeps every object of the file, and each
// lower tooth is drawn where the game expects a finger for it. Teeth are
// rendered on a headless context of the reference screen's size with the
// game's own projection and root transform at full opening.
#include "engine/core/Vector.h"
#include "engine/data/Resources.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/Renderer.h"
#include "game/Crocodile.h"
#include "tests/content/ContentGL.h"
#include "tests/support/HeadlessGL.h"
#include "game/pose/CrocodilePose.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace Tolva;

namespace {

using ContentTest::kHeight;
using ContentTest::kWidth;

// The game's root transform with the mouth fully open.
Matrix4 OpenRoot()
{
    return Snapmaw::GameRoot(1.0f);
}

// Flat colours, no light, no texture: each pixel tells which mesh it shows.
void PrepareIdPass()
{
    Renderer::SetClearColour(0.0f, 0.0f, 0.0f, 1.0f);
    Renderer::Clear();
    Renderer::SetLighting(false);
    Renderer::SetTexture(0);
    Renderer::SetBlend(false);
    Renderer::SetCulling(true);
    Renderer::SetDepthTest(true);
    Renderer::SetDepthRange(0.0f, 1.0f);
    Snapmaw::SetCrocodileProjection();
}

void DrawMeshFlat(Mesh *mesh)
{
    mesh->DrawGeometry();
}

// Draws a model tree on the renderer's matrix stack as Model::Draw does, giving each
// mesh the colour `colourOf` picks for it and leaving out `skip`.
template <class ColourOf>
void DrawTree(Model *node, ColourOf colourOf, const Mesh *skip = nullptr)
{
    Renderer::PushMatrix();
    Renderer::MultMatrix(node->LocalMatrix());
    for (unsigned i = 0; i < node->Meshes().Count(); ++i) {
        Mesh *mesh = node->Meshes()[i];
        if (mesh == skip) {
            continue;
        }
        const unsigned char c = colourOf(mesh);
        Renderer::SetColour(c / 255.0f, 0.0f, 0.0f, 1.0f);
        DrawMeshFlat(mesh);
    }
    for (unsigned i = 0; i < node->Children().Count(); ++i) {
        DrawTree(node->Children()[i], colourOf, skip);
    }
    Renderer::PopMatrix();
}

// Red channel of every pixel, top row first.
std::vector<unsigned char> ReadRed()
{
    const std::vector<unsigned char> rgba = TestSupport::HeadlessGL::ReadScreen(kWidth, kHeight);
    std::vector<unsigned char> red(rgba.size() / 4);
    for (size_t i = 0; i < red.size(); ++i) {
        red[i] = rgba[i * 4];
    }
    return red;
}

std::string ToothName(int index)
{
    return Snapmaw::kLowerToothStem + std::to_string(index + 1);
}

class ToothFit : public ContentTest::ContentGL {
protected:
    void SetUp() override
    {
        ContentGL::SetUp();
        m_croc = Resources::Instance()->Get<Model>("snapmaw");
        ASSERT_TRUE(m_croc.IsSet());
        m_jaw = m_croc->FindPart(HashName(Snapmaw::kLowerJawPart));
        ASSERT_NE(m_jaw, nullptr);
        m_head = m_croc->FindPart(HashName(Snapmaw::kHeadPart));
        ASSERT_NE(m_head, nullptr);
    }

    Mesh *LowerTooth(int index) const { return m_jaw->FindMesh(HashName(ToothName(index).c_str())); }

    SmartPointer<Model> m_croc;
    Model *m_jaw = nullptr;
    Model *m_head = nullptr;
};

struct Lookup {
    const char *model;
    const char *node;  // a part found with FindPart below the model
    const char *mesh;  // one of that part's own meshes, or null
    const char *under; // a part the node must sit in (so it moves with it), or null
};

const Lookup kLookups[] = {
    {"snapmaw", "Kopf", nullptr, nullptr},
    {"snapmaw", "Unterkiefer", nullptr, nullptr},
    {"snapmaw", "AugenBraueL", nullptr, "Kopf"},
    {"snapmaw", "AugenBraueR", nullptr, "Kopf"},
    {"snapmaw", "AugeL", nullptr, "Kopf"},
    {"snapmaw", "AugeR", nullptr, "Kopf"},
    {"snapmaw", "Kopf", "ZahnO1", nullptr},   {"snapmaw", "Kopf", "ZahnO2", nullptr},
    {"snapmaw", "Kopf", "ZahnO3", nullptr},   {"snapmaw", "Kopf", "ZahnO4", nullptr},
    {"snapmaw", "Kopf", "ZahnO5", nullptr},   {"snapmaw", "Kopf", "ZahnO6", nullptr},
    {"snapmaw", "Kopf", "ZahnO7", nullptr},   {"snapmaw", "Kopf", "ZahnO8", nullptr},
    {"snapmaw", "Kopf", "ZahnO9", nullptr},   {"snapmaw", "Kopf", "ZahnO10", nullptr},
    {"snapmaw", "Unterkiefer", "Zahn1", nullptr}, {"snapmaw", "Unterkiefer", "Zahn2", nullptr},
    {"snapmaw", "Unterkiefer", "Zahn3", nullptr}, {"snapmaw", "Unterkiefer", "Zahn4", nullptr},
    {"snapmaw", "Unterkiefer", "Zahn5", nullptr}, {"snapmaw", "Unterkiefer", "Zahn6", nullptr},
    {"snapmaw", "Unterkiefer", "Zahn7", nullptr}, {"snapmaw", "Unterkiefer", "Zahn8", nullptr},
    {"snapmaw", "Unterkiefer", "Zahn9", nullptr}, {"snapmaw", "Unterkiefer", "Zahn10", nullptr},
    {"crocoshadow", "Kopf", nullptr, nullptr},
};

// Every mesh of a model tree, parts included.
void CollectMeshes(Model *node, std::vector<Mesh *> &meshes)
{
    for (unsigned i = 0; i < node->Meshes().Count(); ++i) {
        meshes.push_back(node->Meshes()[i]);
    }
    for (unsigned i = 0; i < node->Children().Count(); ++i) {
        CollectMeshes(node->Children()[i], meshes);
    }
}

// The objects of an OBJ file with the number of triangle lines of each.
std::vector<std::pair<std::string, int>> ObjectTriangles(const std::string &path)
{
    std::ifstream in(path);
    std::string line;
    std::vector<std::pair<std::string, int>> objects;
    while (std::getline(in, line)) {
        if (line.rfind("o ", 0) == 0) {
            objects.emplace_back(line.substr(2), 0);
        } else if (line.rfind("f ", 0) == 0 && !objects.empty()) {
            ++objects.back().second;
        }
    }
    return objects;
}

} // namespace

TEST_F(ToothFit, GameFindsEveryPartAndMeshByName)
{
    for (const Lookup &l : kLookups) {
        SCOPED_TRACE(std::string(l.model) + " " + l.node + " " + (l.mesh != nullptr ? l.mesh : ""));
        SmartPointer<Model> model;
        model = Resources::Instance()->Get<Model>(l.model);
        ASSERT_TRUE(model.IsSet());
        Model *node = model->FindPart(HashName(l.node));
        ASSERT_NE(node, nullptr);
        if (l.under != nullptr) {
            Model *parent = model->FindPart(HashName(l.under));
            ASSERT_NE(parent, nullptr);
            EXPECT_EQ(parent->FindPart(HashName(l.node)), node);
        }
        if (l.mesh != nullptr) {
            Mesh *mesh = node->FindMesh(HashName(l.mesh));
            ASSERT_NE(mesh, nullptr);
            ASSERT_NE(mesh->Vertices(), nullptr);
            EXPECT_GT(mesh->Indices().Count(), 0);
        }
    }
}

// Every object of each file ends up in the tree with all its triangles: none
// was refused by the reader (too many vertices, bad faces) or left out by the
// hierarchy file.
TEST_F(ToothFit, ReaderKeepsEveryObject)
{
    for (const char *name : {"snapmaw", "crocoshadow"}) {
        SCOPED_TRACE(name);
        SmartPointer<Model> model;
        model = Resources::Instance()->Get<Model>(name);
        ASSERT_TRUE(model.IsSet());
        std::vector<Mesh *> meshes;
        CollectMeshes(model.Get(), meshes);
        const auto objects = ObjectTriangles(std::string("res/") + name + ".obj");
        EXPECT_GT(objects.size(), 0u);
        EXPECT_EQ(meshes.size(), objects.size());
        for (const auto &object : objects) {
            const NameHash id = HashName(object.first.c_str());
            const auto found = std::find_if(meshes.begin(), meshes.end(), [&](Mesh *m) { return m->Id() == id; });
            ASSERT_NE(found, meshes.end()) << object.first;
            EXPECT_EQ((*found)->Indices().Count(), 3 * object.second) << object.first;
        }
    }
}

TEST_F(ToothFit, EachLowerToothIsDrawnOnItsTouchPoint)
{
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(ToothName(i));
        Mesh *tooth = LowerTooth(i);
        ASSERT_NE(tooth, nullptr);
        PrepareIdPass();
        Renderer::LoadMatrix(OpenRoot());
        Renderer::MultMatrix(m_jaw->LocalMatrix());
        Renderer::SetColour(1.0f, 0.0f, 0.0f, 1.0f);
        DrawMeshFlat(tooth);
        const std::vector<unsigned char> red = ReadRed();
        double sx = 0.0, sy = 0.0;
        int pixels = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (red[static_cast<size_t>(y) * kWidth + x] > 128) {
                    sx += x + 0.5;
                    sy += y + 0.5;
                    ++pixels;
                }
            }
        }
        // Big enough to aim at: the game accepts a finger within 32 pixels.
        ASSERT_GT(pixels, 400);
        const double dx = sx / pixels - Snapmaw::ToothScreenPoints[i].x;
        const double dy = sy / pixels - Snapmaw::ToothScreenPoints[i].y;
        EXPECT_LT(std::sqrt(dx * dx + dy * dy), 8.0)
            << "drawn at (" << sx / pixels << ", " << sy / pixels << ") over " << pixels << " pixels";
    }
}

// With the mouth fully open nothing else (the upper jaw, its teeth, the
// snout) covers much of any lower tooth, all through the game's wobble of the
// open jaw between 37 and 39 degrees.
TEST_F(ToothFit, OpenMouthShowsEveryLowerTooth)
{
    std::vector<Mesh *> teeth;
    std::vector<std::vector<unsigned char>> alone;
    for (int i = 0; i < 10; ++i) {
        teeth.push_back(LowerTooth(i));
        ASSERT_NE(teeth.back(), nullptr);
        PrepareIdPass();
        Renderer::LoadMatrix(OpenRoot());
        Renderer::SetColour(1.0f, 0.0f, 0.0f, 1.0f);
        DrawMeshFlat(teeth[i]);
        alone.push_back(ReadRed());
    }
    auto colourOf = [&](Mesh *mesh) -> unsigned char {
        for (int i = 0; i < 10; ++i) {
            if (teeth[i] == mesh) {
                return static_cast<unsigned char>(20 * (i + 1));
            }
        }
        return 0;
    };
    m_croc->LocalMatrix() = OpenRoot();
    for (float jaw : {Snapmaw::kFullOpening - Snapmaw::kWobble, Snapmaw::kFullOpening,
                      Snapmaw::kFullOpening + Snapmaw::kWobble}) {
        m_head->LocalMatrix() = Snapmaw::JawTurn(jaw);
        PrepareIdPass();
        DrawTree(m_croc.Get(), colourOf);
        const std::vector<unsigned char> scene = ReadRed();
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(ToothName(i) + " with the jaw at " + std::to_string(jaw));
            int own = 0, visible = 0;
            for (size_t p = 0; p < scene.size(); ++p) {
                if (alone[i][p] > 128) {
                    ++own;
                    visible += scene[p] == 20 * (i + 1) ? 1 : 0;
                }
            }
            ASSERT_GT(own, 0);
            EXPECT_GT(static_cast<double>(visible) / own, 0.6) << visible << " of " << own << " pixels show";
        }
    }
}

// A pressed tooth is scaled to a tenth about the model's origin (the hinge):
// it must disappear inside the crocodile, not hang in the open mouth.
TEST_F(ToothFit, PressedToothVanishes)
{
    m_croc->LocalMatrix() = OpenRoot();
    m_head->LocalMatrix() = Snapmaw::JawTurn(Snapmaw::kFullOpening);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(ToothName(i));
        Mesh *tooth = LowerTooth(i);
        ASSERT_NE(tooth, nullptr);
        PrepareIdPass();
        DrawTree(m_croc.Get(), [](Mesh *) -> unsigned char { return 10; }, tooth);
        // The tooth again, scaled as the game scales a pressed one.
        Renderer::LoadMatrix(OpenRoot());
        Renderer::Scale(Vector3(0.1f, 0.1f, 0.1f));
        Renderer::SetColour(1.0f, 0.0f, 0.0f, 1.0f);
        DrawMeshFlat(tooth);
        const std::vector<unsigned char> red = ReadRed();
        int shown = 0;
        for (unsigned char r : red) {
            shown += r == 255 ? 1 : 0;
        }
        EXPECT_EQ(shown, 0);
    }
}

