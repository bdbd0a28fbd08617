// Drawing tests on a headless GL context: the view, scissor, textures and
// vertex lists, checked by reading pixels back.
#include "engine/core/Input.h"
#include "engine/data/FileData.h"
#include "engine/graphics/GLContext.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/VertexList.h"
#include "tests/support/GLFixture.h"
#include "tests/support/ImageFiles.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Tolva;
using TestSupport::EncodeJpeg;
using TestSupport::EncodePng;
using TestSupport::Fill;

namespace {

// Checks the view, textures and vertex lists by what GL and the pixels say afterwards. Pictures
// are encoded in memory, given a file name, loaded into a Texture2D and then queried or drawn. The
// fixture supplies the context, and its SetUp resets the power-of-two override, which the tests
// change freely. Tests that need no context, such as those of resampling and vertex layouts, are
// plain TESTs. Since uploads depend on the override and the parameters, both must be set before a
// texture is loaded.
class GLTest : public TestSupport::GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Tests below force the answer to 0 or 1 and do not undo it, so each one starts from -1
        // again.
        OverrideNonPowerOfTwoSupport(-1);
    }

    // Loads a texture from encoded bytes; null when loading fails.
    static std::unique_ptr<Texture2D, void (*)(Texture2D *)> Load(const std::string &bytes, const char *name,
                                                                     const ResourceParam *params = nullptr,
                                                                     unsigned count = 0)
    {
        FileData file(name, bytes.data(), bytes.size());
        Texture2D *texture = new Texture2D();
        // Must come before the loading: the filter decides whether mipmaps are made, and with them
        // the size that is uploaded.
        texture->SetParameters(params, count);
        if (!texture->LoadFromFile(file)) {
            texture->Release();
            texture = nullptr;
        }
        // The pointer owns the texture and gives it back through Release instead of delete, so
        // callers must not release it themselves.
        return {texture, [](Texture2D *t) {
                    if (t != nullptr) {
                        t->Release();
                    }
                }};
    }

    // Asks GL for a size of level 0 of the texture bound at the moment, so Bind has to be called
    // first. The answer stays 0 if GL gives none.
    static int BoundLevelSize(GLenum which)
    {
        GLint value = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, which, &value);
        return value;
    }
};

// Parameters carry hashes of both the name and the value, not the strings themselves.
ResourceParam Param(const char *id, const char *value)
{
    ResourceParam p;
    p.id = HashName(id);
    p.value = HashName(value);
    return p;
}

} // namespace

TEST_F(GLTest, ViewportLetterboxesTheAspect)
{
    struct Case {
        int panelWidth, panelHeight;
        float aspect;
        int left, bottom, width, height;
    };
    // Each panel keeps the largest view of the wanted aspect, centred, in whole pixels. For 1280 x
    // 800 at 2:3 the width is 800 * 2 / 3 = 533 and the left bar (1280 - 533) / 2 = 373, both cut
    // down. At 9:16 a 640 x 960 panel gives 540 wide with 50 on the left.
    const Case cases[] = {
        {640, 960, 2.0f / 3.0f, 0, 0, 640, 960},
        {640, 960, 16.0f / 9.0f, 0, 300, 640, 359},
        {640, 960, 9.0f / 16.0f, 50, 0, 540, 960},
        {1280, 800, 2.0f / 3.0f, 373, 0, 533, 800},
        {641, 960, 2.0f / 3.0f, 0, 0, 640, 960},
        {1, 1, 16.0f / 9.0f, 0, 0, 1, 1}, // a side of 0 becomes 1
    };
    for (const Case &c : cases) {
        SetViewport(c.panelWidth, c.panelHeight, c.aspect);
        const View &view = GetView();
        EXPECT_EQ(view.left, c.left) << c.panelWidth << "x" << c.panelHeight << " @ " << c.aspect;
        EXPECT_EQ(view.bottom, c.bottom);
        EXPECT_EQ(view.width, c.width);
        EXPECT_EQ(view.height, c.height);
        // GL's own viewport is compared as well as the stored view, so the two cannot drift apart
        // unnoticed.
        GLint applied[4] = {};
        glGetIntegerv(GL_VIEWPORT, applied);
        EXPECT_EQ(applied[0], c.left);
        EXPECT_EQ(applied[1], c.bottom);
        EXPECT_EQ(applied[2], c.width);
        EXPECT_EQ(applied[3], c.height);
    }

    SetViewport(1280, 800, 2.0f / 3.0f);
    // Window positions become fractions of the view, not of the panel: (639.5 - 373) / 533 is 0.5.
    const Vector2 centre = WindowToView(373 + 533 / 2.0f, 400);
    EXPECT_NEAR(centre.x, 0.5f, 0.002f);
    EXPECT_NEAR(centre.y, 0.5f, 0.002f);
    // A point in the left bar gives a negative fraction, about -0.7 here, and is not clamped to
    // the edge.
    EXPECT_LT(WindowToView(0, 0).x, 0.0f);
}

TEST_F(GLTest, ScissorOfTheWholeViewCoversTheView)
{
    SetViewport(1280, 800, 2.0f / 3.0f);
    // The scissor is given in fractions of the view, so the bar of 373 pixels has to show up in
    // GL's box.
    SetScissor(0, 0, 1, 1);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 373);
    EXPECT_EQ(box[1], 0);
    EXPECT_EQ(box[2], 533);
    EXPECT_EQ(box[3], 800);
    // The top half of the view is the upper half in GL's bottom-left origin.
    SetScissor(0, 0, 1, 0.5f);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // The box spans 400 of 800 rows from the top, so its lower edge in GL's terms is 800 - 400 =
    // 400.
    EXPECT_EQ(box[1], 400);
    EXPECT_EQ(box[3], 400);
}

TEST(GLExtensions, NamesAreMatchedAsWholeWords)
{
    EXPECT_TRUE(ExtensionListHas("GL_A GL_ARB_texture_non_power_of_two", "GL_ARB_texture_non_power_of_two"));
    EXPECT_TRUE(ExtensionListHas("GL_ARB_texture_non_power_of_two GL_B", "GL_ARB_texture_non_power_of_two"));
    // A plain substring search would accept this longer name, which merely begins with the wanted
    // one.
    EXPECT_FALSE(ExtensionListHas("GL_ARB_texture_non_power_of_two_x", "GL_ARB_texture_non_power_of_two"));
    EXPECT_FALSE(ExtensionListHas(nullptr, "GL_X"));
}

TEST_F(GLTest, UploadSizesFollowResampling)
{
    const std::string image = EncodePng(Fill(100, 50, 10, 20, 30), 100, 50, PNG_COLOR_TYPE_RGBA);
    const ResourceParam trilinear[] = {Param("filter", "trilinear_mipmap")};
    const ResourceParam bilinear[] = {Param("filter", "bilinear")};
    struct Case {
        const char *what;
        int nonPowerOfTwo;
        const ResourceParam *params;
        int width, height;
    };
    // When powers of two are needed, each side grows to the next one: 100 to 128 and 50 to 64. The
    // second row passes no parameters at all, the third forces the resampling by its mipmaps
    // alone.
    const Case cases[] = {
        {"any size, bilinear", 1, bilinear, 100, 50},
        {"powers of two only", 0, nullptr, 128, 64},
        {"mipmaps always get powers of two", 1, trilinear, 128, 64},
    };
    for (const Case &c : cases) {
        OverrideNonPowerOfTwoSupport(c.nonPowerOfTwo);
        auto texture = Load(image, "a.png", c.params, c.params != nullptr ? 1 : 0);
        ASSERT_NE(texture, nullptr) << c.what;
        // Width and Height keep the size of the picture even when a larger one was uploaded, so
        // layouts do not change with the GL support.
        EXPECT_EQ(texture->Width(), 100) << c.what;
        EXPECT_EQ(texture->Height(), 50);
        texture->Bind();
        EXPECT_EQ(BoundLevelSize(GL_TEXTURE_WIDTH), c.width) << c.what;
        EXPECT_EQ(BoundLevelSize(GL_TEXTURE_HEIGHT), c.height) << c.what;
    }
    OverrideNonPowerOfTwoSupport(0);
    // Sides that are powers of two already are left alone, and the file ending is matched in
    // capitals too.
    auto square = Load(EncodePng(Fill(64, 64, 1, 2, 3), 64, 64, PNG_COLOR_TYPE_RGB), "b.PNG");
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->UploadedWidth(), 64);
}

TEST_F(GLTest, UploadTellsOpaqueAndPlainWhitePictures)
{
    // What drawing may leave out is known from the texels: blending over a
    // fully opaque picture, sampling a plain opaque white one.
    std::vector<unsigned char> oneTranslucent = Fill(4, 4, 255, 255, 255);
    // Byte 4 * 5 + 3 is the alpha of texel 5. At 254 it is just one step short of opaque, so the
    // test has to be exact.
    oneTranslucent[4 * 5 + 3] = 254;
    std::vector<unsigned char> oneGrey = Fill(4, 4, 255, 255, 255);
    // Byte 4 * 9 + 1 is the green of texel 9. Alpha stays 255, so the picture loses only its plain
    // whiteness.
    oneGrey[4 * 9 + 1] = 200;
    struct Case {
        const char *what;
        std::string png;
        bool opaque, plainWhite;
    };
    // Plain white implies opaque: the white picture with one translucent texel must be neither.
    const Case cases[] = {
        {"white without alpha", EncodePng(Fill(8, 8, 255, 255, 255), 8, 8, PNG_COLOR_TYPE_RGB), true, true},
        {"white with full alpha", EncodePng(Fill(4, 4, 255, 255, 255), 4, 4, PNG_COLOR_TYPE_RGBA), true, true},
        {"one texel translucent", EncodePng(oneTranslucent, 4, 4, PNG_COLOR_TYPE_RGBA), false, false},
        {"one texel not white", EncodePng(oneGrey, 4, 4, PNG_COLOR_TYPE_RGBA), true, false},
        {"a colour", EncodePng(Fill(4, 4, 10, 20, 30), 4, 4, PNG_COLOR_TYPE_RGB), true, false},
    };
    for (const Case &c : cases) {
        auto texture = Load(c.png, "t.png");
        ASSERT_NE(texture, nullptr) << c.what;
        EXPECT_EQ(texture->IsOpaque(), c.opaque) << c.what;
        EXPECT_EQ(texture->IsPlainWhite(), c.plainWhite) << c.what;
    }
}

TEST_F(GLTest, ParametersAndFileKinds)
{
    const ResourceParam params[] = {Param("repeat", "clamp"), Param("repeat", "repeat"), Param("filter", "nearest"),
                                    Param("unknown", "x")};
    Texture2D texture;
    texture.SetParameters(params, 4);
    // When a name is given twice the last value wins, here repeat over clamp, and the unknown name
    // changes nothing.
    EXPECT_EQ(texture.Wrap(), static_cast<unsigned>(GL_REPEAT));
    EXPECT_EQ(texture.Filter(), static_cast<unsigned>(GL_NEAREST));
    EXPECT_FALSE(texture.Mipmaps());

    const auto pixels = Fill(8, 8, 200, 100, 50);
    EXPECT_NE(Load(EncodeJpeg(pixels, 8, 8, false), "photo.JPEG"), nullptr);
    // A JPEG with a single grey channel is refused, whereas the grey PNG below is accepted.
    EXPECT_EQ(Load(EncodeJpeg(pixels, 8, 8, true), "grey.jpg"), nullptr);
    // The ending of the name picks the decoder. These are valid PNG bytes, yet the wav ending
    // alone makes the loading fail.
    EXPECT_EQ(Load(EncodePng(pixels, 8, 8, PNG_COLOR_TYPE_RGBA), "sound.wav"), nullptr);
    EXPECT_NE(Load(EncodePng(pixels, 8, 8, PNG_COLOR_TYPE_GRAY), "grey.png"), nullptr);

    Image decoded;
    const std::string jpeg = EncodeJpeg(pixels, 8, 8, false);
    ASSERT_TRUE(DecodeJpeg(reinterpret_cast<const unsigned char *>(jpeg.data()), jpeg.size(), decoded));
    // JPEG has no alpha, so the decoder has to fill in 255. The colour beside it gets a tolerance
    // of 4 because the compression is lossy.
    EXPECT_EQ(decoded.pixels[3], 255);
    EXPECT_NEAR(decoded.pixels[0], 200, 4);
}

TEST_F(GLTest, DamagedAndAbsurdImagesFailCleanly)
{
    const std::string png = EncodePng(Fill(32, 32, 9, 9, 9), 32, 32, PNG_COLOR_TYPE_RGBA);
    const std::string jpeg = EncodeJpeg(Fill(32, 32, 9, 9, 9), 32, 32, false);
    std::string hugePng = png;
    // Width and height in the header set to 100000 (the header CRC is now wrong
    // as well, which the decoder must also survive).
    const unsigned char huge[8] = {0x00, 0x01, 0x86, 0xA0, 0x00, 0x01, 0x86, 0xA0};
    // In a PNG the width starts at byte 16, after the 8-byte signature and the length and type of
    // the header chunk. The height follows at 20.
    hugePng.replace(16, 8, reinterpret_cast<const char *>(huge), 8);
    std::string flipped = jpeg;
    // The first third stays as encoded, after that every seventh byte is altered.
    for (size_t i = flipped.size() / 3; i < flipped.size(); i += 7) {
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    }
    // The cuts fall at different stages: 20 bytes of PNG end between width and height, and 2 bytes
    // of JPEG hold only the start marker.
    const std::pair<std::string, const char *> damaged[] = {
        {png.substr(0, png.size() / 2), "half.png"},
        {png.substr(0, 20), "header.png"},
        {hugePng, "huge.png"},
        {jpeg.substr(0, jpeg.size() / 2), "half.jpg"},
        {jpeg.substr(0, 2), "start.jpg"},
        {std::string("not an image at all"), "text.png"},
        {std::string(), "empty.jpg"},
    };
    for (const auto &d : damaged) {
        EXPECT_EQ(Load(d.first, d.second), nullptr) << d.second;
    }
    // A damaged body may still decode to something; it must simply not crash.
    Load(flipped, "flipped.jpg");

    // Resampling past 2048 pixels is refused instead of overflowing its tables.
    OverrideNonPowerOfTwoSupport(0);
    // With powers of two forced, 3000 would grow to 4096, which is past the limit of 2048, so the
    // whole loading fails.
    EXPECT_EQ(Load(EncodePng(Fill(3000, 4, 1, 1, 1), 3000, 4, PNG_COLOR_TYPE_RGB), "wide.png"), nullptr);
    Image image;
    // The image takes over the malloc'ed block, so the test does not free it.
    image.Adopt(static_cast<unsigned char *>(malloc(4 * 4)), 2, 2);
    EXPECT_FALSE(ResampleNearest(image, 4096, 2));
    // A refused resampling leaves the image as it was.
    EXPECT_EQ(image.width, 2);
}

TEST(Resample, NearestNeighbourStretch)
{
    // Three columns stretched to four: columns 0, 0/1, 1, 2 by the half-step rule.
    Image image;
    unsigned char *pixels = static_cast<unsigned char *>(malloc(3 * 1 * 4));
    for (int x = 0; x < 3; ++x) {
        for (int c = 0; c < 4; ++c) {
            // All four channels of a column hold the same number, 10, 20 or 30, so a single byte
            // tells which source column a texel came from.
            pixels[4 * x + c] = static_cast<unsigned char>(10 * (x + 1));
        }
    }
    image.Adopt(pixels, 3, 1);
    ASSERT_TRUE(ResampleNearest(image, 4, 2));
    ASSERT_EQ(image.width, 4);
    ASSERT_EQ(image.height, 2);
    // Source columns 0, 1, 2 and 2: x * 3 / 4 gives 0, 0.75, 1.5 and 2.25, and rounding halves up
    // picks these. The single row is repeated for the second.
    const int expected[4] = {10, 20, 30, 30};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(image.pixels[(y * 4 + x) * 4], expected[x]) << x << "," << y;
        }
    }
}

TEST_F(GLTest, TexturedQuadIsDrawn)
{
    // Four colours in a 2 x 2 texture, drawn over the whole view.
    std::vector<unsigned char> pixels = {
        255, 0, 0, 255, 0, 255, 0, 255, // top row: red, green
        0, 0, 255, 255, 255, 255, 255, 255, // bottom row: blue, white
    };
    // Nearest filtering keeps the four colours unmixed, so the pixels can be compared exactly.
    const ResourceParam nearest[] = {Param("filter", "nearest")};
    auto texture = Load(EncodePng(pixels, 2, 2, PNG_COLOR_TYPE_RGBA), "quad.png", nearest, 1);
    ASSERT_NE(texture, nullptr);

    SetViewport(256, 256, 1.0f);
    SetClearColor(0, 0, 0, 0);
    ClearBuffers();
    Renderer::SetProjection(Renderer::Ortho(0, 1, 1, 0, -1, 1)); // y grows downwards, as in layouts
    Renderer::LoadIdentity();
    // Without blending the texels replace what was cleared, alpha included.
    Renderer::SetBlend(false);

    VertexList2DT quad;
    // A quad is stored as two triangles, hence six vertices for four corners.
    quad.Allocate(6);
    const Vector2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float rect[4] = {0, 0, 1, 1};
    quad.AddQuad(corners, rect);
    ASSERT_EQ(quad.Count(), 6);
    texture->Bind();
    StreamVertex *v = Renderer::Stream(6);
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 6; ++i) {
        float xyst[4];
        // The list stores raw bytes, so each x, y, s, t group is copied out before use. The stream
        // vertex adds z = 0 and a white colour, which leaves the texel unchanged.
        std::memcpy(xyst, quad.Data() + i * VertexList2DT::kStride, sizeof xyst);
        v[i] = StreamVertex{xyst[0], xyst[1], 0.0f, xyst[2], xyst[3], 1.0f, 1.0f, 1.0f, 1.0f};
    }

    // Pixel rows count from the bottom, so 192 lies in the top half. 64 and 192 are the middles of
    // the 128-pixel quarters, well away from the colour edges.
    const auto topLeft = s_gl->Pixel(64, 192);
    const auto topRight = s_gl->Pixel(192, 192);
    const auto bottomLeft = s_gl->Pixel(64, 64);
    const auto bottomRight = s_gl->Pixel(192, 64);
    EXPECT_EQ(topLeft, (std::vector<unsigned char>{255, 0, 0, 255}));
    EXPECT_EQ(topRight, (std::vector<unsigned char>{0, 255, 0, 255}));
    EXPECT_EQ(bottomLeft, (std::vector<unsigned char>{0, 0, 255, 255}));
    EXPECT_EQ(bottomRight, (std::vector<unsigned char>{255, 255, 255, 255}));
}

TEST(VertexList, FormatsAndVersions)
{
    VertexList2DTC coloured;
    const VertexFormat c = coloured.Format();
    // Offsets and strides are in bytes, sizes in components: x y s t take 4 * 4 = 16 bytes and
    // four float colours another 16. A size of 0 means that the format lacks that part.
    EXPECT_EQ(c.stride, 32);
    EXPECT_EQ(c.positionSize, 2);
    EXPECT_EQ(c.texCoordOffset, 8);
    EXPECT_EQ(c.colourSize, 4);
    EXPECT_EQ(c.colourOffset, 16);
    EXPECT_FALSE(c.colourBytes);
    EXPECT_EQ(c.normalSize, 0);
    VertexList3DTN mesh;
    const VertexFormat m = mesh.Format();
    EXPECT_EQ(m.stride, 32);
    EXPECT_EQ(m.normalSize, 3);
    // Three position floats and two texture coordinates come first, 5 * 4 = 20 bytes.
    EXPECT_EQ(m.normalOffset, 20);
    EXPECT_EQ(m.colourSize, 0);
    // Every change of the vertices shows in the version, so that copies in
    // buffer objects are made again.
    mesh.Allocate(2);
    unsigned version = mesh.Version();
    mesh.AddVertex(0, 0, 0, 0, 0, 0, 0, 1);
    // Only a difference is asked for, not a step of one, so a change may raise the version by any
    // amount.
    EXPECT_NE(mesh.Version(), version);
    version = mesh.Version();
    mesh.ScaleNormals(Vector3(-1, 1, -1));
    EXPECT_NE(mesh.Version(), version);
    version = mesh.Version();
    mesh.Clear();
    EXPECT_NE(mesh.Version(), version);
}

TEST(VertexList, LayoutsAndStorage)
{
    static_assert(VertexList2DT::kStride == 16, "x y s t");
    static_assert(VertexList2DTC::kStride == 32 && VertexList2DTC::kColourOffset == 16, "x y s t r g b a");
    static_assert(VertexList3DTN::kStride == 32 && VertexList3DTN::kNormalOffset == 20, "x y z s t nx ny nz");
    static_assert(VertexList3DT::kStride == 20 && VertexList3DN::kStride == 24 && VertexList3D::kStride == 12,
                  "mesh layouts");

    VertexList3DTN mesh;
    mesh.Allocate(2);
    mesh.AddVertex(1, 2, 3, 0.5f, 0.25f, 0, 0, 1);
    mesh.AddVertex(4, 5, 6, 0, 0, 1, 0, 0);
    mesh.AddVertex(7, 8, 9, 0, 0, 0, 1, 0); // beyond the allocation: dropped
    EXPECT_EQ(mesh.Count(), 2);
    EXPECT_FLOAT_EQ(mesh.Position(1).z, 6.0f);
    mesh.ScaleNormals(Vector3(2, 2, 2));
    mesh.FlipNormals();
    float normal[3];
    std::memcpy(normal, mesh.Data() + VertexList3DTN::kNormalOffset, sizeof normal);
    // The first normal's z goes from 1 to 2 by the scaling and to -2 by the flip.
    EXPECT_FLOAT_EQ(normal[2], -2.0f);

    // Clear drops the vertices but keeps the allocation, so the pointer must be the same after
    // refilling.
    const unsigned char *storage = mesh.Data();
    mesh.Clear();
    mesh.AddPosition(1, 1, 1);
    EXPECT_EQ(mesh.Data(), storage); // refilled in place
    EXPECT_EQ(mesh.Count(), 1);

    // Caller-supplied storage is used as it is and never freed by the list.
    unsigned char external[VertexList2DT::kStride * 6];
    {
        VertexList2DT quad(external, 6);
        const Vector2 corners[4] = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};
        const float rect[4] = {0, 0, 1, 1};
        quad.AddQuad(corners, rect);
        EXPECT_EQ(quad.Count(), 6);
        EXPECT_EQ(quad.Data(), external);
    }
    float first[4];
    std::memcpy(first, external, sizeof first);
    // AddQuad starts with the fourth corner, (0, 2), which is at the bottom because y grows
    // downwards. Its t is therefore 1, the lower edge of the rectangle.
    EXPECT_FLOAT_EQ(first[0], 0.0f); // bottom-left corner first
    EXPECT_FLOAT_EQ(first[1], 2.0f);
    EXPECT_FLOAT_EQ(first[3], 1.0f);
}
