// Both glyph rasterisers, the desktop's (FreeType) and the browser's
// (stb_truetype), on the same font: they map the same characters, kern the
// same pairs, and draw glyphs of the same size and place within what
// hinting moves (FreeType hints, stb_truetype does not). The browser's
// refuses a damaged font before stb_truetype reads any of it.
#include "engine/graphics/GlyphFace.h"
#include "engine/platform/stb/StbDecoders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

using namespace Tolva;

namespace {

// The raster size and largest glyph side the fonts use.
constexpr unsigned kPixels = 27;
constexpr int kMaxSide = 144;

std::string FontFixture()
{
    std::ifstream in(std::string(SNAPMAW_FONT_FIXTURES) + "/dejavu-subset.ttf", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::unique_ptr<GlyphFace> Open(bool stb, const std::string &font)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(font.data());
    return stb ? OpenStbGlyphFace(bytes, font.size()) : OpenGlyphFace(bytes, font.size());
}

uint32_t Read(const std::string &bytes, size_t at, int width)
{
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

void Write(std::string &bytes, size_t at, int width, uint32_t value)
{
    for (int i = width - 1; i >= 0; --i, value >>= 8) {
        bytes[at + i] = static_cast<char>(value & 0xFF);
    }
}

// Where a table starts, from the font's directory.
size_t TableAt(const std::string &font, const char *tag)
{
    const uint32_t tables = Read(font, 4, 2);
    for (uint32_t i = 0; i < tables; ++i) {
        if (font.compare(12 + 16 * i, 4, tag) == 0) {
            return Read(font, 12 + 16 * i + 8, 4);
        }
    }
    ADD_FAILURE() << "no table " << tag;
    return 0;
}

// Draws every character a text may hold; answers how many had pixels.
int DrawAll(GlyphFace &face)
{
    int inked = 0;
    GlyphBitmap bitmap;
    unsigned previous = 0;
    for (unsigned code = 32; code < 0x300; ++code) {
        const unsigned index = face.GlyphIndex(code);
        if (face.Draw(index, kMaxSide, bitmap) && !bitmap.pixels.empty()) {
            ++inked;
        }
        face.Kerning(previous, index);
        previous = index;
    }
    return inked;
}

int Ink(const GlyphBitmap &bitmap)
{
    int sum = 0;
    for (unsigned char p : bitmap.pixels) {
        sum += p;
    }
    return sum;
}

} // namespace

TEST(GlyphFaces, BothRasterisersDrawTheFontAlike)
{
    const std::string font = FontFixture();
    ASSERT_GT(font.size(), 1000u);
    std::unique_ptr<GlyphFace> desktop = Open(false, font);
    std::unique_ptr<GlyphFace> stb = Open(true, font);
    ASSERT_NE(desktop, nullptr);
    ASSERT_NE(stb, nullptr);
    ASSERT_TRUE(desktop->SetPixelSize(kPixels));
    ASSERT_TRUE(stb->SetPixelSize(kPixels));

    int compared = 0;
    int composites = 0;
    unsigned wide = 0; // a glyph wider than 4 pixels
    std::vector<unsigned> indices;
    for (unsigned code = 32; code < 0x300; ++code) {
        SCOPED_TRACE(code);
        const unsigned index = desktop->GlyphIndex(code);
        ASSERT_EQ(stb->GlyphIndex(code), index);
        if (index == 0) {
            continue;
        }
        indices.push_back(index);
        GlyphBitmap a;
        GlyphBitmap b;
        ASSERT_TRUE(desktop->Draw(index, kMaxSide, a));
        ASSERT_TRUE(stb->Draw(index, kMaxSide, b));
        // Hinting moves edges to whole pixels: a pixel either way, and the
        // advance rounded differently at most by one.
        EXPECT_NEAR(a.advance, b.advance, 1.0f);
        EXPECT_NEAR(a.width, b.width, 2);
        EXPECT_NEAR(a.rows, b.rows, 2);
        EXPECT_NEAR(a.left, b.left, 1);
        EXPECT_NEAR(a.top, b.top, 1);
        // The same coverage, spread a little differently by the antialiasing.
        EXPECT_NEAR(Ink(a), Ink(b), 0.12 * Ink(a) + 255);
        ++compared;
        composites += index == 15 ? 1 : 0;
        wide = a.width > 4 && b.width > 4 ? index : wide;
    }
    EXPECT_GE(compared, 12);
    EXPECT_EQ(composites, 1);

    // Kerning in font units, from the same table.
    int kerned = 0;
    for (unsigned left : indices) {
        for (unsigned right : indices) {
            const long units = desktop->Kerning(left, right);
            EXPECT_EQ(stb->Kerning(left, right), units) << left << " " << right;
            kerned += units != 0 ? 1 : 0;
        }
    }
    EXPECT_GT(kerned, 5);

    // A blank glyph has an advance and no pixels; a glyph too large is refused.
    GlyphBitmap space;
    ASSERT_TRUE(stb->Draw(stb->GlyphIndex(' '), kMaxSide, space));
    EXPECT_TRUE(space.pixels.empty());
    EXPECT_GT(space.advance, 0.0f);
    ASSERT_NE(wide, 0u);
    for (GlyphFace *face : {desktop.get(), stb.get()}) {
        GlyphBitmap bitmap;
        EXPECT_FALSE(face->Draw(wide, 4, bitmap));
        EXPECT_FALSE(face->Draw(60000, kMaxSide, bitmap));
    }
}

TEST(GlyphFaces, WhatIsNoFontOpensNoFace)
{
    const std::string font = FontFixture();
    const std::string files[] = {"", "this is not a font file at all", font.substr(0, 12), font.substr(0, 1000),
                                 std::string("OTTO\0\0\0\0", 8)};
    for (const std::string &file : files) {
        SCOPED_TRACE(file.size());
        EXPECT_EQ(Open(false, file), nullptr);
        EXPECT_EQ(Open(true, file), nullptr);
    }
}

// Each damage makes stb_truetype read outside the file or its table, divide
// by zero or recurse without end: the browser's rasteriser refuses the font.
// FreeType checks by itself; it must draw what it opens without harm.
TEST(GlyphFaces, DamagedFontsAreRefusedBeforeStbTruetypeReadsThem)
{
    const std::string font = FontFixture();
    ASSERT_GT(font.size(), 1000u);
    const size_t glyf = TableAt(font, "glyf");
    const size_t loca = TableAt(font, "loca");
    const size_t cmap = TableAt(font, "cmap");
    const size_t map = cmap + Read(font, cmap + 16, 4); // the format 4 subtable stb_truetype reads
    ASSERT_EQ(Read(font, map, 2), 4u);
    // The one composite glyph (15) and a simple one (3).
    const size_t composite = glyf + 2 * Read(font, loca + 30, 2);
    const size_t simple = glyf + 2 * Read(font, loca + 6, 2);
    ASSERT_EQ(Read(font, composite, 2), 0xFFFFu);

    const struct {
        const char *what;
        size_t at;
        int width;
        uint32_t value;
    } damages[] = {
        {"more tables than the directory holds", 4, 2, 0xFFFF},
        {"a table longer than the file", 12 + 16 * 4 + 12, 4, 0x10000},
        {"a glyph located past its table", loca + 8, 2, 0xFFFF},
        {"units per em of 0", TableAt(font, "head") + 18, 2, 0},
        {"no long horizontal metrics", TableAt(font, "hhea") + 34, 2, 0},
        {"more glyphs than the metrics hold", TableAt(font, "maxp") + 4, 2, 400},
        {"a character map search range that overshoots", map + 8, 2, 0x4000},
        {"a character map segment count past its table", map + 6, 2, 0x2000},
        {"a character map subtable past its table", cmap + 16, 4, 0x100000},
        {"a character map format stb_truetype stops on", map, 2, 2},
        {"a contour end past the glyph's points", simple + 10, 2, 4000},
        {"a composite glyph made of itself", composite + 12, 2, 15},
        {"a composite placed by matching points", composite + 10, 2, 0x0000},
        {"kerning pairs past the table", TableAt(font, "kern") + 10, 2, 0x4000},
    };
    for (const auto &damage : damages) {
        SCOPED_TRACE(damage.what);
        std::string broken = font;
        ASSERT_LE(damage.at + damage.width, broken.size());
        ASSERT_NE(Read(broken, damage.at, damage.width), damage.value);
        Write(broken, damage.at, damage.width, damage.value);
        EXPECT_EQ(Open(true, broken), nullptr);
        std::unique_ptr<GlyphFace> desktop = Open(false, broken);
        if (desktop != nullptr && desktop->SetPixelSize(kPixels)) {
            DrawAll(*desktop);
        }
    }
    // The undamaged font opens and draws.
    std::unique_ptr<GlyphFace> stb = Open(true, font);
    ASSERT_NE(stb, nullptr);
    ASSERT_TRUE(stb->SetPixelSize(kPixels));
    EXPECT_GE(DrawAll(*stb), 12);
}
