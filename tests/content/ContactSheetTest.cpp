// Pictures of the real content for people to look at: the crocodile drawn
// the way the game draws it, in the main menu (chomping) and in the game (open
// and shut), and a sheet of every texture res.xml registers. The pictures go
// to SNAPMAW_CONTACT_DIR; the checks only make sure the crocodile fills a
// sensible part of the screen in each pose.
#include "engine/core/Vector.h"
#include "engine/data/Resources.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Texture.h"
#include "game/Crocodile.h"
#include "game/pose/CrocodilePose.h"
#include "tests/content/ContentGL.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/ImageFiles.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Tolva;

namespace {

using ContentTest::kHeight;
using ContentTest::kWidth;
const float kSky[4] = {0.53f, 0.78f, 0.96f, 1.0f};

// One moment of the crocodile as the game animates it.
struct Pose {
    const char *file;
    bool menu;
    float swingY, swingZ; // menu only
    float jaw;            // head angle
    float open;           // game only: 0 shut, 1 open
    float eyePitch, eyeYaw, eyeRoll;
    float lids; // eyelid turn: 0 open, -80 shut
    // Share of the screen the crocodile should cover.
    float minCover, maxCover;
};

// Angles follow the game's idle motion: in the menu the eyes look up by 20
// degrees less the chomp and aside by the swing plus 40. The last game pose
// turns the eyes towards a player seated low on the left (seat angle 200) and
// shuts the eyelids halfway.
const Pose kPoses[] = {
    {"menu_shut.png", true, 10.0f, 8.0f, 0.0f, 0.0f, 22.5f, -50.0f, 45.0f, 0.0f, 0.06f, 0.6f},
    {"menu_chomp.png", true, 9.0f, 7.8f, 28.0f, 0.0f, -5.5f, -49.0f, 45.0f, 0.0f, 0.06f, 0.6f},
    {"menu_swing.png", true, -10.0f, -8.0f, 14.0f, 0.0f, 8.5f, -30.0f, 45.0f, -80.0f, 0.06f, 0.6f},
    {"game_open.png", false, 0.0f, 0.0f, 38.0f, 1.0f, 2.5f, 0.0f, 45.0f, 0.0f, 0.35f, 0.98f},
    {"game_shut.png", false, 0.0f, 0.0f, 0.0f, 0.0f, 2.5f, 0.0f, 45.0f, -80.0f, 0.2f, 0.98f},
    {"game_players.png", false, 0.0f, 0.0f, 38.0f, 1.0f, 2.5f, 15.0f, 200.0f, -40.0f, 0.35f, 0.98f},
};

Matrix4 RootMatrix(const Pose &pose)
{
    return pose.menu ? Snapmaw::MenuRoot(pose.swingY, pose.swingZ) : Snapmaw::GameRoot(pose.open);
}

// A turn about a pivot: move the pivot to the origin, turn, move back.
Matrix4 EyeMatrix(const Pose &pose, const Vector3 &pivot)
{
    Matrix4 m;
    m.Translate(Vector3(-pivot.x, -pivot.y, -pivot.z));
    m.RotateX(pose.eyePitch);
    m.RotateY(pose.eyeYaw);
    m.RotateZ(pose.eyeRoll - 45.0f);
    m.Translate(pivot);
    return m;
}

void WritePng(const std::string &path, const std::vector<unsigned char> &rgbaTopFirst, int width, int height)
{
    std::ofstream(path, std::ios::binary) << TestSupport::EncodePng(rgbaTopFirst, width, height, PNG_COLOR_TYPE_RGB);
}

// The colour buffer, top row first.
std::vector<unsigned char> ReadScreen()
{
    return TestSupport::HeadlessGL::ReadScreen(kWidth, kHeight);
}

class ContactSheet : public ContentTest::ContentGL {
protected:
    void SetUp() override
    {
        ContentGL::SetUp();
        std::filesystem::create_directories(SNAPMAW_CONTACT_DIR);
    }
};

// Poses the models and draws them the way the game's crocodile draws itself,
// writes the picture and answers the share of the screen that the crocodile
// (not its shadow) covers.
float DrawPose(const Pose &pose, Model *croc, Model *shadow)
{
    Model *head = croc->FindPart(HashName("Kopf"));
    Model *shadowHead = shadow->FindPart(HashName("Kopf"));
    const char *eyes[2] = {"AugeL", "AugeR"};
    const char *lids[2] = {"AugenBraueL", "AugenBraueR"};
    const Vector3 eyePivots[2] = {Vector3(-11.856f, 28.724f, 18.56f), Vector3(11.856f, 28.724f, 18.56f)};
    const Vector3 lidPivots[2] = {Vector3(-11.856f, 29.184f, 18.4f), Vector3(11.856f, 29.184f, 18.4f)};
    croc->LocalMatrix() = RootMatrix(pose);
    shadow->LocalMatrix() = croc->LocalMatrix();
    Matrix4 jaw;
    jaw.RotateX(pose.jaw);
    head->LocalMatrix() = jaw;
    shadowHead->LocalMatrix() = jaw;
    for (int i = 0; i < 2; ++i) {
        croc->FindPart(HashName(eyes[i]))->LocalMatrix() = EyeMatrix(pose, eyePivots[i]);
        Matrix4 lid;
        lid.Translate(Vector3(-lidPivots[i].x, -lidPivots[i].y, -lidPivots[i].z));
        lid.RotateX(pose.lids);
        lid.Translate(lidPivots[i]);
        croc->FindPart(HashName(lids[i]))->LocalMatrix() = lid;
    }

    Renderer::SetClearColour(kSky[0], kSky[1], kSky[2], kSky[3]);
    Renderer::Clear();
    Snapmaw::DrawCrocodileModels(croc, shadow, pose.menu);
    Renderer::SetDepthRange(0.0f, 1.0f);
    Renderer::SetLighting(false);
    Renderer::Flush();
    glFinish();

    std::vector<float> depth(static_cast<size_t>(kWidth) * kHeight);
    glReadPixels(0, 0, kWidth, kHeight, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    size_t covered = 0;
    for (float d : depth) {
        covered += d < 0.6f ? 1 : 0;
    }
    WritePng(std::string(SNAPMAW_CONTACT_DIR) + "/" + pose.file, ReadScreen(), kWidth, kHeight);
    return static_cast<float>(covered) / static_cast<float>(depth.size());
}

void FlipToothNormals(Model *croc)
{
    struct Holder {
        const char *node;
        const char *prefix;
    };
    const Holder holders[2] = {{"Kopf", "ZahnO"}, {"Unterkiefer", "Zahn"}};
    for (const Holder &h : holders) {
        Model *node = croc->FindPart(HashName(h.node));
        ASSERT_NE(node, nullptr) << h.node;
        for (unsigned u = 1; u <= 10; ++u) {
            const std::string name = h.prefix + std::to_string(u);
            Mesh *mesh = node->FindMesh(HashName(name.c_str()));
            ASSERT_NE(mesh, nullptr) << name;
            ASSERT_NE(mesh->Vertices(), nullptr) << name;
            mesh->Vertices()->ScaleNormals(Vector3(-1.0f, 1.0f, -1.0f));
        }
    }
}

// A rectangle in the current colour, with the whole texture on it.
void Rect(float x0, float y0, float x1, float y1)
{
    StreamVertex *v = Renderer::Stream(6);
    if (v == nullptr) {
        return;
    }
    const float *c = Renderer::Colour();
    const float corners[6][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1},
                                 {x0, y0, 0, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
    for (int i = 0; i < 6; ++i) {
        v[i] = StreamVertex{corners[i][0], corners[i][1], 0.0f, corners[i][2], corners[i][3], c[0], c[1], c[2], c[3]};
    }
}

} // namespace

TEST_F(ContactSheet, CrocodileFillsTheScreenInEveryPose)
{
    SmartPointer<Model> croc, shadow;
    croc = Resources::Instance()->Get<Model>("snapmaw");
    shadow = Resources::Instance()->Get<Model>("crocoshadow");
    ASSERT_TRUE(croc.IsSet());
    ASSERT_TRUE(shadow.IsSet());
    ASSERT_NE(shadow->FindPart(HashName("Kopf")), nullptr);
    for (const char *part : {"AugeL", "AugeR", "AugenBraueL", "AugenBraueR", "Kopf"}) {
        ASSERT_NE(croc->FindPart(HashName(part)), nullptr) << part;
    }
    // The game turns the tooth normals once when it starts (the registry
    // made these models afresh in SetUp).
    FlipToothNormals(croc.Get());
    for (const Pose &pose : kPoses) {
        const float cover = DrawPose(pose, croc.Get(), shadow.Get());
        EXPECT_GE(cover, pose.minCover) << pose.file;
        EXPECT_LE(cover, pose.maxCover) << pose.file;
        std::printf("%-18s covers %.1f%% of the screen\n", pose.file, 100.0f * cover);
    }
}

// Every texture the registry lists, each in a tile with its file name below
// it, on pages "textures_<n>.png"; textures that cannot be loaded (not made
// yet) are left out.
TEST_F(ContactSheet, TextureSheet)
{
    Resources *registry = Resources::Instance();
    std::vector<std::string> names;
    std::vector<Texture2D *> textures;
    for (unsigned i = 0; i < registry->Count(); ++i) {
        Resource *entry = (*registry)[i];
        if (entry->Kind() != ResourceKind_Texture) {
            continue;
        }
        Texture2D *texture = registry->Get<Texture2D>(entry->Id());
        if (texture == nullptr) {
            continue;
        }
        const std::string path = entry->Path().CStr();
        names.push_back(path.substr(path.find_last_of("/\\") + 1));
        textures.push_back(texture);
    }
    Font *font = registry->Get<Font>("font");

    // Sixteen tiles a page, each with its file name below it.
    const int columns = 4, rows = 4, tile = 140, gap = 12, label = 22;
    const size_t perPage = columns * rows;
    Renderer::SetLighting(false);
    Renderer::SetDepthTest(false);
    Renderer::SetCulling(false);
    Renderer::SetBlend(true);
    Renderer::SetProjection(Renderer::Ortho(0.0f, kWidth, kHeight, 0.0f, -1.0f, 1.0f));
    Renderer::LoadIdentity();
    for (size_t page = 0; page * perPage < textures.size(); ++page) {
        Renderer::SetClearColour(0.35f, 0.35f, 0.4f, 1.0f);
        Renderer::Clear();
        for (size_t i = page * perPage; i < textures.size() && i < (page + 1) * perPage; ++i) {
            const size_t at = i - page * perPage;
            const float x = static_cast<float>(gap + (at % columns) * (tile + gap));
            const float y = static_cast<float>(gap + (at / columns) * (tile + gap + label));
            // A checker behind each tile shows transparency.
            Renderer::SetTexture(0);
            for (int cy = 0; cy < 4; ++cy) {
                for (int cx = 0; cx < 4; ++cx) {
                    const float c = ((cx + cy) % 2 == 0) ? 0.8f : 0.6f;
                    const float cell = tile / 4.0f;
                    Renderer::SetColour(c, c, c, 1.0f);
                    Rect(x + cx * cell, y + cy * cell, x + (cx + 1) * cell, y + (cy + 1) * cell);
                }
            }
            textures[i]->Bind();
            Renderer::SetColour(1.0f, 1.0f, 1.0f, 1.0f);
            Rect(x, y, x + tile, y + tile);
            if (font != nullptr) {
                Renderer::SetColour(1.0f, 1.0f, 1.0f, 1.0f);
                font->SetScale(15.0f / static_cast<float>(font->PixelSize() > 0 ? font->PixelSize() : 15));
                font->SetOrigin(x, y + tile + 3.0f);
                font->DrawText(names[i].c_str(), 0.0f, false, nullptr, -1.0f);
            }
        }
        Renderer::Flush();
        glFinish();
        const std::string file = "/textures_" + std::to_string(page + 1) + ".png";
        WritePng(std::string(SNAPMAW_CONTACT_DIR) + file, ReadScreen(), kWidth, kHeight);
    }
    std::printf("textures on the sheets: %zu\n", textures.size());
    Renderer::SetBlend(false);
    Renderer::SetTexture(0);
}
