// Loading ahead with the decoding thread: pictures decoded off the frame and
// uploaded in it land in the registry as its own loads would, are held through
// the next switch, and a damaged one is not loaded (the registry's own load
// meets it again later and tells of it).
#include "engine/app/GameManager.h"
#include "engine/core/Report.h"
#include "engine/core/Util.h"
#include "engine/data/Resources.h"
#include "engine/graphics/Texture.h"
#include "tests/support/GLFixture.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ResourceFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

using namespace Tolva;

namespace {

class LoadAheadTest : public TestSupport::GLFixture {};

class Screen : public GameState {
public:
    explicit Screen(uint32_t id) : GameState(id) {}
};

} // namespace

TEST_F(LoadAheadTest, PicturesDecodedOnTheThreadAreUploadedAndHeldUntilTheNextScreen)
{
    char folder[] = "/tmp/snapmaw-ahead-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    struct Cleanup {
        const char *folder;
        ~Cleanup()
        {
            GameManager::DestroyInstance();
            Resources::Instance()->Clear();
            std::filesystem::remove_all(folder);
        }
    } cleanup{folder};
    GameManager *manager = GameManager::Instance();
    const struct {
        const char *name;
        std::string bytes;
    } files[] = {
        {"wide.png", TestSupport::EncodePng(TestSupport::Fill(100, 50, 200, 10, 10), 100, 50, PNG_COLOR_TYPE_RGBA)},
        {"photo.jpg", TestSupport::EncodeJpeg(TestSupport::Fill(16, 8, 10, 200, 10), 16, 8, false)},
        {"damaged.png", std::string("\x89PNG\r\n\x1a\n but nothing more", 25)},
    };
    for (const auto &file : files) {
        const std::string path = std::string(folder) + "/" + file.name;
        TestSupport::ResourceFolder::Write(path, file.bytes);
        const std::string id(file.name, std::strchr(file.name, '.') - file.name);
        manager->GetResources()->Add(ResourceParser::MakeEntry(ResourceKind_Texture, HashName(id.c_str()), path.c_str()));
    }
    manager->SetDecodingThread(true);
    manager->AddState(new Screen(0));
    manager->AddState(new Screen(1));
    manager->Tick();
    const char *const names[] = {"wide", "photo", "damaged"};
    manager->LoadAhead(names, 3);
    manager->Draw();
    // Spare frames go to shader programs first, then to the pictures; the
    // deadline is generous for a busy machine or a sanitizer build.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (manager->AheadPending() > 0 && std::chrono::steady_clock::now() < deadline) {
        manager->Tick();
        SleepMilliseconds(2);
    }
    EXPECT_EQ(manager->AheadPending(), 0u);

    const Resource *wide = manager->GetResources()->Find(HashName("wide"));
    const Resource *photo = manager->GetResources()->Find(HashName("photo"));
    ASSERT_NE(wide->LoadedObject(), nullptr);
    ASSERT_NE(photo->LoadedObject(), nullptr);
    EXPECT_EQ(wide->LoadedObject()->RefCount(), 2);
    const auto *texture = static_cast<const Texture2D *>(wide->LoadedObject());
    EXPECT_EQ(texture->Width(), 100);
    EXPECT_EQ(texture->Height(), 50);
    EXPECT_NE(texture->Name(), 0u);
    EXPECT_EQ(manager->GetResources()->Find(HashName("damaged"))->LoadedObject(), nullptr);

    // Held through the switch, then the registry's alone.
    manager->RequestState(1);
    manager->Tick();
    ASSERT_NE(wide->LoadedObject(), nullptr);
    EXPECT_EQ(wide->LoadedObject()->RefCount(), 1);
}
