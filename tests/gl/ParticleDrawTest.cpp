// Particle combinations drawn on a headless GL context: a small effect read
// from a .pfx file with its texture from res.xml, checked by reading pixels back.
#include "engine/core/Random.h"
#include "engine/data/Resources.h"
#include "engine/graphics/Renderer.h"
#include "engine/particles/ParticleEffect.h"
#include "tests/support/GLFixture.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ResourceFolder.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <png.h>

#include <string>

using namespace Tolva;

namespace {

// Each test starts with one white texture in the resource folder, a black target and an identity
// model view, writes its own .pfx file and takes the effect through Prepare, Update and Draw. The
// particles are red, so a pixel's red channel tells whether one covers it.
class ParticleDraw : public TestSupport::GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so without this check
        // the calls below would still run.
        if (HasFatalFailure()) {
            return;
        }
        GlobalRandom().Seed(3);
        Write("res/dot.png", TestSupport::EncodePng(TestSupport::Fill(4, 4, 255, 255, 255), 4, 4, PNG_COLOR_TYPE_RGBA));
        Write("res/res.xml", "<resources><textures><item value=\"dot.png\"/></textures></resources>");
        // The list is read from disk, so both files must be written first; a failure here keeps
        // the test body from running.
        ASSERT_TRUE(Resources::Instance()->LoadList());
        Renderer::SetProjection(Matrix4());
        Renderer::LoadIdentity();
        Renderer::SetDepthTest(false);
        Renderer::SetClearColour(0, 0, 0, 1);
        Renderer::Clear();
    }
    static void Write(const std::string &path, const std::string &bytes) { TestSupport::ResourceFolder::Write(path, bytes); }

    // One effect of `body` settings on a red point emitter at the origin.
    static std::string Effect(const std::string &body)
    {
        // Start and end values agree and the directions are zero, so the particles keep one place,
        // colour and size as they age. `body` goes last and may give a setting again, as the
        // 5000-particle effect does with the emitter type and both sizes.
        return "<pfx><sub_fx><texture_file_name value=\"dot.png\"/><emitter_type value=\"2\"/>"
               "<start_color value=\"#ff0000ff\" value2=\"#ff0000ff\"/>"
               "<end_color value=\"#ff0000ff\" value2=\"#ff0000ff\"/><fade_in_duration value=\"0\"/>"
               "<start_direction value=\"0,0,0\" value2=\"0,0,0\"/><end_direction value=\"0,0,0\" value2=\"0,0,0\"/>"
               "<start_size value=\"0.25\" value2=\"0.25\"/><end_size value=\"0.25\" value2=\"0.25\"/>" +
               body + "</sub_fx></pfx>";
    }

    // What GL holds once the streamed particles are drawn.
    static GLint BlendSource()
    {
        // Streamed vertices wait for a flush, so without it the query could read the state of an
        // earlier draw.
        Renderer::Flush();
        GLint value = 0;
        glGetIntegerv(GL_BLEND_SRC, &value);
        return value;
    }
    static GLint BlendDestination()
    {
        Renderer::Flush();
        GLint value = 0;
        glGetIntegerv(GL_BLEND_DST, &value);
        return value;
    }

    TestSupport::ResourceFolder m_folder;
};

} // namespace

TEST_F(ParticleDraw, SmallEffectShowsParticles)
{
    Write("res/puff.pfx", Effect("<blend_mode value=\"1\"/>"));
    ParticleEffect_Combi combi("puff.pfx");
    ASSERT_TRUE(combi.Prepare());
    EXPECT_EQ(combi.BlendSummary(), 1);
    combi.Update(0.05f);
    ASSERT_GT(combi.LiveTotal(), 0);
    combi.Draw();
    const std::vector<unsigned char> centre = s_gl->Pixel(128, 128);
    EXPECT_GT(centre[0], 200);
    EXPECT_LT(centre[1], 40);
    EXPECT_EQ(s_gl->Pixel(10, 10)[0], 0); // outside the square of half edge 0.25
    // The view is 256 pixels across for -1 to 1, so 0.25 is 32 pixels and a corner lies about 45
    // pixels from the centre at any angle; 60 is clear of it.
    EXPECT_EQ(s_gl->Pixel(128 + 60, 128)[0], 0); // beyond the turned square
    EXPECT_EQ(BlendSource(), GL_SRC_ALPHA);
    EXPECT_EQ(BlendDestination(), GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(ParticleDraw, BlendModesAndDrawingOncePerUpdate)
{
    Write("res/add.pfx", Effect(""));
    Write("res/keep.pfx", Effect("<blend_mode value=\"5\"/>"));
    ParticleEffect_Combi additive("add.pfx");
    ParticleEffect_Combi kept("keep.pfx");
    ASSERT_TRUE(additive.Prepare());
    ASSERT_TRUE(kept.Prepare());

    // Mode 5 must leave this setting alone. The later switch to alpha means that the additive pair
    // read after it comes from the other effect's own draw.
    Renderer::SetBlendMode(Blend_Additive);
    kept.Update(0.05f);
    kept.Draw();
    EXPECT_EQ(BlendSource(), GL_SRC_ALPHA); // left as it was
    EXPECT_EQ(BlendDestination(), GL_ONE);
    Renderer::SetBlendMode(Blend_Alpha);
    EXPECT_EQ(kept.Effect(0)->FrameCount(), 1);

    additive.Update(0.05f);
    additive.Draw();
    EXPECT_EQ(BlendSource(), GL_SRC_ALPHA);
    EXPECT_EQ(BlendDestination(), GL_ONE);
    additive.Draw(); // no update between: not drawn again
    EXPECT_EQ(additive.Effect(0)->FrameCount(), 1);
    additive.Update(0.01f);
    additive.Draw();
    EXPECT_EQ(additive.Effect(0)->FrameCount(), 2);
    EXPECT_TRUE(Renderer::IsDepthWriting());
    EXPECT_TRUE(Renderer::IsCulling());
}

TEST_F(ParticleDraw, MoreParticlesThanOneBatchAreDrawnInSeveral)
{
    // 5000 particles at once: more than the 2048 quads of the shared batch.
    Write("res/many.pfx", Effect("<max_particles value=\"6000\"/><emitter_particles_per_second value=\"5000\"/>"
                                 "<emitter_type value=\"0\"/><emitter_size value=\"1.6,1.6,0\"/>"
                                 "<start_size value=\"0.01\" value2=\"0.01\"/><end_size value=\"0.01\" value2=\"0.01\"/>"));
    ParticleEffect_Combi combi("many.pfx");
    ASSERT_TRUE(combi.Prepare());
    combi.Update(1.0f);
    ASSERT_EQ(combi.LiveTotal(), 5000);
    ParticleBatch &batch = ParticleBatch::Instance();
    batch.Clear();
    EXPECT_EQ(combi.Effect(0)->FillBatch(), 5000);
    // 4096 of the 5000 quads fill two batches, which leaves 904 quads, or 3616 vertices, waiting.
    EXPECT_EQ(batch.VertexCount(), (5000 - 2 * 2048) * 4); // two full batches went out
    batch.Clear();
    Renderer::Clear();
    // Draw acts once per update, so an update of no time allows a draw without ageing the
    // particles.
    combi.Update(0.0f);
    combi.Draw();
    EXPECT_EQ(batch.IndexCount(), 0);
    int lit = 0;
    // Samples 22 by 22 points, 8 pixels apart. The bound is low because the particles are small
    // and their places random.
    for (int y = 40; y < 216; y += 8) {
        for (int x = 40; x < 216; x += 8) {
            lit += s_gl->Pixel(x, y)[0] > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 10);
}
