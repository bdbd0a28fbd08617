// The renderer on a headless context: streamed triangles that share their
// state go out in one draw call, a change of state starts another; the clip
// planes cut what they should; a shader that does not build is reported by
// name with the driver's log and leaves the renderer unready; quads drawn
// texel for pixel are told from the rest.
#include "engine/core/Report.h"
#include "engine/graphics/GLContext.h"
#include "engine/graphics/Renderer.h"
#include "tests/support/GLFixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tolva;

namespace {

class RendererTest : public TestSupport::GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        SetViewport(256, 256, 1.0f);
        Renderer::SetProjection(Renderer::Ortho(0, 256, 256, 0, -1, 1));
        Renderer::LoadIdentity();
        Renderer::SetBlend(false);
        Renderer::SetDepthTest(false);
        Renderer::SetTexture(0);
        Renderer::SetClearColour(0, 0, 0, 1);
        Renderer::BeginFrame();
        Renderer::Clear();
    }
    // A square of side `side` at (x, y) in one colour.
    static void Square(float x, float y, float side, float r, float g, float b)
    {
        StreamVertex *v = Renderer::Stream(6);
        ASSERT_NE(v, nullptr);
        const float corners[6][2] = {{x, y}, {x + side, y}, {x + side, y + side},
                                     {x, y}, {x + side, y + side}, {x, y + side}};
        for (int i = 0; i < 6; ++i) {
            v[i] = StreamVertex{corners[i][0], corners[i][1], 0.0f, 0.0f, 0.0f, r, g, b, 1.0f};
        }
    }
    // The pixel at (x, y), top-left origin.
    static std::vector<unsigned char> At(int x, int y) { return s_gl->Pixel(x, 255 - y); }

    static inline std::vector<std::string> s_reports;
    static void Collect(const char *line) { s_reports.emplace_back(line); }
};

} // namespace

TEST_F(RendererTest, RunsOfTheSameStateAreOneDrawCall)
{
    const unsigned long before = Renderer::DrawCalls();
    Square(0, 0, 64, 1, 0, 0);
    Square(64, 0, 64, 0, 1, 0);
    Renderer::SetBlend(false); // as it is: the run goes on
    Square(128, 0, 64, 0, 0, 1);
    Renderer::Flush();
    EXPECT_EQ(Renderer::DrawCalls() - before, 1u);
    EXPECT_EQ(At(32, 32), (std::vector<unsigned char>{255, 0, 0, 255}));
    EXPECT_EQ(At(96, 32), (std::vector<unsigned char>{0, 255, 0, 255}));
    EXPECT_EQ(At(160, 32), (std::vector<unsigned char>{0, 0, 255, 255}));

    Square(0, 100, 64, 1, 1, 1);
    Renderer::SetBlend(true); // a change: what came before is drawn first
    Square(64, 100, 64, 1, 1, 1);
    Renderer::Flush();
    Renderer::Flush(); // nothing left: no call
    EXPECT_EQ(Renderer::DrawCalls() - before, 3u);
    Renderer::SetBlend(false);
}

TEST_F(RendererTest, ClipPlanesKeepTheirPositiveSide)
{
    // Keep x >= 128 and y >= 64.
    const float planes[2][4] = {{1, 0, 0, -128}, {0, 1, 0, -64}};
    Renderer::SetClipPlanes(planes, 2);
    Square(0, 0, 256, 1, 1, 1);
    Renderer::SetClipPlanes(nullptr, 0);
    Square(0, 200, 20, 0, 1, 0); // after clipping is off: drawn whole
    EXPECT_EQ(At(200, 100)[0], 255);
    EXPECT_EQ(At(100, 100)[0], 0);
    EXPECT_EQ(At(200, 30)[0], 0);
    EXPECT_EQ(At(5, 210)[1], 255);
}

TEST_F(RendererTest, AShaderThatFailsIsReportedAndNothingIsDrawn)
{
    SetReportSink(Collect);
    ResetReports();
    Renderer::OverrideShaderSource("fragment", "void main() { this does not compile }");
    EXPECT_FALSE(Renderer::Init());
    EXPECT_FALSE(Renderer::IsReady());
    EXPECT_EQ(Renderer::Stream(6), nullptr);
    Renderer::Flush();
    Renderer::OverrideShaderSource("fragment", nullptr);
    SetReportSink(nullptr);
    ASSERT_FALSE(s_reports.empty());
    const std::string prefix = ": shader plain fragment: ";
    EXPECT_NE(s_reports[0].find(prefix), std::string::npos) << s_reports[0];
    // The driver's log follows the shader's name.
    EXPECT_GT(s_reports[0].size(), s_reports[0].find(prefix) + prefix.size() + 4) << s_reports[0];

    // The built-in sources build again.
    EXPECT_TRUE(Renderer::Init());
    EXPECT_TRUE(Renderer::IsReady());
}

// With the check deferred, Init builds nothing and succeeds; the first draw
// builds the plainest program before its own and draws, or, when the shaders
// do not build, reports which one and leaves the renderer unready with
// nothing drawn.
TEST_F(RendererTest, ADeferredShaderCheckHappensAtTheFirstDraw)
{
    struct Case {
        const char *fragment;
        bool builds;
    };
    const Case cases[] = {{nullptr, true}, {"void main() { this does not compile }", false}};
    Renderer::DeferShaderCheck(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.builds ? "shaders build" : "shaders fail");
        SetReportSink(Collect);
        s_reports.clear();
        ResetReports();
        Renderer::OverrideShaderSource("fragment", c.fragment);
        EXPECT_TRUE(Renderer::Init());
        EXPECT_TRUE(Renderer::IsReady());
        EXPECT_TRUE(s_reports.empty());
        SetUp();
        Square(10, 10, 50, 0, 1, 0);
        Renderer::Flush();
        glFinish();
        EXPECT_EQ(Renderer::IsReady(), c.builds);
        EXPECT_EQ(At(30, 30)[1], c.builds ? 255 : 0);
        EXPECT_EQ(s_reports.empty(), c.builds);
        if (!c.builds) {
            ASSERT_FALSE(s_reports.empty());
            EXPECT_NE(s_reports[0].find(": shader plain fragment: "), std::string::npos) << s_reports[0];
            EXPECT_EQ(Renderer::Stream(6), nullptr);
        }
        Renderer::OverrideShaderSource("fragment", nullptr);
        SetReportSink(nullptr);
    }
    Renderer::DeferShaderCheck(false);
    EXPECT_TRUE(Renderer::Init());
    EXPECT_TRUE(Renderer::IsReady());
}

TEST_F(RendererTest, TexelForPixelIsFoundOnlyWhereEachTexelCoversOnePixelCentreOnCentre)
{
    const float whole[4] = {0, 0, 1, 1};
    const float flipped[4] = {0, 1, 1, 0};
    const float quarter[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    struct Case {
        const char *what;
        float x0, y0, x1, y1;
        const float *uv;
        int width, height;
        float shift; // model-view translation, pixels
        float turn;  // model-view rotation about z, degrees
        bool exact;
    };
    const Case cases[] = {
        {"the whole viewport", 0, 0, 256, 256, whole, 256, 256, 0, 0, true},
        {"moved by whole pixels", 10, 20, 74, 52, whole, 64, 32, 3, 0, true},
        {"turned upside down", 10, 20, 74, 52, flipped, 64, 32, 0, 0, true},
        {"a texel-aligned part of a bigger texture", 10, 20, 74, 52, quarter, 128, 64, 0, 0, true},
        {"moved by half a pixel", 10, 20, 74, 52, whole, 64, 32, 0.5f, 0, false},
        {"twice the texture's size", 10, 20, 138, 84, whole, 64, 32, 0, 0, false},
        {"a part that starts between texels", 10, 20, 75, 52, quarter, 130, 64, 0, 0, false},
        {"turned a quarter", 100, 100, 164, 132, whole, 64, 32, 0, 90, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Renderer::PushMatrix();
        Renderer::Translate(Vector3(c.shift, c.shift, 0.0f));
        if (c.turn != 0.0f) {
            Matrix4 turn;
            turn.RotateZ(c.turn);
            Renderer::MultMatrix(turn);
        }
        EXPECT_EQ(Renderer::MapsTexelsToPixels(c.x0, c.y0, c.x1, c.y1, c.uv, c.width, c.height), c.exact);
        Renderer::PopMatrix();
    }

    // Under a perspective projection nothing is texel for pixel.
    Renderer::SetProjection(Renderer::Frustum(-1, 1, -1, 1, 1, 10));
    EXPECT_FALSE(Renderer::MapsTexelsToPixels(0, 0, 256, 256, whole, 256, 256));
}
