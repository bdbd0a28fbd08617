// Text on a headless GL context with DejaVu Sans.
#include "engine/core/Report.h"
#include "engine/data/FileData.h"
#include "engine/data/PathBuilder.h"
#include "engine/data/Resources.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/GLContext.h"
#include "engine/graphics/Renderer.h"
#include "tests/support/GLFixture.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/ResourceFolder.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tolva;

namespace {

// Renders and measures text in a fixed system font and checks heights, widths, quad counts, glyph
// textures and pixels. The fixture loads the font from this path once the GL context is up. Most
// tests pass true as the third argument of DrawText when only sizes matter, and false when quads,
// new glyphs or pixels are checked. The later tests build their own small context and feed damaged
// font files, first straight to a Font and then through the resource list, where one face stands
// in for another.
const char *const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontTest : public TestSupport::GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure is
        // looked up here before a font is loaded without a context.
        if (HasFatalFailure()) {
            return;
        }
        FileData file(kFontPath, PathKind_Full);
        // Checked apart from the loading, so that a machine without the font gets its own message
        // instead of a plain load failure.
        ASSERT_GT(file.Size(), 0u) << "the test font " << kFontPath << " is missing";
        ASSERT_TRUE(font.LoadFromFile(file));
        font.SetOrigin(0, 0);
        font.SetScale(1.0f);
        font.SetFixedAdvance(-1.0f);
    }

    // Returns the height of the text without asking for a drawing. A maxWidth of 0 means no
    // wrapping, the final 0 means no height limit, and widest, when given, receives the width of
    // the widest line.
    float Measure(const char *text, float maxWidth = 0, float *widest = nullptr)
    {
        return font.DrawText(text, maxWidth, true, widest, 0);
    }

    // gtest builds a new fixture for each test, so a scale or fixed advance set in one test does
    // not reach the next.
    Font font;
};

} // namespace

TEST_F(FontTest, AtlasLayout)
{
    EXPECT_EQ(font.AtlasSide(), 256);
    EXPECT_NE(font.Atlas(), 0u);
    EXPECT_FLOAT_EQ(font.LineHeight(), 18.0f);
    // Rows of glyphs lie pixel size + 8 = 26 pixels apart.
    float firstRow = -1;
    // The first glyph whose top edge is not 0 opens the second row. Its t0 is a fraction of the
    // 256-pixel atlas, so 26 / 256 times 256 gives back 26. If no such glyph turns up, firstRow
    // stays -1 and the check fails.
    for (int code = 33; code < 127; ++code) {
        const Glyph_TextGL *glyph = font.AsciiGlyph(code);
        if (glyph->t0 > 0.0f) {
            firstRow = glyph->t0 * 256.0f;
            break;
        }
    }
    EXPECT_FLOAT_EQ(firstRow, 26.0f);
    const Glyph_TextGL *a = font.AsciiGlyph('a');
    EXPECT_EQ(a->texture, font.Atlas());
    EXPECT_GT(a->advance, 0.0f);
}

TEST_F(FontTest, HeightsAndQuads)
{
    EXPECT_FLOAT_EQ(font.DrawText("a b", 0, false, nullptr, 0), 18.0f);
    EXPECT_EQ(font.LastQuadCount(), 3); // the space is a quad without size
    EXPECT_FLOAT_EQ(Measure("a\nb"), 36.0f);
    font.SetScale(0.5f);
    // 27 is 18 for the break plus 18 * 0.5 = 9 for the last line. Scaling both would give 18.
    EXPECT_FLOAT_EQ(Measure("a\nb"), 27.0f); // line breaks ignore the scale
    font.SetScale(1.0f);

    float plain = 0;
    float withControls = 0;
    Measure("ab", 0, &plain);
    // Tab and carriage return add neither width nor a line: the height stays at one line and the
    // width equals that of the bare letters.
    EXPECT_FLOAT_EQ(Measure("a\tb\r", 0, &withControls), 18.0f);
    EXPECT_FLOAT_EQ(withControls, plain);
    // A lead byte at the very end ends the text there.
    EXPECT_FLOAT_EQ(Measure("a\xC3"), 18.0f);
    EXPECT_EQ(font.DrawText(nullptr, 0, true, nullptr, 0), 0.0f);
}

TEST_F(FontTest, WrappingNeverWrapsTheFirstWord)
{
    const float first = font.WordWidth("first", 0);
    // The limit has room for the first word and 5 more, too little for the second, which moves to
    // a new line: 2 * 18 = 36.
    EXPECT_FLOAT_EQ(Measure("first second", first + 5.0f), 36.0f);
    EXPECT_FLOAT_EQ(Measure("averyveryverylongword", 5.0f), 18.0f);
    EXPECT_FLOAT_EQ(Measure("one two three", 0), 18.0f);
    // Every word after the first wraps; a height limit stops the text at the
    // wrap that reaches it (the answer still counts that line).
    EXPECT_FLOAT_EQ(Measure("aa bb cc dd", 1.0f), 72.0f);
    // The wraps move the text down to 18 and then 36. 36 passes the limit of 30, so the text stops
    // there and the answer is 36 + 18 = 54 instead of 72.
    EXPECT_FLOAT_EQ(font.DrawText("aa bb cc dd", 1.0f, true, nullptr, 30.0f), 54.0f);
    EXPECT_LT(font.WordWidth("first", 2), first);
}

TEST_F(FontTest, FixedAdvanceCountsTwicePerGlyph)
{
    font.SetFixedAdvance(10.0f);
    float widest = 0;
    Measure("abc", 0, &widest);
    // With a fixed advance the two measures differ: DrawText reports 2 * 3 * 10 - 10 = 50 for
    // three glyphs, WordWidth 3 * 10 = 30. One cannot stand in for the other.
    EXPECT_FLOAT_EQ(widest, 50.0f);
    EXPECT_FLOAT_EQ(font.WordWidth("abc", 0), 30.0f);
}

TEST_F(FontTest, TwoByteCharactersAreRasterisedOnFirstUse)
{
    const char *word = "\xC3\xA9t\xC3\xA9"; // "été"
    // Six bits come from each byte: 3 << 6 is 192, plus 41 from the second byte makes 233, the
    // code of é.
    const int code = ((0xC3 & 0x3F) << 6) | (0xA9 & 0x3F);
    const float before = font.WordWidth(word, 0);
    // Neither WordWidth nor FindExtended creates a glyph. Only the DrawText call below does, so
    // the width taken before it leaves out both é.
    EXPECT_EQ(font.FindExtended(code, 0xA9), nullptr);
    EXPECT_FLOAT_EQ(font.DrawText(word, 0, false, nullptr, 0), 18.0f);
    const Glyph_TextGL *glyph = font.FindExtended(code, 0xA9);
    ASSERT_NE(glyph, nullptr);
    EXPECT_NE(glyph->texture, 0u);
    EXPECT_NE(glyph->texture, font.Atlas());
    EXPECT_GT(font.WordWidth(word, 0), before); // now counted
    EXPECT_EQ(font.LastQuadCount(), 3);
}

TEST_F(FontTest, LongTextsFlushTheQuadList)
{
    const std::string many(3000, 'x');
    font.DrawText(many.c_str(), 0, false, nullptr, 0);
    // The count covers the whole text and not just the quads left over after the last flush.
    EXPECT_EQ(font.LastQuadCount(), 3000);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FontTest, TextIsDrawn)
{
    SetViewport(256, 256, 1.0f);
    SetClearColor(0, 0, 0, 1);
    ClearBuffers();
    // One unit is one pixel and y grows downwards from the top, so the origin (10, 10) lies near
    // the top left corner.
    Renderer::SetProjection(Renderer::Ortho(0, 256, 256, 0, -1, 1));
    Renderer::LoadIdentity();
    Renderer::SetColour(1, 1, 1, 1);
    font.SetOrigin(10, 10);
    font.SetScale(4.0f);
    font.DrawText("H", 0, false, nullptr, 0);
    glFinish();
    // The H's left stem: bright pixels in the text's first line, nothing far below it.
    int lit = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            // Pixel counts rows from the bottom, hence 255 - y for a row counted from the top.
            if (s_gl->Pixel(x, 255 - y)[0] > 128) {
                ++lit;
            }
        }
    }
    EXPECT_GT(lit, 200);
    EXPECT_LT(s_gl->Pixel(200, 20)[0], 10);
}

TEST(FontFiles, UnreadableFontsFailCleanly)
{
    // Declared before the font, so the font is destroyed first, while the context still exists.
    TestSupport::HeadlessGL gl(16, 16);
    ASSERT_TRUE(gl.Ok());
    Font font;
    const std::string garbage = "this is not a font file at all";
    EXPECT_FALSE(font.LoadFromFile(FileData("bad.ttf", garbage.data(), garbage.size())));
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_EQ(font.DrawText("abc", 0, true, nullptr, 0), 0.0f);
    EXPECT_FALSE(font.LoadFromFile(FileData("empty.ttf", nullptr, 0)));

    // The face with 16 units per em instead of 2048: every outline would be
    // drawn 128 times its size. Such glyphs are refused before they are drawn,
    // and a face that then draws no letter is no font.
    std::string giant = TestSupport::ResourceFolder::Read(kFontPath);
    // Keeps the byte indexing below inside the file when the font is missing or very short.
    ASSERT_GT(giant.size(), 1000u);
    const unsigned tables = (static_cast<unsigned char>(giant[4]) << 8) | static_cast<unsigned char>(giant[5]);
    bool patched = false;
    for (unsigned i = 0; i < tables; ++i) {
        // The font's table directory follows a 12-byte header in records of 16 bytes: tag,
        // checksum, offset, length. Record 2 thus starts at 44, and the big-endian offset of its
        // table lies 8 bytes further on. The casts to unsigned char stop bytes above 127 from
        // being sign-extended.
        const size_t record = 12 + 16 * i;
        if (giant.compare(record, 4, "head") == 0) {
            const size_t head = (static_cast<size_t>(static_cast<unsigned char>(giant[record + 8])) << 24) |
                                (static_cast<size_t>(static_cast<unsigned char>(giant[record + 9])) << 16) |
                                (static_cast<size_t>(static_cast<unsigned char>(giant[record + 10])) << 8) |
                                static_cast<size_t>(static_cast<unsigned char>(giant[record + 11]));
            // Bytes 18 and 19 of the head table hold the units per em, high byte first, so 0 and
            // 16 make 16.
            giant[head + 18] = 0;
            giant[head + 19] = 16;
            patched = true;
        }
    }
    ASSERT_TRUE(patched);
    EXPECT_FALSE(font.LoadFromFile(FileData("giant.ttf", giant.data(), giant.size())));
    EXPECT_FALSE(font.IsLoaded());
}

namespace {

// The report sink is a plain function without a context argument, so the lines are gathered in a
// global that the test clears first.
std::vector<std::string> g_fontReports;

void CollectFontReport(const char *line)
{
    g_fontReports.emplace_back(line);
}

} // namespace

// A listed font that cannot be loaded is replaced by the other listed font,
// said once, so that labels set in it still show.
TEST(FontFiles, ABrokenFontIsReplacedByTheOtherFace)
{
    TestSupport::HeadlessGL gl(16, 16);
    ASSERT_TRUE(gl.Ok());
    TestSupport::ResourceFolder folder;
    const std::string face = TestSupport::ResourceFolder::Read(kFontPath);
    ASSERT_GT(face.size(), 2000u);
    TestSupport::ResourceFolder::Write("res/res.xml", "<resources><fonts><item value='regular.ttf'/>"
                                                      "<item value='bold.ttf'/></fonts></resources>");
    TestSupport::ResourceFolder::Write("res/regular.ttf", face);
    TestSupport::ResourceFolder::Write("res/bold.ttf", face.substr(0, 2000)); // cut short
    Resources *registry = Resources::Instance();
    ASSERT_TRUE(registry->LoadList());
    g_fontReports.clear();
    ResetReports();
    SetReportSink(CollectFontReport);
    Font *regular = registry->Get<Font>("regular");
    Font *bold = registry->Get<Font>("bold");
    // Asked for a second time to show that the replacement is not reported again: the list must
    // still hold one line.
    registry->Get<Font>("bold");
    // Taken out before the ASSERTs, which return early on failure and would leave the collector
    // installed for later tests.
    SetReportSink(nullptr);
    ASSERT_NE(regular, nullptr);
    // The very same object is handed out under both names, not a second copy of the face.
    EXPECT_EQ(bold, regular);
    ASSERT_EQ(g_fontReports.size(), 1u);
    EXPECT_NE(g_fontReports[0].find("res/bold.ttf: could not be loaded as a font (damaged?); ./res/regular.ttf is "
                                    "used in its place"),
              std::string::npos)
        << g_fontReports[0];
}
