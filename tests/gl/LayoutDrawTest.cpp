// Layouts on a headless GL context: quads, uv, rotation, pies, scissor, and a
// game state whose three slots hold real layout files.
#include "engine/app/GameManager.h"
#include "engine/app/GameState.h"
#include "engine/core/Input.h"
#include "engine/core/Util.h"
#include "engine/data/PathBuilder.h"
#include "engine/graphics/GLContext.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Texture.h"
#include "engine/layout/Layout.h"
#include "engine/layout/LayoutFromXML.h"
#include "tests/support/GLFixture.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ResourceFolder.h"

#include <GL/glew.h>
#include <png.h>

#include <string>
#include <vector>

using namespace Tolva;

namespace {
// Screen ids of the tests' own.
enum : uint32_t { StateId_Splash = 0, StateId_MainMenu = 1, StateId_Game = 5 };
} // namespace

namespace {

// Draws small layouts written as XML and reads pixels back to check what the engine put on screen.
// The fixture writes three pictures and a resource list, loads that list and sets a 256 x 256
// viewport, so that layout units and pixels agree. Most tests pass item elements to DrawItem and
// then sample the frame. The last test instead drives the game manager tick by tick through an
// entry transition, a button press and an exit transition.
class LayoutDraw : public TestSupport::GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // looked for here before going on.
        if (HasFatalFailure()) {
            return;
        }
        // 2 x 1 picture: blue left, green right; and a plain white one.
        const std::vector<unsigned char> pixels = {0, 0, 255, 255, 0, 255, 0, 255};
        folder.Write("res/duo.png", TestSupport::EncodePng(pixels, 2, 1, PNG_COLOR_TYPE_RGBA));
        folder.Write("res/white.png", TestSupport::EncodePng(TestSupport::Fill(4, 4, 255, 255, 255), 4, 4,
                                                             PNG_COLOR_TYPE_RGBA));
        // 4 x 1, filtered: red 0, 80, 160, 240.
        folder.Write("res/ramp.png", TestSupport::EncodePng({0, 0, 0, 255, 80, 0, 0, 255, 160, 0, 0, 255, 240, 0, 0, 255},
                                                            4, 1, PNG_COLOR_TYPE_RGBA));
        // The nearest filter is given for the whole group and ramp.png overrides it, so only the
        // ramp starts out filtered.
        folder.Write("res/res.xml", "<resources><textures><param id=\"filter\" value=\"nearest\"/>"
                                    "<item value=\"duo.png\"/><item value=\"white.png\"/>"
                                    "<item value=\"ramp.png\"><param id=\"filter\" value=\"bilinear\"/></item>"
                                    "</textures></resources>");
        ASSERT_TRUE(Resources::Instance()->LoadList());
        SetViewport(256, 256, 1.0f);
        Renderer::SetClearColour(0, 0, 0, 1);
    }

    // Draws one layout whose single item gets these extra elements; answers
    // whether pixel (x, y), given with a top-left origin, is lit.
    void DrawItem(const std::string &elements)
    {
        // A new layout for each call, so nothing set by one case reaches the next.
        Layout layout(nullptr, nullptr);
        // The elements come after the white picture, so a caller that names its own picture
        // replaces it.
        StringDyn text(("<l><coords value=\"0,0,256,256\"/><item id=\"q\"><picture value=\"white\"/>"
                        "<alpha value=\"1\"/>" + elements + "</item><animation id=\"main\"><item value=\"q\">"
                        "<key value=\"0\"/></item></animation></l>").c_str());
        // A failed assertion leaves DrawItem only; the calling test carries on and samples
        // whatever was drawn before.
        ASSERT_TRUE(LayoutFromXML::LoadText(&layout, text));
        layout.PlayAnimation("main");
        layout.Update(0.0f, 0, 0, false);
        Renderer::Clear();
        layout.Draw();
    }
    // GL counts rows from the bottom, so y = 10 reads row 245. Only red is looked at: a blue or
    // green pixel counts as unlit.
    bool Lit(int x, int y) const { return s_gl->Pixel(x, 255 - y)[0] > 128; }
    std::vector<unsigned char> At(int x, int y) const { return s_gl->Pixel(x, 255 - y); }

    TestSupport::ResourceFolder folder;
};

} // namespace

TEST_F(LayoutDraw, QuadUvRotationAndScissor)
{
    // The quad spans 64 to 192. Pixel 180 lies about 0.91 across it, which is u = 0.455 with this
    // uv and so still blue; with the whole picture shown it would be green.
    DrawItem("<picture value=\"duo\"/><position value=\"64,64\"/><size value=\"128,128\"/>"
             "<uv value=\"0,0,0.5,1\"/>");
    EXPECT_EQ(At(70, 70)[2], 255);
    EXPECT_EQ(At(180, 180)[2], 255) << "only the left half of the picture is shown";
    EXPECT_EQ(At(30, 30)[2], 0);

    // Rotation 90 about anchor (0, 0) at (100, 100): x 80..100, y 100..110.
    DrawItem("<position value=\"100,100\"/><size value=\"10,20\"/><rotation value=\"90\"/>");
    // (105, 105) lies inside the quad as it would be unturned, 100..110 by 100..120, so it tells a
    // missing rotation; (85, 95) is just above the turned quad.
    EXPECT_TRUE(Lit(85, 105));
    EXPECT_FALSE(Lit(105, 105));
    EXPECT_FALSE(Lit(85, 95));

    // The quad fills the screen, so any dark pixel is the scissor's doing. A box measured from the
    // bottom would leave (10, 10) dark.
    DrawItem("<size value=\"256,256\"/><scissor value=\"0,0,128,64\"/>");
    EXPECT_TRUE(Lit(10, 10));
    EXPECT_FALSE(Lit(200, 10));
    EXPECT_FALSE(Lit(10, 100));
}

// A picture laid texel for pixel is sampled nearest: it must look exactly as
// its texels; laid any other way it stays filtered.
TEST_F(LayoutDraw, APictureTexelForPixelShowsItsTexelsAndOtherwiseStaysFiltered)
{
    const int ramp[4] = {0, 80, 160, 240};
    struct Case {
        const char *what;
        const char *elements;
        int pixel;    // a pixel of row 10 (x)
        // Texel for pixel must match exactly; the filtered cases get 2 levels for rounding.
        int red, slack; // its red, give or take
    };
    // Worked for the doubled size: pixel 11's centre is 1.5 pixels in, or 0.75 texels, a quarter
    // past texel 0's centre at 0.5, giving 80 / 4 = 20. On the border it is the mean of 0 and 80.
    const Case cases[] = {
        // Texel 1 on pixel 11.
        {"texel for pixel", "<position value=\"10,10\"/><size value=\"4,1\"/>", 11, 80, 0},
        // Pixel 11's centre falls a quarter into texel 0: a quarter of the way to texel 1.
        {"twice the size", "<position value=\"10,10\"/><size value=\"8,2\"/>", 11, 20, 2},
        // Pixel 11's centre falls on the border of texels 0 and 1.
        {"half a pixel over", "<position value=\"10.5,10\"/><size value=\"4,1\"/>", 11, 40, 2},
        {"texel for pixel again", "<position value=\"10,10\"/><size value=\"4,1\"/>", 12, 160, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DrawItem(std::string("<picture value=\"ramp\"/>") + c.elements);
        EXPECT_NEAR(At(c.pixel, 10)[0], c.red, c.slack);
    }
    // Drawn again so that the filter read below belongs to a texel for pixel draw.
    DrawItem("<picture value=\"ramp\"/><position value=\"10,10\"/><size value=\"4,1\"/>");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(At(10 + i, 10)[0], ramp[i]) << "texel " << i;
    }
    // And it got there the cheap way.
    Texture2D *texture = Resources::Instance()->Get<Texture2D>("ramp");
    ASSERT_NE(texture, nullptr);
    // The query reads the texture bound at the time. It is needed because linear sampling at exact
    // texel centres gives the same colours, so pixels alone can't tell the two filters apart.
    Renderer::BindTextureNow(texture->Name());
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);
}

TEST_F(LayoutDraw, PieSweeps)
{
    struct Case {
        const char *end;
        bool upperRight, lowerRight, lowerLeft, upperLeft;
    };
    // The sweep starts straight up and runs clockwise, a negative angle the other way; 360 must
    // fill the pie, not count as 0.
    const Case cases[] = {
        {"90", true, false, false, false},
        {"270", true, true, true, false},
        {"-90", false, false, false, true},
        {"360", true, true, true, true},
    };
    for (const Case &c : cases) {
        // The 4 x 4 picture scaled by 50 about its middle covers 28 to 228, so the four sampled
        // points, 32 pixels from the centre each way, are well inside.
        DrawItem(std::string("<position value=\"128,128\"/><anchor value=\"2,2\"/><scale value=\"50\"/>"
                             "<end_angle value=\"") + c.end + "\"/>");
        EXPECT_EQ(Lit(160, 96), c.upperRight) << c.end;
        EXPECT_EQ(Lit(160, 160), c.lowerRight) << c.end;
        EXPECT_EQ(Lit(96, 160), c.lowerLeft) << c.end;
        EXPECT_EQ(Lit(96, 96), c.upperLeft) << c.end;
    }
}

namespace {

// A screen with real layout files in its three slots; its main layout's
// button asks for the next screen.
class MenuState : public GameState {
public:
    explicit MenuState(uint32_t id) : GameState(id) {}
    bool Enter() override
    {
        LoadLayout(LayoutSlot_Main, "layout_menu.xml");
        LoadLayout(LayoutSlot_Enter, "layout_enter.xml");
        LoadLayout(LayoutSlot_Exit, "layout_exit.xml");
        return true;
    }
    void Update() override
    {
        GameState::Update();
        // Nothing here clears the variable, so the request is repeated on every later update of
        // this state.
        if (m_layouts[LayoutSlot_Main]->GetVariable("pushed_button").Equals(StringDyn("play"))) {
            m_manager->RequestState(StateId_Game);
        }
    }
};

// FADE(cover) expands to one red item with the id cover. The last key hides it and sets finished
// in the same step.
const char *const kTransition = R"(<layout>
#define FADE
<item id="$0"><picture value="white"/><size value="256,256"/><color value="#ff0000"/></item>
#enddef
FADE(cover)
<animation id="main"><item value="cover">
  <key value="0"><alpha value="1"/></key>
  <key value="0.05"><alpha value="0"/><setvar id="finished" value="1"/></key>
</item></animation></layout>)";

} // namespace

TEST_F(LayoutDraw, GameStateRunsItsTransitionsAndHandlers)
{
    // The files must exist before the first tick, as the state loads them on entering.
    folder.Write("res/layout_enter.xml", kTransition);
    folder.Write("res/layout_exit.xml", kTransition);
    folder.Write("res/layout_menu.xml", R"(<layout><coords value="0,0,256,256"/>
        <item id="play"><picture value="white"/><size value="128,256"/><color value="#00ff00"/></item>
        <animation id="main"><item value="play"><on_enter id="pressed" value="+1"/>
          <on_click id="pushed_button" value="play"/><key value="0"><alpha value="1"/></key></item>
        </animation></layout>)");
    GameManager *manager = GameManager::Instance();
    MenuState *menu = new MenuState(StateId_MainMenu);
    manager->AddState(menu);
    manager->AddState(new GameState(StateId_Game));
    manager->Tick();
    ASSERT_EQ(manager->CurrentState(), menu);
    Layout *main = menu->GetLayout(LayoutSlot_Main);
    ASSERT_EQ(main->ItemCount(), 1u);
    EXPECT_EQ(menu->GetLayout(LayoutSlot_Enter)->ItemCount(), 1u) << "the macro made the cover";

    manager->Tick(); // the entering tick starts the slots; this one runs them
    manager->Draw();
    // Only above 100, as the fade may already have begun; the green button alone has no red.
    EXPECT_GT(At(60, 100)[0], 100) << "the entry transition covers the button";
    // The fade runs on real time, so the loop sleeps between ticks and gives up after 200 rounds,
    // at least a second.
    for (int i = 0; i < 200 && !menu->IsFinished(LayoutSlot_Enter); ++i) {
        SleepMilliseconds(5);
        manager->Tick();
    }
    EXPECT_TRUE(menu->IsFinished(LayoutSlot_Enter));
    manager->Draw();
    EXPECT_GT(At(60, 100)[1], 200);
    EXPECT_LT(At(60, 100)[0], 50) << "the transition is gone; the button shows";

    Input &input = manager->GetInput();
    TouchEvent touch;
    touch.x = 60;
    touch.y = 100;
    touch.phase = TouchPhase_Down;
    input.Push(touch);
    manager->Tick();
    // The variable was never set before, so +1 counts from zero.
    EXPECT_EQ(main->GetVariable("pressed").ToInt(), 1);
    touch.phase = TouchPhase_Up;
    input.Push(touch);
    manager->Tick();
    EXPECT_STREQ(main->GetVariable("pushed_button").CStr(), "play");
    // One more tick lets the state's update see the variable and make its request.
    manager->Tick();
    ASSERT_NE(manager->NextState(), nullptr) << "the handler asked for the game screen";
    EXPECT_EQ(manager->CurrentState(), menu) << "held back while the exit transition plays";
    for (int i = 0; i < 200 && manager->CurrentState() == menu; ++i) {
        SleepMilliseconds(5);
        manager->Tick();
    }
    EXPECT_EQ(manager->CurrentState()->Id(), static_cast<uint32_t>(StateId_Game));
    // The menu and main pointers must not be used after this.
    GameManager::DestroyInstance();
}
