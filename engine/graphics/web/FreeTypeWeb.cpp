// FreeType's calls as the fonts make them, over stb_truetype (Debian's
// libstb-dev). Hinting is not done; advances are rounded to whole pixels
// as hinted FreeType advances are.
#include <ft2build.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#endif
#include <stb_truetype.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

struct FT_LibraryRec_ {
    int faces = 0;
};

namespace {

constexpr FT_Error kOk = 0;
constexpr FT_Error kFailed = 1;
// The smallest file with a table directory. stb_truetype trusts the offsets
// and counts inside a font file, so the browser build reads only the fonts
// packed with it (its own content, made at build time from the desktop's),
// never a font from outside; the desktop's FreeType checks every file.
constexpr FT_Long kMinFontBytes = 12;

// State behind one face: the parsed tables, the pixel scale and the one glyph slot that every load
// overwrites. A scale of 0 means no size has been set yet, and FT_Load_Glyph refuses to work until
// it is positive.
struct Font {
    stbtt_fontinfo info;
    float scale = 0.0f;
    FT_GlyphSlotRec_ slot;
};

// Valid only for a face made by FT_New_Memory_Face, which stores the Font in this pointer.
Font *FontOf(FT_Face face)
{
    return static_cast<Font *>(face->font);
}

// Frees the slot's pixels and leaves a null buffer behind, so calling it again, or on a slot that
// never held a bitmap, frees nothing twice.
void DropSlotBitmap(FT_GlyphSlotRec_ &slot)
{
    std::free(slot.bitmap.buffer);
    slot.bitmap = FT_Bitmap{0, 0, 0, nullptr, FT_PIXEL_MODE_GRAY};
}

} // namespace

FT_Error FT_Init_FreeType(FT_Library *library)
{
    if (library == nullptr) {
        return kFailed;
    }
    *library = new (std::nothrow) FT_LibraryRec_;
    return *library != nullptr ? kOk : kFailed;
}

FT_Error FT_Done_FreeType(FT_Library library)
{
    delete library;
    return kOk;
}

// The face keeps pointing into `bytes` rather than copying them, so the caller must keep them
// alive until FT_Done_Face. Once `face` is known to be non-null, every failure leaves *face null.
FT_Error FT_New_Memory_Face(FT_Library library, const FT_Byte *bytes, FT_Long size, FT_Long index, FT_Face *face)
{
    if (face == nullptr) {
        return kFailed;
    }
    *face = nullptr;
    if (library == nullptr || bytes == nullptr || size < kMinFontBytes || index < 0) {
        return kFailed;
    }
    // Gives a negative offset when the file has no font of that index; a collection's fonts start
    // further into the file, hence the check against size as well.
    const int offset = stbtt_GetFontOffsetForIndex(bytes, static_cast<int>(index));
    if (offset < 0 || offset >= size) {
        return kFailed;
    }
    Font *font = new (std::nothrow) Font;
    if (font == nullptr) {
        return kFailed;
    }
    if (stbtt_InitFont(&font->info, bytes, offset) == 0) {
        delete font;
        return kFailed;
    }
    // The buffer pointer must be null before the first DropSlotBitmap, which would otherwise free
    // an indeterminate address.
    std::memset(&font->slot, 0, sizeof font->slot);
    font->slot.bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    FT_Face made = new (std::nothrow) FT_FaceRec_;
    if (made == nullptr) {
        delete font;
        return kFailed;
    }
    made->font = font;
    made->glyph = &font->slot;
    ++library->faces;
    *face = made;
    return kOk;
}

// Ends the face and its slot's pixels. Glyphs taken with FT_Get_Glyph own their pixels and outlive
// it.
FT_Error FT_Done_Face(FT_Face face)
{
    if (face != nullptr) {
        Font *font = FontOf(face);
        DropSlotBitmap(font->slot);
        delete font;
        delete face;
    }
    return kOk;
}

FT_Error FT_Set_Pixel_Sizes(FT_Face face, FT_UInt width, FT_UInt height)
{
    // Height wins when both are given; width counts only when height is 0.
    const FT_UInt size = height != 0 ? height : width;
    if (face == nullptr || size == 0 || size > 4096) {
        return kFailed;
    }
    Font *font = FontOf(face);
    // Scales by the em square: with 2048 units per em, size 16 gives 16 / 2048 = 0.0078125 pixels
    // per unit.
    font->scale = stbtt_ScaleForMappingEmToPixels(&font->info, static_cast<float>(size));
    return font->scale > 0.0f ? kOk : kFailed;
}

FT_UInt FT_Get_Char_Index(FT_Face face, FT_ULong code)
{
    // The bound is the last Unicode code point, which also keeps the cast to int in range. Glyph 0
    // is the font's missing-glyph entry.
    if (face == nullptr || code > 0x10FFFF) {
        return 0;
    }
    return static_cast<FT_UInt>(stbtt_FindGlyphIndex(&FontOf(face)->info, static_cast<int>(code)));
}

// Renders straight into the face's slot, replacing the previous glyph, so a caller that wants to
// keep one must copy it with FT_Get_Glyph first. Metrics are filled in before the bitmap, so a
// blank glyph still advances the pen.
FT_Error FT_Load_Glyph(FT_Face face, FT_UInt index, FT_Int32 /*flags: always rendered*/)
{
    if (face == nullptr) {
        return kFailed;
    }
    Font *font = FontOf(face);
    if (font->scale <= 0.0f || index >= static_cast<FT_UInt>(font->info.numGlyphs)) {
        return kFailed;
    }
    FT_GlyphSlotRec_ &slot = font->slot;
    DropSlotBitmap(slot);
    const int glyph = static_cast<int>(index);
    int advance = 0;
    int bearing = 0;
    stbtt_GetGlyphHMetrics(&font->info, glyph, &advance, &bearing);
    // Rounded first, then put in 26.6 form: 11.39 pixels becomes 11, stored as 704.
    slot.advance.x = static_cast<FT_Pos>(std::lround(advance * font->scale)) * 64;
    slot.advance.y = 0;
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    stbtt_GetGlyphBitmapBox(&font->info, glyph, font->scale, font->scale, &x0, &y0, &x1, &y1);
    const int width = x1 - x0;
    const int rows = y1 - y0;
    slot.bitmap_left = x0;
    // stb_truetype's y grows downwards and FreeType's upwards, so the signs flip. With y0 = -10
    // and y1 = 2 the top is 10, there are 12 rows, and the box below runs from -128 to 640.
    slot.bitmap_top = -y0;
    slot.format = FT_GLYPH_FORMAT_OUTLINE;
    slot.outline.box = FT_BBox{static_cast<FT_Pos>(x0) * 64, static_cast<FT_Pos>(-y1) * 64,
                               static_cast<FT_Pos>(x1) * 64, static_cast<FT_Pos>(-y0) * 64};
    if (width <= 0 || rows <= 0) {
        return kOk; // a blank such as the space
    }
    // Bounds the allocation below to 4096 * 4096 bytes.
    if (width > 4096 || rows > 4096) {
        return kFailed;
    }
    unsigned char *buffer = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(width) * rows, 1));
    if (buffer == nullptr) {
        return kFailed;
    }
    stbtt_MakeGlyphBitmap(&font->info, buffer, width, rows, width, font->scale, font->scale, glyph);
    slot.bitmap = FT_Bitmap{static_cast<unsigned>(rows), static_cast<unsigned>(width), width, buffer,
                            FT_PIXEL_MODE_GRAY};
    return kOk;
}

void FT_Outline_Get_CBox(const FT_Outline *outline, FT_BBox *box)
{
    *box = outline->box;
}

// Makes a copy with its own pixels, to be released with FT_Done_Glyph.
FT_Error FT_Get_Glyph(FT_GlyphSlot slot, FT_Glyph *glyph)
{
    if (slot == nullptr || glyph == nullptr) {
        return kFailed;
    }
    *glyph = nullptr;
    FT_BitmapGlyph copy = new (std::nothrow) FT_BitmapGlyphRec_;
    if (copy == nullptr) {
        return kFailed;
    }
    copy->root.library = nullptr;
    // Turns 26.6 into the 16.16 form glyphs use: 7 pixels is 448, and 448 * 1024 = 7 * 65536.
    copy->root.advance = FT_Vector{slot->advance.x * 1024, 0};
    copy->left = slot->bitmap_left;
    copy->top = slot->bitmap_top;
    copy->bitmap = slot->bitmap;
    // Width times rows is the full size because FT_Load_Glyph makes rows without padding, with
    // pitch equal to width.
    const size_t bytes = static_cast<size_t>(slot->bitmap.width) * slot->bitmap.rows;
    if (bytes > 0) {
        copy->bitmap.buffer = static_cast<unsigned char *>(std::malloc(bytes));
        if (copy->bitmap.buffer == nullptr) {
            delete copy;
            return kFailed;
        }
        std::memcpy(copy->bitmap.buffer, slot->bitmap.buffer, bytes);
    } else {
        copy->bitmap.buffer = nullptr;
    }
    *glyph = &copy->root;
    return kOk;
}

FT_Error FT_Glyph_To_Bitmap(FT_Glyph *glyph, FT_Render_Mode /*mode*/, FT_Vector * /*origin*/, FT_Bool /*destroy*/)
{
    // Glyphs are bitmaps from the start.
    return glyph != nullptr && *glyph != nullptr ? kOk : kFailed;
}

void FT_Done_Glyph(FT_Glyph glyph)
{
    if (glyph != nullptr) {
        // The cast relies on root being the first member, since FT_Get_Glyph handed out its
        // address.
        FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        std::free(bitmapGlyph->bitmap.buffer);
        delete bitmapGlyph;
    }
}

// Scaled kerning keeps its fraction of a pixel, unlike advances: -150 units at scale 0.01 gives
// -96, one and a half pixels to the left.
FT_Error FT_Get_Kerning(FT_Face face, FT_UInt left, FT_UInt right, FT_UInt mode, FT_Vector *kerning)
{
    if (face == nullptr || kerning == nullptr) {
        return kFailed;
    }
    Font *font = FontOf(face);
    const int units = stbtt_GetGlyphKernAdvance(&font->info, static_cast<int>(left), static_cast<int>(right));
    // Unscaled: font units. Otherwise 26.6 pixels at the face's size.
    kerning->x = mode == FT_KERNING_UNSCALED ? units : std::lround(units * font->scale * 64.0f);
    kerning->y = 0;
    return kOk;
}
