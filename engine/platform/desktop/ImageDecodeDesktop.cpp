// Image decoding on the desktop: libpng and libjpeg, each held to the
// engine's limits before and while it decodes.
#include "engine/graphics/Image.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <atomic>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Tolva {

namespace {

// Both limits are inclusive and a zero side is refused, so the width * height * 4 allocations
// below are never empty and have a fixed upper bound.
bool SizeAllowed(unsigned long width, unsigned long height)
{
    return width > 0 && height > 0 && width <= static_cast<unsigned long>(kMaxImageSide) &&
           height <= static_cast<unsigned long>(kMaxImageSide);
}

// ---- PNG ----------------------------------------------------------------

// Ancillary chunks the decoder has no use for: libpng skips them unread (their
// CRC is still taken) instead of keeping text, profiles or histograms.
const png_byte kIgnoredChunks[] = {
    'b', 'K', 'G', 'D', '\0', 'c', 'H', 'R', 'M', '\0', 'e', 'X', 'I', 'f', '\0', 'g', 'A', 'M', 'A', '\0',
    'h', 'I', 'S', 'T', '\0', 'i', 'C', 'C', 'P', '\0', 'i', 'T', 'X', 't', '\0', 'o', 'F', 'F', 's', '\0',
    'p', 'C', 'A', 'L', '\0', 'p', 'H', 'Y', 's', '\0', 's', 'B', 'I', 'T', '\0', 's', 'C', 'A', 'L', '\0',
    's', 'P', 'L', 'T', '\0', 's', 'R', 'G', 'B', '\0', 't', 'E', 'X', 't', '\0', 't', 'I', 'M', 'E', '\0',
    'z', 'T', 'X', 't', '\0',
};

// The read position libpng pulls from. DecodePng keeps it on its stack, so it must outlive each
// libpng read. The offset never passes size, which lets PngRead subtract the two without wrapping.
struct PngSource {
    const unsigned char *bytes;
    size_t size;
    size_t offset;
};

void PngRead(png_structp png, png_bytep out, png_size_t length)
{
    PngSource *source = static_cast<PngSource *>(png_get_io_ptr(png));
    // Comparing against what is left, rather than adding length to the offset, cannot overflow.
    // With 100 bytes and offset 90, a request for 20 is refused because only 10 remain. png_error
    // does not return, so the copy below runs only when it fits.
    if (length > source->size - source->offset) {
        png_error(png, "truncated");
    }
    std::memcpy(out, source->bytes + source->offset, length);
    source->offset += length;
}

// libpng requires that its error callback does not return. The jump lands in DecodePngInto, which
// then reports failure, and the message is dropped.
void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp)
{
}

// The largest block any decoder asked for since it was last read (tests).
std::atomic<size_t> g_largestRequest{0};

// Raises the stored maximum without a lock. A failed exchange reloads seen with the current value,
// so the loop ends as soon as another thread has stored something at least as large.
void NoteRequest(size_t size)
{
    size_t seen = g_largestRequest.load(std::memory_order_relaxed);
    while (size > seen && !g_largestRequest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

// libpng's own blocks (rows, chunk data, the inflater's state) are small: a
// request beyond this is refused, and libpng then fails the decode.
constexpr size_t kMaxPngBlock = 16u * 1024u * 1024u;

// The size is noted before it is judged, so a refused request still shows in
// TakeLargestDecoderRequest. The pixel buffer does not pass through here: DecodePngInto takes it
// from malloc directly, so this limit does not apply to it.
png_voidp PngAllocate(png_structp, png_alloc_size_t size)
{
    NoteRequest(size);
    return size <= kMaxPngBlock ? std::malloc(size) : nullptr;
}

void PngFree(png_structp, png_voidp block)
{
    std::free(block);
}

// Runs the decode; every libpng error lands back here through longjmp, so no
// object with a destructor lives in this frame.
bool DecodePngInto(png_structp png, png_infop info, PngSource *source, unsigned char **pixels,
                   png_uint_32 *width, png_uint_32 *height, png_bytep **rows)
{
    // The jump target must be set before any libpng call that can fail. What was allocated by then
    // is reachable through the caller's pointers, so DecodePng frees it after a jump as well as
    // after a plain return.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_read_fn(png, source, PngRead);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_malloc_max(png, 8u * 1024u * 1024u);
    // The first call, with no list, covers chunks libpng does not know; the second names known
    // ones. Each list entry takes five bytes, a four-letter name and its terminator, hence the
    // division by 5. tRNS is not listed because the transparency step below needs it.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks,
                                static_cast<int>(sizeof kIgnoredChunks / 5));
    png_read_info(png, info);
    int depth = 0;
    int colour = 0;
    png_get_IHDR(png, info, width, height, &depth, &colour, nullptr, nullptr, nullptr);
    // The size is tested again after the header, before anything of the picture's size is
    // allocated.
    if (!SizeAllowed(*width, *height)) {
        return false;
    }
    // From here to png_read_update_info the transforms bring each accepted colour type to four
    // 8-bit channels, RGBA: 16-bit samples are cut to 8, palettes and grey become RGB, and a tRNS
    // chunk becomes alpha.
    if (depth == 16) {
        png_set_strip_16(png);
    }
    if (colour == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    // The filler supplies opaque alpha only to pictures that have no alpha channel by now;
    // existing alpha is kept.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Proves that the transforms gave four bytes per pixel, since the row pointers below assume
    // exactly that. A picture 100 wide must report 400 bytes per row; with any other figure
    // png_read_image could write past a row.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(*width) * 4) {
        return false;
    }
    NoteRequest(static_cast<size_t>(*width) * *height * 4);
    *pixels = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(*width) * *height * 4));
    *rows = static_cast<png_bytep *>(std::malloc(sizeof(png_bytep) * *height));
    if (*pixels == nullptr || *rows == nullptr) {
        return false;
    }
    // The rows point into one block, so the finished picture is contiguous with the top row first.
    // All rows must exist at once because an interlaced picture is filled in over several passes.
    for (png_uint_32 y = 0; y < *height; ++y) {
        (*rows)[y] = *pixels + static_cast<size_t>(y) * *width * 4;
    }
    png_read_image(png, *rows);
    return true;
}

// ---- JPEG ---------------------------------------------------------------

struct JpegError {
    // Must stay the first member: the callbacks get only info->err, which points at manager, and
    // cast it back to JpegError to reach jump.
    jpeg_error_mgr manager;
    jpeg_progress_mgr progress;
    jmp_buf jump;
};

// libjpeg's error_exit must not return, and its default ends the process. This one jumps back to
// DecodeJpegInto instead.
void JpegExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError *>(info->err)->jump, 1);
}

void JpegMessage(j_common_ptr)
{
}

// Warnings are only counted, except that data ending early makes the file a
// failure rather than a picture padded with grey.
void JpegEmit(j_common_ptr info, int level)
{
    // Negative levels are warnings; zero and above are trace messages, which are dropped here.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
        std::longjmp(reinterpret_cast<JpegError *>(info->err)->jump, 1);
    }
    if (level < 0) {
        ++info->err->num_warnings;
    }
}

// The most scans a progressive file may have and the most working memory the
// library may take besides the pixels: a few hundred bytes can otherwise ask
// for thousands of passes over a large picture.
constexpr long kMaxJpegScans = 100;
constexpr long kMaxJpegWorkingMemory = 128L * 1024L * 1024L;

// libjpeg calls this repeatedly while it works, which makes it a place to stop a long decode. The
// scan number counts from 1, so a file is given up on reaching its 101st scan.
void JpegProgress(j_common_ptr common)
{
    if (common->is_decompressor) {
        j_decompress_ptr info = reinterpret_cast<j_decompress_ptr>(common);
        if (info->input_scan_number > kMaxJpegScans) {
            std::longjmp(reinterpret_cast<JpegError *>(info->err)->jump, 1);
        }
    }
}

bool DecodeJpegInto(jpeg_decompress_struct *info, JpegError *error, const unsigned char *bytes,
                    size_t size, unsigned char **pixels, unsigned char **row)
{
    // Set before jpeg_create_decompress because that call can already fail. Pixels and row are
    // written through the caller's pointers, so DecodeJpeg can free them after a jump.
    if (setjmp(error->jump)) {
        return false;
    }
    jpeg_create_decompress(info);
    // The memory limit and the progress hook have to follow jpeg_create_decompress, which sets up
    // the memory manager and clears the rest of the structure except the error handler.
    info->mem->max_memory_to_use = kMaxJpegWorkingMemory;
    error->progress.progress_monitor = JpegProgress;
    info->progress = &error->progress;
    jpeg_mem_src(info, bytes, static_cast<unsigned long>(size));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) {
        return false;
    }
    // Only three-component files are taken, so greyscale (1) and CMYK (4) are refused. The size is
    // judged from the header, before jpeg_start_decompress allocates for it.
    if (info->num_components != 3 || !SizeAllowed(info->image_width, info->image_height) ||
        !JpegSizeFitsTheFile(info->image_width, info->image_height, size)) {
        return false;
    }
    info->out_color_space = JCS_RGB;
    // For a file of several scans this call reads them all, so JpegProgress must already be
    // installed. The output colour space also has to be chosen before it.
    jpeg_start_decompress(info);
    if (info->output_components != 3) {
        return false;
    }
    const size_t width = info->output_width;
    const size_t height = info->output_height;
    if (!SizeAllowed(width, height)) {
        return false;
    }
    NoteRequest(width * height * 4);
    *pixels = static_cast<unsigned char *>(std::malloc(width * height * 4));
    *row = static_cast<unsigned char *>(std::malloc(width * 3));
    if (*pixels == nullptr || *row == nullptr) {
        return false;
    }
    while (info->output_scanline < info->output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const size_t y = info->output_scanline;
        JSAMPROW rowPointer = *row;
        if (jpeg_read_scanlines(info, &rowPointer, 1) != 1) {
            return false;
        }
        // Widens three bytes per pixel to four with opaque alpha. In a picture 100 wide, row 2
        // starts at byte 800 of pixels, and its pixel 5 comes from row bytes 15 to 17 and goes to
        // bytes 820 to 823.
        unsigned char *out = *pixels + y * width * 4;
        for (size_t x = 0; x < width; ++x) {
            out[4 * x + 0] = (*row)[3 * x + 0];
            out[4 * x + 1] = (*row)[3 * x + 1];
            out[4 * x + 2] = (*row)[3 * x + 2];
            out[4 * x + 3] = 255;
        }
    }
    jpeg_finish_decompress(info);
    return true;
}

} // namespace

// Reading also resets the maximum to zero, so each call covers only the requests since the
// previous one.
size_t TakeLargestDecoderRequest()
{
    return g_largestRequest.exchange(0);
}

bool DecodePng(const unsigned char *bytes, size_t size, Image &out)
{
    out.Reset();
    // The size test comes first because the signature check reads eight bytes. The source below
    // still starts at offset 0, so libpng reads the signature again itself.
    if (bytes == nullptr || size < 8 || png_sig_cmp(bytes, 0, 8) != 0 || !PngChunksFitTheFile(bytes, size)) {
        return false;
    }
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning, nullptr,
                                               PngAllocate, PngFree);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource source = {bytes, size, 0};
    unsigned char *pixels = nullptr;
    png_bytep *rows = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    const bool ok = DecodePngInto(png, info, &source, &pixels, &width, &height, &rows);
    // Runs after success and failure alike. The row pointers are only needed during decoding; the
    // pixels are freed here only on failure, and otherwise go to the image.
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(rows);
    if (!ok) {
        std::free(pixels);
        return false;
    }
    out.Adopt(pixels, static_cast<int>(width), static_cast<int>(height));
    return true;
}

bool DecodeJpeg(const unsigned char *bytes, size_t size, Image &out)
{
    out.Reset();
    if (bytes == nullptr || size < 4) {
        return false;
    }
    jpeg_decompress_struct info;
    JpegError error;
    // Zeroed so that jpeg_destroy_decompress finds a null memory manager, and does nothing, if
    // creation fails early.
    std::memset(&info, 0, sizeof info);
    std::memset(&error.progress, 0, sizeof error.progress);
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegExit;
    error.manager.output_message = JpegMessage;
    error.manager.emit_message = JpegEmit;
    unsigned char *pixels = nullptr;
    unsigned char *row = nullptr;
    const bool ok = DecodeJpegInto(&info, &error, bytes, size, &pixels, &row);
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    jpeg_destroy_decompress(&info);
    std::free(row);
    if (!ok) {
        std::free(pixels);
        return false;
    }
    // The pixels are handed over and not freed here. Width and height were copied out before the
    // decompressor was destroyed.
    out.Adopt(pixels, width, height);
    return true;
}

} // namespace Tolva
