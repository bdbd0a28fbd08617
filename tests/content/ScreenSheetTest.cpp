// The real screens as a player sees them, played through the game manager on
// a headless 640 x 960 context with the real content: the menu, a game, the
// bite and the decision, each drawn at three aspects into one contact sheet
// (contact/screens.png); what lies over the crocodile in a game; and the quit
// screen's text against what lies behind it.
#include "engine/app/GameManager.h"
#include "engine/audio/Song.h"
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/data/Settings.h"
#include "engine/graphics/GLContext.h"
#include "engine/layout/Layout.h"
#include "engine/layout/LayoutAnimation.h"
#include "engine/layout/LayoutFromXML.h"
#include "game/Chips.h"
#include "game/Crocodile.h"
#include "game/Fly.h"
#include "game/ScreenIds.h"
#include "game/Screens.h"
#include "tests/content/ContentGL.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/ImageFiles.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ContentTest::kHeight;
using ContentTest::kWidth;
using Picture = std::vector<unsigned char>;

constexpr float kStep = 0.02f;

// Portrait as designed, a taller phone, and a landscape window.
struct Aspect {
    const char *name;
    float ratio;
};
const Aspect kAspects[] = {{"2:3", 2.0f / 3.0f}, {"9:16", 9.0f / 16.0f}, {"4:3", 4.0f / 3.0f}};

void SavePng(const std::string &name, const Picture &rgba, int width, int height)
{
    std::filesystem::create_directories(SNAPMAW_CONTACT_DIR);
    std::ofstream(std::string(SNAPMAW_CONTACT_DIR) + "/" + name, std::ios::binary)
        << TestSupport::EncodePng(rgba, width, height, PNG_COLOR_TYPE_RGB_ALPHA);
}

// WCAG relative luminance of an sRGB pixel.
double Luminance(const unsigned char *p)
{
    double sum = 0.0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int c = 0; c < 3; ++c) {
        const double v = p[c] / 255.0;
        sum += weights[c] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
}

double Contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// How a text stands out: every pixel that it changes (between the pictures
// with and without it) is measured, in the text's own colour,
// against the same pixel without it. Answers the least contrast found and
// sets how many pixels the text changed.
double LeastContrast(const Picture &with, const Picture &behind, const unsigned char own[3], int &changed)
{
    const double textLuminance = Luminance(own);
    changed = 0;
    double least = 1e9;
    for (size_t p = 0; p < with.size(); p += 4) {
        const int difference = std::abs(with[p] - behind[p]) + std::abs(with[p + 1] - behind[p + 1]) +
                               std::abs(with[p + 2] - behind[p + 2]);
        if (difference < 30) {
            continue;
        }
        ++changed;
        least = std::min(least, Contrast(textLuminance, Luminance(&behind[p])));
    }
    return least;
}

// The same for a text whose colour is given as "#rrggbb".
double LeastContrast(const Picture &with, const Picture &behind, const char *colour, int &changed)
{
    unsigned value = 0;
    std::sscanf(colour + 1, "%x", &value);
    const unsigned char own[3] = {static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 8),
                                  static_cast<unsigned char>(value)};
    return LeastContrast(with, behind, own, changed);
}

class Screens : public ContentTest::ContentGL {
protected:
    void SetUp() override
    {
        ContentGL::SetUp();
        setenv("ALSOFT_DRIVERS", "null", 1);
        Tolva::UseSongAudioSink("fakesink");
        manager = Tolva::GameManager::Instance();
        Tolva::GlobalRandom().Seed(4321);
        Tolva::Settings::Instance()->Set(Tolva::Setting_MultiPlayer, false);
        Tolva::Settings::Instance()->Set(Tolva::Setting_2, false);
        UseAspect(2.0f / 3.0f);
        Snapmaw::RegisterScreens(manager);
        manager->Tick(); // the splash
    }
    void TearDown() override
    {
        Snapmaw::DestroyCrocodile();
        Snapmaw::DestroyChips();
        Snapmaw::DestroyFly();
        Tolva::GameManager::DestroyInstance();
        Tolva::UseSongAudioSink(nullptr);
    }

    void UseAspect(float ratio) { Tolva::SetViewport(kWidth, kHeight, ratio); }
    Tolva::GameState *Current() const { return manager->CurrentState(); }

    // Frames of the current screen with a fixed frame time.
    void Step(float seconds) { Frames(static_cast<int>(std::ceil(seconds / kStep - 1e-3f)), kStep); }
    void Frames(int count, float dt)
    {
        for (int i = 0; i < count; ++i) {
            manager->GetInput().BeginFrame();
            Current()->SetFrameTime(dt);
            Current()->Update();
            // Ticks between the steps only switch screens: their own frame
            // takes no time, so that every run sees the same frames.
            manager->SetMaxFrameTime(0.0f);
            manager->Tick();
        }
    }
    // Asks for a screen and plays on until it is there.
    void Go(uint32_t id)
    {
        manager->RequestState(id);
        WaitFor(id);
    }
    void WaitFor(uint32_t id)
    {
        for (int i = 0; i < 1000 && Current()->Id() != id; ++i) {
            Step(kStep);
        }
        ASSERT_EQ(Current()->Id(), id);
    }
    void Tap(const Tolva::Vector2 &p)
    {
        Tolva::TouchEvent event;
        event.x = p.x;
        event.y = p.y;
        event.phase = Tolva::TouchPhase_Down;
        event.id = ++touchId;
        manager->GetInput().Push(event);
        Step(kStep);
        event.phase = Tolva::TouchPhase_Up;
        manager->GetInput().Push(event);
        Step(kStep);
    }
    // The whole screen as the manager draws it at the given aspect.
    Picture Draw(float ratio)
    {
        UseAspect(ratio);
        manager->Draw();
        Picture picture = TestSupport::HeadlessGL::ReadScreen(kWidth, kHeight);
        UseAspect(2.0f / 3.0f);
        return picture;
    }
    // One column of the sheet: the screen at every aspect, at half size.
    void AddColumn(const char *name)
    {
        std::vector<Picture> column;
        for (const Aspect &aspect : kAspects) {
            column.push_back(Draw(aspect.ratio));
        }
        columns.push_back(column);
        SavePng(std::string("screen_") + name + ".png", column.front(), kWidth, kHeight);
    }
    void SaveSheet(const char *name) const
    {
        const int cellW = kWidth / 2, cellH = kHeight / 2;
        const int rows = static_cast<int>(sizeof kAspects / sizeof kAspects[0]);
        const int sheetW = cellW * static_cast<int>(columns.size()), sheetH = cellH * rows;
        Picture sheet(static_cast<size_t>(sheetW) * sheetH * 4, 255);
        for (size_t c = 0; c < columns.size(); ++c) {
            for (int r = 0; r < rows; ++r) {
                const Picture &shot = columns[c][r];
                for (int y = 0; y < cellH; ++y) {
                    for (int x = 0; x < cellW; ++x) {
                        unsigned char *out =
                            &sheet[(static_cast<size_t>(r * cellH + y) * sheetW + c * cellW + x) * 4];
                        for (int k = 0; k < 4; ++k) {
                            int sum = 0;
                            for (int dy = 0; dy < 2; ++dy) {
                                for (int dx = 0; dx < 2; ++dx) {
                                    sum += shot[(static_cast<size_t>(2 * y + dy) * kWidth + 2 * x + dx) * 4 + k];
                                }
                            }
                            out[k] = static_cast<unsigned char>(k == 3 ? 255 : sum / 4);
                        }
                    }
                }
            }
        }
        SavePng(name, sheet, sheetW, sheetH);
    }

    // The crocodile drawn alone on black, as the screen draws it now.
    Picture CrocodileAlone()
    {
        Tolva::SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        Tolva::ClearBuffers();
        Snapmaw::GetCrocodile(nullptr)->Draw();
        return TestSupport::HeadlessGL::ReadScreen(kWidth, kHeight);
    }
    // In the rectangle [x0, x1) x [y0, y1): how many pixels show the
    // crocodile when it is drawn alone, and how many of those the whole screen
    // shows otherwise (something of the screen's own lies over them).
    static void CountCovered(const Picture &alone, const Picture &full, int x0, int y0, int x1, int y1, int &shown,
                             int &covered)
    {
        shown = covered = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const unsigned char *a = &alone[(static_cast<size_t>(y) * kWidth + x) * 4];
                if (a[0] + a[1] + a[2] < 30) {
                    continue;
                }
                const unsigned char *f = &full[(static_cast<size_t>(y) * kWidth + x) * 4];
                ++shown;
                covered += std::abs(a[0] - f[0]) + std::abs(a[1] - f[1]) + std::abs(a[2] - f[2]) > 12 ? 1 : 0;
            }
        }
    }

    Tolva::GameManager *manager = nullptr;
    int touchId = 0;
    std::vector<std::vector<Picture>> columns;
};

// The menu, a game with its jaw open, the bite and the decision after it, at
// every aspect; in the game, nothing of the screen's own lies over the
// crocodile.
TEST_F(Screens, MenuGameBiteAndDecisionAtThreeAspects)
{
    Go(Snapmaw::StateId_MainMenu);
    Step(2.0f);
    AddColumn("menu");

    // However the crocodile swings and chomps, the column of buttons (and
    // their glow) stays clear of it. (The pond's water, which lies over its
    // legs on purpose, is left out here.)
    for (int frame = 0; frame < 40; ++frame) {
        Step(0.25f);
        Current()->GetLayout(Tolva::LayoutSlot_Main)->CurrentAnimation()->FindItem("water")->values.alpha.number = 0.0f;
        const Picture full = Draw(2.0f / 3.0f);
        int shown = 0, covered = 0;
        CountCovered(CrocodileAlone(), full, 300, 620, 620, 944, shown, covered);
        EXPECT_LT(covered, 40) << "at menu frame " << frame;
    }

    Go(Snapmaw::StateId_Game);
    Step(2.2f); // open, with the hint hand on a tooth
    AddColumn("game");

    // Once the hint has gone, every row of the crocodile shows as it is drawn
    // alone: the hints sit beside it, not over its eyes or its open jaw.
    Step(3.0f);
    Snapmaw::Crocodile *crocodile = Snapmaw::GetCrocodile(nullptr);
    const Picture full = Draw(2.0f / 3.0f);
    const Picture alone = CrocodileAlone();
    for (int band = 0; band < kHeight; band += 40) {
        int shown = 0, covered = 0;
        CountCovered(alone, full, 0, band, kWidth, band + 40, shown, covered);
        if (shown > 400) {
            EXPECT_LT(static_cast<double>(covered) / shown, 0.05)
                << "rows " << band << " to " << band + 40 << ": " << covered << " of " << shown
                << " crocodile pixels are covered";
        }
    }

    Tap(crocodile->BiteToothScreenPosition());
    Step(0.5f);
    AddColumn("bite");

    WaitFor(Snapmaw::StateId_DoubleOrNothing);
    Step(1.2f);
    AddColumn("decision");
    SaveSheet("screens.png");

    // The options and the goodbye, for a look.
    Go(Snapmaw::StateId_Options);
    Step(1.0f);
    SavePng("screen_options.png", Draw(2.0f / 3.0f), kWidth, kHeight);
    Go(Snapmaw::StateId_Quit);
    Step(1.0f);
    SavePng("screen_quit.png", Draw(2.0f / 3.0f), kWidth, kHeight);
}

// While the menu idles, the host may leave out frames: what a
// frame shows depends on the time that passed, not on the number of frames,
// so the menu after 3 s of frames at the display's pace and at the ambient
// pace looks the same (within what summing the time step differently moves).
TEST_F(Screens, TheMenuLooksTheSameAtTheAmbientFramePace)
{
    Picture pictures[2];
    const float steps[2] = {1.0f / 60.0f, Tolva::GameManager::kAmbientFrameInterval};
    for (int run = 0; run < 2; ++run) {
        if (run > 0) {
            TearDown();
            SetUp();
        }
        Go(Snapmaw::StateId_MainMenu);
        Frames(static_cast<int>(std::lround(3.0f / steps[run])), steps[run]);
        EXPECT_EQ(manager->FrameInterval(), Tolva::GameManager::kAmbientFrameInterval) << "the menu idles";
        pictures[run] = Draw(2.0f / 3.0f);
    }
    double sum = 0.0;
    int far = 0;
    for (size_t p = 0; p < pictures[0].size(); p += 4) {
        int difference = 0;
        for (int c = 0; c < 3; ++c) {
            difference = std::max(difference, std::abs(pictures[0][p + c] - pictures[1][p + c]));
        }
        sum += difference;
        far += difference > 24 ? 1 : 0;
    }
    const double pixels = static_cast<double>(pictures[0].size() / 4);
    EXPECT_LT(sum / pixels, 0.5) << "mean difference in levels";
    EXPECT_LT(far / pixels, 0.002) << far << " pixels differ by more than 24 levels";
}

// A screen held still asks for no new frame: the one the host leaves out is
// the one it would have drawn, pixel for pixel, seconds later; and the
// picture is drawn again once a touch changes it.
TEST_F(Screens, AFrameLeftOutOnAStillScreenIsTheFrameThatWouldHaveBeenDrawn)
{
    Go(Snapmaw::StateId_Options);
    Step(0.5f);
    Draw(2.0f / 3.0f);
    EXPECT_TRUE(manager->PictureChanges());
    Step(1.0f);
    const Picture shown = Draw(2.0f / 3.0f);
    Step(3.0f);
    ASSERT_FALSE(manager->PictureChanges()) << "the options hold still";
    EXPECT_TRUE(Draw(2.0f / 3.0f) == shown) << "the frame left out differs from the one shown";

    Tap(Tolva::Vector2(506.0f, 600.0f)); // "Keep the same players"
    EXPECT_TRUE(manager->PictureChanges());
    Step(1.5f);
    const Picture switched = Draw(2.0f / 3.0f);
    EXPECT_FALSE(switched == shown) << "the touch changed the picture";
    Step(1.0f);
    ASSERT_FALSE(manager->PictureChanges());
    EXPECT_TRUE(Draw(2.0f / 3.0f) == switched);
}

// Every text a screen shows stands out from what the whole screen draws
// behind it, at 2:3, 9:16 and 3:4: each text item of the main layout that is
// fully shown is drawn with and without it, and every pixel that the text
// changes is measured, in the text's own colour, against the same pixel
// without it. Display texts (scale 3 and up: SNAP!, a screen's title) need
// 3 : 1, the others 4.5 : 1. Half-transparent texts are shadows under others.
// Visited: the menu, the options, the chip screen with its hints and its
// notice, a game alone and with players, the bite, the decision and the
// shell game.
TEST_F(Screens, EveryScreensTextsContrastWithWhatLiesBehindAtThreeAspects)
{
    const Aspect aspects[] = {{"2:3", 2.0f / 3.0f}, {"9:16", 9.0f / 16.0f}, {"3:4", 3.0f / 4.0f}};
    auto measureAll = [&](const char *screen) {
        SCOPED_TRACE(screen);
        const Tolva::Layout *layout = Current()->GetLayout(Tolva::LayoutSlot_Main);
        Tolva::Layout_Animation *animation = layout->CurrentAnimation();
        ASSERT_NE(animation, nullptr);
        int texts = 0;
        for (const Aspect &aspect : aspects) {
            SCOPED_TRACE(aspect.name);
            Draw(aspect.ratio); // a first frame may still draw with programs being prepared
            const Picture with = Draw(aspect.ratio);
            for (unsigned i = 0; i < animation->ItemCount(); ++i) {
                Tolva::Layout_AnimationItem *item = animation->Item(i);
                const Tolva::Layout_Values &v = item->values;
                const Tolva::StringDyn &words = layout->Resolve(item->GetItem()->text);
                if (item->GetItem()->fontName == 0 || v.alpha.number * v.colour[3].number < 1.0f ||
                    words.Length() == 0) {
                    continue;
                }
                SCOPED_TRACE(words.CStr());
                const float alpha = item->values.alpha.number;
                item->values.alpha.number = 0.0f;
                const Picture behind = Draw(aspect.ratio);
                item->values.alpha.number = alpha;
                unsigned char own[3];
                for (int c = 0; c < 3; ++c) {
                    own[c] = static_cast<unsigned char>(std::lround(std::clamp(v.colour[c].number, 0.0f, 1.0f) * 255));
                }
                int changed = 0;
                const double least = LeastContrast(with, behind, own, changed);
                if (changed == 0) {
                    continue; // covered by what lies over it (the hints under the notice)
                }
                EXPECT_GE(least, v.scale.number >= 3.0f ? 3.0 : 4.5);
                ++texts;
            }
        }
        EXPECT_GT(texts, 0) << "the screen shows texts";
    };

    Go(Snapmaw::StateId_MainMenu);
    Step(2.5f);
    measureAll("menu");

    Go(Snapmaw::StateId_Options);
    Step(1.0f);
    measureAll("options");

    Tolva::Settings::Instance()->Set(Tolva::Setting_MultiPlayer, true);
    Go(Snapmaw::StateId_SelectPlayer);
    Step(1.0f);
    measureAll("chip screen");
    Tap(Tolva::Vector2(320.0f, 480.0f)); // the arrow without chips
    Step(0.5f);
    measureAll("chip screen's notice");
    Tolva::Settings::Instance()->Set(Tolva::Setting_MultiPlayer, false);

    Go(Snapmaw::StateId_Game);
    Step(2.2f);
    measureAll("game");
    Tap(Snapmaw::GetCrocodile(nullptr)->BiteToothScreenPosition());
    Step(1.0f);
    measureAll("bite");

    WaitFor(Snapmaw::StateId_DoubleOrNothing);
    Step(1.5f);
    measureAll("decision");

    Go(Snapmaw::StateId_RiskAll);
    Step(1.5f);
    measureAll("shell game");
}

// "Thanks for playing" and "See you soon!" stand out from what lies behind
// them by at least 4.5 : 1, once they are fully shown: the quit layout is
// drawn with and without its texts, and each pixel that a text changes is
// measured against the same pixel without it.
TEST_F(Screens, QuitTextsContrastWithTheirBackground)
{
    std::ifstream in("res/layout_quit.xml");
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    ASSERT_FALSE(xml.empty());

    struct Case {
        const char *words;
        const char *colour; // the text's own colour as the layout gives it
    } const cases[] = {{"Thanks for playing Snapmaw", "#ffffff"}, {"See you soon!", "#ffe27a"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words);
        std::string without = xml;
        for (size_t at = without.find(c.words); at != std::string::npos; at = without.find(c.words)) {
            without.replace(at, std::string(c.words).size(), "");
        }
        ASSERT_NE(without, xml);
        auto render = [](const std::string &source) {
            const std::string path = std::filesystem::temp_directory_path() / "snapmaw_quit_probe.xml";
            std::ofstream(path) << source;
            Tolva::Layout layout(nullptr, nullptr);
            Tolva::LayoutFromXML::Load(&layout, path.c_str());
            std::filesystem::remove(path);
            layout.PlayAnimation("main");
            layout.ResetTime();
            for (float t = 0.0f; t < 1.0f; t += kStep) {
                layout.Update(kStep, 0.0f, 0.0f, false);
            }
            Tolva::SetViewport(kWidth, kHeight, 2.0f / 3.0f);
            Tolva::ClearBuffers();
            layout.Draw();
            return TestSupport::HeadlessGL::ReadScreen(kWidth, kHeight);
        };
        const Picture with = render(xml), behind = render(without);
        int changed = 0;
        EXPECT_GE(LeastContrast(with, behind, c.colour, changed), 4.5);
        EXPECT_GT(changed, 500) << "the text is drawn";
    }
}

} // namespace
