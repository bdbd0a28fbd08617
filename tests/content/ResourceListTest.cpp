// The real content: every entry of res/res.xml loaded through the resource
// registry from the program's own folder, as the game loads it; the pictures
// checked for what the screens rely on, and the particle files run and drawn
// at the crocodile's scale.
#include "engine/audio/Song.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/Hash.h"
#include "engine/core/Vector.h"
#include "engine/data/FileData.h"
#include "engine/data/PathBuilder.h"
#include "engine/data/Resources.h"
#include "engine/data/SimpleXML.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Model.h"
#include "game/pose/CrocodilePose.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Texture.h"
#include "engine/particles/ParticleEffect.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/ImageFiles.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Tolva;

namespace {

// One item of res.xml: its section, file and the id it registers under.
struct Listed {
    // The name of the enclosing section element, such as "textures"; the tests pick their items by
    // it.
    std::string section;
    std::string file;
    std::string id;
};

// Reads res.xml with the engine's XML reader, independently of the registry.
class ResListReader : public SimpleXML {
public:
    // An item counts only while a section is open: a section element sets m_section, and the items
    // after it take that name. An item outside the five sections is passed over, and other
    // elements leave the state alone. Returning true on every path keeps one unknown element from
    // deciding the result.
    bool OnElementStart(StringView name, const StringPairs &attributes) override
    {
        const std::string element(name.Data(), name.Length());
        if (element == "textures" || element == "fonts" || element == "sounds" || element == "music" ||
            element == "models") {
            m_section = element;
        } else if (element == "item" && !m_section.empty()) {
            Listed item{m_section, attributes.Get("value").CStr(), attributes.Get("id").CStr()};
            // An item without an id goes by its file name up to the first dot, so "panel.png"
            // becomes "panel". With no dot, find gives npos and substr keeps the whole name.
            if (item.id.empty()) {
                item.id = item.file.substr(0, item.file.find('.'));
            }
            items.push_back(item);
        }
        return true;
    }
    bool OnElementEnd(StringView name) override
    {
        // Only the end of the section that is open closes it. The end of an item has another name,
        // so the items after it still belong to the section.
        if (name.Equals(m_section.c_str())) {
            m_section.clear();
        }
        return true;
    }

    std::vector<Listed> items;

private:
    std::string m_section;
};

// A missing or empty res.xml gives an empty list instead of an error here; the fixture's SetUp
// turns that into a failure.
std::vector<Listed> ReadResList()
{
    FileData file("res.xml", PathKind_Resource);
    ResListReader reader;
    if (file.Size() > 0) {
        reader.Parse(file.Text());
    }
    reader.Release();
    return reader.items;
}

// Keeps the order of the file and answers an empty list for a section that has no items.
std::vector<Listed> Section(const std::vector<Listed> &all, const std::string &section)
{
    std::vector<Listed> out;
    std::copy_if(all.begin(), all.end(), std::back_inserter(out),
                 [&section](const Listed &item) { return item.section == section; });
    return out;
}

// The path is relative to the working directory, so the answer depends on the folder the tests are
// started from.
bool Exists(const std::string &file) { return std::filesystem::exists("res/" + file); }

// All tests share one GL context of the reference screen's size and the
// registry read from the real res.xml.
class ListedContent : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The context comes first because textures need
    // one to upload to. What goes wrong here is only kept, and SetUp reports it for each test.
    static void SetUpTestSuite()
    {
        s_gl = new TestSupport::HeadlessGL(640, 960);
        s_listRead = Resources::Instance()->LoadList();
        s_items = new std::vector<Listed>(ReadResList());
    }
    static void TearDownTestSuite()
    {
        // The registry is emptied while the context still exists, because the textures loaded from
        // it hold names that belong to that context.
        Resources::Instance()->Clear();
        delete s_items;
        s_items = nullptr;
        delete s_gl;
        s_gl = nullptr;
    }
    // A fatal failure in SetUp makes googletest skip the test's body, so the tests can use the
    // context and the list without checking them again.
    void SetUp() override
    {
        ASSERT_TRUE(s_gl->Ok()) << s_gl->Error();
        ASSERT_TRUE(s_listRead) << "no res/res.xml beside the program (run from the build's bin/ folder)";
        ASSERT_FALSE(s_items->empty());
    }

    static std::vector<Listed> Items(const std::string &section) { return Section(*s_items, section); }

    static inline TestSupport::HeadlessGL *s_gl = nullptr;
    static inline bool s_listRead = false;
    static inline std::vector<Listed> *s_items = nullptr;
};

TEST_F(ListedContent, RegistryHoldsEveryItemOfEverySection)
{
    // The other tests loop over one section each and would pass without checking anything if it
    // were empty, so an empty section fails here.
    for (const char *section : {"textures", "fonts", "sounds", "music", "models"}) {
        EXPECT_FALSE(Items(section).empty()) << section;
    }
    for (const Listed &item : *s_items) {
        // The lookup uses the id as ResListReader worked it out, so an item without an id also
        // shows whether the registry derives the same name from its file.
        EXPECT_NE(Resources::Instance()->Find(HashName(item.id.c_str())), nullptr) << item.file;
    }
}

TEST_F(ListedContent, EveryTextureDecodesAndUploads)
{
    for (const Listed &item : Items("textures")) {
        SCOPED_TRACE(item.file);
        ASSERT_TRUE(Exists(item.file)) << "missing res/" << item.file;
        Texture2D *texture = Resources::Instance()->Get<Texture2D>(item.id.c_str());
        ASSERT_NE(texture, nullptr);
        EXPECT_NE(texture->Name(), 0u);
        // The file is decoded a second time, apart from the registry, to have a size to hold the
        // texture against. A texture uploaded at another size than its picture fails here.
        FileData file(item.file.c_str(), PathKind_Resource);
        Image image;
        ASSERT_TRUE(DecodePng(file.Data(), file.Size(), image));
        EXPECT_EQ(texture->Width(), image.width);
        EXPECT_EQ(texture->Height(), image.height);
    }
}

TEST_F(ListedContent, EveryFontLoads)
{
    for (const Listed &item : Items("fonts")) {
        ASSERT_TRUE(Exists(item.file)) << "missing res/" << item.file;
        Font *font = Resources::Instance()->Get<Font>(item.id.c_str());
        ASSERT_NE(font, nullptr) << item.file;
        EXPECT_TRUE(font->IsLoaded()) << item.file;
    }
}

TEST_F(ListedContent, EveryModelLoads)
{
    for (const Listed &item : Items("models")) {
        EXPECT_TRUE(Exists(item.file)) << "missing res/" << item.file;
        EXPECT_NE(Resources::Instance()->Get<Model>(item.id.c_str()), nullptr) << item.file;
    }
}

TEST_F(ListedContent, EverySoundPassesTheWavChecksOnAnAudioDevice)
{
    // openal-soft's loopback device: a real context without a sound card.
    ASSERT_TRUE(alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"));
    // The loopback functions belong to an extension, so the entry point is asked for at run time
    // and may be null.
    auto open =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ASSERT_NE(open, nullptr);
    ALCdevice *device = open(nullptr);
    ASSERT_NE(device, nullptr);
    // Pairs of a key and its value, ended by a single 0. A loopback device has no hardware to take
    // a format from, so channels, sample type and frequency are all named.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, 44100, 0};
    SoundManager sounds;
    ASSERT_TRUE(sounds.InitWithDevice(device, attributes));
    for (const Listed &item : Items("sounds")) {
        SCOPED_TRACE(item.file);
        EXPECT_TRUE(Exists(item.file)) << "missing res/" << item.file;
        // The game's own way: by name through the sound manager.
        const NameHash id = sounds.Load(item.id.c_str());
        const Sound *sound = sounds.Find(id);
        ASSERT_NE(sound, nullptr);
        ALint bytes = 0;
        // The size is asked of OpenAL itself, so a value above 0 shows that samples reached the
        // buffer, not merely that a Sound object exists.
        alGetBufferi(sound->Buffer(), AL_SIZE, &bytes);
        EXPECT_GT(bytes, 0);
    }
    sounds.Shutdown();
    // The registry is shared by the whole suite and outlives this test's sound manager, so the
    // sounds loaded here are taken out of it again. An id that is not registered is skipped.
    for (const Listed &item : Items("sounds")) {
        if (Resource *entry = Resources::Instance()->Find(HashName(item.id.c_str()))) {
            entry->Unload();
        }
    }
}

TEST_F(ListedContent, EverySongIsAWavFileTheMediaPlayerOpens)
{
    // GStreamer's fakesink throws away what it receives, so a song can open on a machine without
    // sound output. The null at the end of the test takes this choice back.
    UseSongAudioSink("fakesink");
    for (const Listed &item : Items("music")) {
        SCOPED_TRACE(item.file);
        ASSERT_TRUE(Exists(item.file)) << "missing res/" << item.file;
        FileData file(item.file.c_str(), PathKind_Resource);
        WavLayout layout;
        // The layout is read straight from the bytes before the player is involved, so a bad file
        // shows up separately from a player that cannot open it.
        EXPECT_TRUE(ReadWavLayout(file.Data(), file.Size(), layout));
        EXPECT_GT(layout.size, 0u);
        Song *song = Resources::Instance()->Get<Song>(item.id.c_str());
        ASSERT_NE(song, nullptr);
        EXPECT_TRUE(song->IsOpen());
        // Each song is unloaded before the next one is loaded, so the loop does not gather open
        // players.
        Resources::Instance()->Find(HashName(item.id.c_str()))->Unload();
    }
    UseSongAudioSink(nullptr);
}

// What the screens expect of each picture: its size, and whether it covers
// its whole square (drawn as a backdrop or a tinted block) or is a cut-out
// whose corners must stay clear (drawn over other things, often turned).
enum class Edges { Opaque, ClearCorners, Any };

struct PictureRule {
    // The file name without ".png", which the test adds; the picture is read from its file and not
    // through the registry.
    const char *name;
    int width;
    int height;
    Edges edges;
};

// A picture marked Any, as hint_hand is, has only its size checked. A new size for a picture needs
// its row changed too, since the sizes must match exactly.
const PictureRule kPictures[] = {
    {"chip_blau", 128, 128, Edges::ClearCorners},      {"chip_gruen", 128, 128, Edges::ClearCorners},
    {"chip_lila", 128, 128, Edges::ClearCorners},      {"chip_orange", 128, 128, Edges::ClearCorners},
    {"chip_velloria", 128, 128, Edges::ClearCorners},  {"chip_rot", 128, 128, Edges::ClearCorners},
    {"chip_schwarz", 128, 128, Edges::ClearCorners},   {"chip_tuerk", 128, 128, Edges::ClearCorners},
    {"fliege", 128, 128, Edges::ClearCorners},         {"croco_skin", 256, 256, Edges::Opaque},
    {"croco_belly", 256, 256, Edges::Opaque},          {"particle_puff", 64, 64, Edges::ClearCorners},
    {"particle_spark", 64, 64, Edges::ClearCorners},   {"logo_quillon", 512, 256, Edges::ClearCorners},
    {"title_snapmaw", 512, 256, Edges::ClearCorners},  {"backdrop_menu", 640, 960, Edges::Opaque},
    {"backdrop_game", 640, 960, Edges::Opaque},        {"button", 512, 128, Edges::ClearCorners},
    {"button_glow", 512, 128, Edges::ClearCorners},    {"button_round", 128, 128, Edges::ClearCorners},
    {"panel", 512, 512, Edges::ClearCorners},          {"circle", 512, 512, Edges::ClearCorners},
    {"arrow", 256, 256, Edges::ClearCorners},          {"card_back", 256, 384, Edges::ClearCorners},
    {"card_win", 256, 384, Edges::ClearCorners},       {"card_lose", 256, 384, Edges::ClearCorners},
    {"switch_on", 128, 64, Edges::ClearCorners},       {"switch_off", 128, 64, Edges::ClearCorners},
    {"burst", 512, 512, Edges::ClearCorners},          {"hint_hand", 128, 128, Edges::Any},
    {"white", 8, 8, Edges::Opaque},
};

// An empty or missing file answers false before the decoder is given any data.
bool DecodeResource(const std::string &file, Image &image)
{
    FileData data(file.c_str(), PathKind_Resource);
    return data.Size() > 0 && DecodePng(data.Data(), data.Size(), image);
}

// Four bytes a pixel, rows one after another from the top. In a picture 128 wide, x 3 and y 2 lie
// at (2 * 128 + 3) * 4 = byte 1036. Nothing checks the range, so callers must stay inside the
// picture.
const unsigned char *PixelAt(const Image &image, int x, int y)
{
    return image.pixels + (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
}

// A plain TEST without the fixture: the pictures are only decoded, which needs neither the GL
// context nor the registry.
TEST(Pictures, HaveTheSizesAndEdgesTheScreensExpect)
{
    for (const PictureRule &rule : kPictures) {
        SCOPED_TRACE(rule.name);
        Image image;
        ASSERT_TRUE(DecodeResource(std::string(rule.name) + ".png", image));
        EXPECT_EQ(image.width, rule.width);
        EXPECT_EQ(image.height, rule.height);
        if (rule.edges == Edges::ClearCorners) {
            // The last column and row are at size - 1, so a 512 x 128 button is probed at x 0 and
            // 511 and y 0 and 127. Index 3 is the alpha, which must be exactly 0.
            for (const auto &[x, y] : {std::pair{0, 0}, {image.width - 1, 0}, {0, image.height - 1},
                                       {image.width - 1, image.height - 1}}) {
                EXPECT_EQ(PixelAt(image, x, y)[3], 0) << "corner " << x << "," << y;
            }
        } else if (rule.edges == Edges::Opaque) {
            // Counted first and checked once: a backdrop has 640 * 960 = 614400 pixels, and a
            // check for each could print as many failures.
            int seeThrough = 0;
            for (int i = 0; i < image.width * image.height; ++i) {
                seeThrough += image.pixels[i * 4 + 3] != 255 ? 1 : 0;
            }
            EXPECT_EQ(seeThrough, 0);
        }
    }
    Image white;
    ASSERT_TRUE(DecodeResource("white.png", white));
    // Runs over all four channels, so the alpha must be full as well. The assertion stops at the
    // first wrong byte.
    for (int i = 0; i < white.width * white.height * 4; ++i) {
        ASSERT_EQ(white.pixels[i], 255); // tinted by a layout's colour, so it must be pure white
    }
}

// Mean colour difference between columns a and b (or rows, when `rows`).
double LineDifference(const Image &image, int a, int b, bool rows)
{
    const int n = rows ? image.width : image.height;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const unsigned char *p = rows ? PixelAt(image, i, a) : PixelAt(image, a, i);
        const unsigned char *q = rows ? PixelAt(image, i, b) : PixelAt(image, b, i);
        for (int c = 0; c < 3; ++c) {
            sum += std::abs(static_cast<int>(p[c]) - static_cast<int>(q[c]));
        }
    }
    // Divided by the number of pixels but not by the three channels: two lines that differ by 2 in
    // each channel give 6. The test compares such values only with each other, so the scale
    // cancels out.
    return sum / n;
}

TEST(Pictures, CrocodileSurfacesTileWithoutSeams)
{
    // Across the wrap-around edge the picture should change no more than it
    // does between neighbouring lines anywhere inside it.
    for (const char *name : {"croco_skin.png", "croco_belly.png"}) {
        SCOPED_TRACE(name);
        Image image;
        ASSERT_TRUE(DecodeResource(name, image));
        for (bool rows : {false, true}) {
            // A side of 256 has 255 neighbouring pairs, 0-1 up to 254-255; the pair left over, 255
            // and 0, is the one that meets when the picture repeats.
            const int last = (rows ? image.height : image.width) - 1;
            double inside = 0.0;
            for (int i = 0; i < last; ++i) {
                inside += LineDifference(image, i, i + 1, rows);
            }
            inside /= last;
            // With a mean step of 5 inside the picture, the wrap-around step must stay below 8.
            // The mean, not the largest step, sets the limit.
            EXPECT_LT(LineDifference(image, last, 0, rows), inside * 1.6) << (rows ? "rows" : "columns");
        }
    }
}

std::vector<std::string> ParticleFiles()
{
    std::vector<std::string> files;
    std::error_code error;
    // With the error code, a missing folder gives an empty list instead of an exception. The order
    // of a directory is unspecified, hence the sort below, which keeps runs alike.
    for (const auto &entry : std::filesystem::directory_iterator("res", error)) {
        if (entry.path().extension() == ".pfx") {
            files.push_back(entry.path().filename().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(ListedContent, EveryParticleFilePreparesWithItsTextures)
{
    const std::vector<std::string> files = ParticleFiles();
    // Without these two names an empty folder would pass, as the loop below would have nothing to
    // run.
    for (const char *needed : {"vanish.pfx", "smoke.pfx"}) {
        EXPECT_NE(std::find(files.begin(), files.end(), needed), files.end()) << needed;
    }
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        ParticleEffect_Combi combi(file.c_str());
        ASSERT_GT(combi.EffectCount(), 0u);
        EXPECT_TRUE(combi.Prepare());
        EXPECT_GT(combi.Capacity(), 0);
    }
}

// The crocodile's pose at full opening: the root turned and moved as the
// game does it, the head (upper jaw) opened by 38 degrees.
Matrix4 CrocodileRoot()
{
    return Snapmaw::GameRoot(1.0f);
}

Vector3 ToothTip() { return CrocodileRoot().TransformPoint(Vector3(12.2f, 7.0f, 61.6f)); }

Vector3 Nostril()
{
    // The nostril sits on the part that opens, so it takes the jaw's turn as well as the root,
    // while the tooth tip takes the root alone. Matrix products do not commute, so the order of
    // the two matters.
    Matrix4 head = Snapmaw::JawTurn(Snapmaw::kFullOpening);
    head.Multiply(CrocodileRoot());
    return head.TransformPoint(Vector3(8.4f, 20.5f, 87.0f));
}

// The game's 3D projection for the 640 x 960 screen.
void CrocodileProjection()
{
    Renderer::SetViewport(0, 0, 640, 960);
    // 0.008726646 is pi / 360, half a degree in radians, so this is the tangent of 30 degrees,
    // about 0.577: a vertical view of 60 degrees. The sides are 640 / 960 of that, about 0.385.
    const float top = std::tan(0.008726646f * 60.0f);
    Renderer::SetProjection(Renderer::Frustum(-top * 0.6666667f, top * 0.6666667f, -top, top, 1.0f, 1000.0f));
    Renderer::LoadIdentity();
    Renderer::SetDepthTest(false);
}

// Stays all zero when no pixel is lit, so an invisible puff fails the least size instead of giving
// a meaningless box.
struct Extent {
    int lit = 0;
    int width = 0;
    int height = 0;
};

// Reads the frame back, keeps it as a picture for people to look at, and
// measures the box around every pixel brighter than the dark background.
Extent ReadFrame(const std::string &pictureName)
{
    std::vector<unsigned char> topDown = TestSupport::HeadlessGL::ReadScreen(640, 960);
    // The box starts inside out, so the first lit pixel sets all four sides. Until then it is no
    // real box, which is why the size is worked out only when something was lit.
    int x0 = 640;
    int y0 = 960;
    int x1 = -1;
    int y1 = -1;
    Extent extent;
    for (int y = 0; y < 960; ++y) {
        for (int x = 0; x < 640; ++x) {
            unsigned char *p = &topDown[(static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 4];
            p[3] = 255;
            // Red alone decides. The test clears to a red of 0.05, about 13 of 255, so the
            // background stays far below 80.
            if (p[0] > 80) {
                ++extent.lit;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    if (extent.lit > 0) {
        // Both ends count: lit columns 100 to 139 are 40 pixels wide.
        extent.width = x1 - x0 + 1;
        extent.height = y1 - y0 + 1;
    }
    // The picture is written before the caller checks the size, so a failing run leaves it to look
    // at.
    std::filesystem::create_directories(SNAPMAW_CONTACT_DIR);
    std::ofstream(std::string(SNAPMAW_CONTACT_DIR) + "/" + pictureName, std::ios::binary)
        << TestSupport::EncodePng(topDown, 640, 960, PNG_COLOR_TYPE_RGB);
    return extent;
}

struct PuffCase {
    const char *file;
    bool atTooth;    // placed by TriggerAt at a tooth tip, else moved to a nostril and triggered
    float look;      // seconds after the trigger when the frame is taken
    int minExtent;   // reference pixels across, at least and at most
    int maxExtent;
};

TEST_F(ListedContent, PuffsEndByThemselvesAndShowAtTheCrocodilesScale)
{
    const PuffCase cases[] = {
        {"vanish.pfx", true, 0.15f, 40, 260},
        {"smoke.pfx", false, 0.6f, 14, 160},
    };
    const float step = 1.0f / 60.0f;
    for (const PuffCase &c : cases) {
        SCOPED_TRACE(c.file);
        ParticleEffect_Combi combi(c.file);
        ASSERT_TRUE(combi.Prepare());
        // Silent until triggered, as the crocodile keeps it.
        combi.SetEmitting(false);
        // Half a second without a trigger must bring out no particle; otherwise the counts below
        // could come from an emitter that was already running.
        combi.Update(0.5f);
        EXPECT_EQ(combi.LiveTotal(), 0);

        if (c.atTooth) {
            combi.TriggerAt(ToothTip());
        } else {
            combi.SetPosition(Nostril());
            combi.Trigger();
        }
        combi.Update(step);
        EXPECT_GT(combi.LiveTotal(), 0) << "a trigger shows something at once";

        // One step has already been taken since the trigger, so the clock starts there and not at
        // 0.
        float t = step;
        int most = 0;
        for (; t < c.look; t += step) {
            combi.Update(step);
            most = std::max(most, combi.LiveTotal());
        }
        // The projection, the clear and the draw must all come before ReadFrame, which measures
        // whatever the frame holds at that moment.
        CrocodileProjection();
        Renderer::SetClearColour(0.05f, 0.1f, 0.05f, 1.0f);
        Renderer::Clear();
        combi.Draw();
        const Extent extent = ReadFrame(std::string(c.file) + ".png");
        // The longer side is measured, so a tall puff and a wide one are held to the same limits.
        // The viewport is 640 x 960, so screen pixels are reference pixels.
        EXPECT_GE(std::max(extent.width, extent.height), c.minExtent);
        EXPECT_LE(std::max(extent.width, extent.height), c.maxExtent);
        EXPECT_GE(most, 3) << "a puff of a few particles";

        // The emitter's short life ends the puff: within four seconds all is gone.
        for (; t < 4.0f; t += step) {
            combi.Update(step);
        }
        EXPECT_EQ(combi.LiveTotal(), 0);
        // No live particles could also be a pause between two births, so each emitter must have
        // stopped as well.
        for (unsigned i = 0; i < combi.EffectCount(); ++i) {
            EXPECT_FALSE(combi.Effect(i)->IsEmitting());
        }
    }
}

} // namespace
