// The browser build's stand-in for FreeType: the few calls the engine's fonts
// make, with FreeType's names and meanings, rasterised by stb_truetype
// (FreeTypeWeb.cpp). Only what the fonts use is here: memory faces, pixel
// sizes, 8-bit coverage bitmaps of single glyphs, and unscaled kerning.
#pragma once

#define FT_FREETYPE_H <ft2build.h>
#define FT_GLYPH_H <ft2build.h>
#define FT_OUTLINE_H <ft2build.h>

using FT_Error = int;
using FT_Int = int;
using FT_Int32 = int;
using FT_UInt = unsigned;
using FT_Long = long;
using FT_ULong = unsigned long;
using FT_Pos = long;
using FT_Bool = unsigned char;
using FT_Byte = unsigned char;

struct FT_Vector {
    FT_Pos x;
    FT_Pos y;
};

enum FT_Pixel_Mode { FT_PIXEL_MODE_NONE = 0, FT_PIXEL_MODE_MONO = 1, FT_PIXEL_MODE_GRAY = 2 };
enum FT_Render_Mode { FT_RENDER_MODE_NORMAL = 0 };
enum FT_Kerning_Mode { FT_KERNING_DEFAULT = 0, FT_KERNING_UNFITTED = 1, FT_KERNING_UNSCALED = 2 };
enum FT_Glyph_Format { FT_GLYPH_FORMAT_NONE = 0, FT_GLYPH_FORMAT_OUTLINE = 1 };
constexpr FT_Int32 FT_LOAD_RENDER = 1 << 2;
constexpr FT_Int32 FT_LOAD_NO_BITMAP = 1 << 3;

struct FT_BBox {
    FT_Pos xMin;
    FT_Pos yMin;
    FT_Pos xMax;
    FT_Pos yMax;
};

// Only the glyph's box (26.6 pixels) is known of its outline here.
struct FT_Outline {
    FT_BBox box;
};

struct FT_Bitmap {
    unsigned rows;
    unsigned width;
    int pitch;
    unsigned char *buffer;
    unsigned char pixel_mode;
};

struct FT_LibraryRec_;
using FT_Library = FT_LibraryRec_ *;

struct FT_GlyphSlotRec_ {
    FT_Glyph_Format format;
    FT_Outline outline;
    FT_Bitmap bitmap; // owned by the slot until the next load
    FT_Int bitmap_left;
    FT_Int bitmap_top;
    FT_Vector advance; // 26.6 pixels
};
using FT_GlyphSlot = FT_GlyphSlotRec_ *;

struct FT_FaceRec_ {
    FT_GlyphSlot glyph;
    void *font; // the rasteriser's own data
};
using FT_Face = FT_FaceRec_ *;

struct FT_GlyphRec_ {
    FT_Library library;
    FT_Vector advance; // 16.16 pixels
};
using FT_Glyph = FT_GlyphRec_ *;

// Every glyph made here is already a bitmap glyph.
struct FT_BitmapGlyphRec_ {
    FT_GlyphRec_ root;
    FT_Int left;
    FT_Int top;
    FT_Bitmap bitmap; // owned by the glyph
};
using FT_BitmapGlyph = FT_BitmapGlyphRec_ *;

FT_Error FT_Init_FreeType(FT_Library *library);
FT_Error FT_Done_FreeType(FT_Library library);
// The bytes must stay alive while the face does.
FT_Error FT_New_Memory_Face(FT_Library library, const FT_Byte *bytes, FT_Long size, FT_Long index, FT_Face *face);
FT_Error FT_Done_Face(FT_Face face);
FT_Error FT_Set_Pixel_Sizes(FT_Face face, FT_UInt width, FT_UInt height);
FT_UInt FT_Get_Char_Index(FT_Face face, FT_ULong code);
FT_Error FT_Load_Glyph(FT_Face face, FT_UInt index, FT_Int32 flags);
FT_Error FT_Get_Glyph(FT_GlyphSlot slot, FT_Glyph *glyph);
FT_Error FT_Glyph_To_Bitmap(FT_Glyph *glyph, FT_Render_Mode mode, FT_Vector *origin, FT_Bool destroy);
void FT_Done_Glyph(FT_Glyph glyph);
void FT_Outline_Get_CBox(const FT_Outline *outline, FT_BBox *box);
FT_Error FT_Get_Kerning(FT_Face face, FT_UInt left, FT_UInt right, FT_UInt mode, FT_Vector *kerning);
