/*
 * Encodes RGBA pixels as PNG or JPEG bytes in memory with libpng and libjpeg, and makes plain
 * pixels to feed them. Both encoders repack one row at a time into the channels the format wants
 * and hand it to the library. They expect width * height * 4 bytes of pixels.
 */
#include "tests/support/ImageFiles.h"

#include <png.h>
#include <cstdio>
#include <jpeglib.h>

namespace TestSupport {

namespace {

// libpng calls this for each piece of output; its io pointer is the string that EncodePng gave to
// png_set_write_fn.
void PngWrite(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), length);
}

void PngFlush(png_structp) {}

} // namespace

std::vector<unsigned char> Fill(int width, int height, unsigned char r, unsigned char g, unsigned char b,
                                unsigned char a)
{
    std::vector<unsigned char> pixels;
    for (int i = 0; i < width * height; ++i) {
        pixels.insert(pixels.end(), {r, g, b, a});
    }
    return pixels;
}

std::string EncodePng(const std::vector<unsigned char> &rgba, int width, int height, int colourType)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, and the caller then gets an empty string.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Follows from the colour type in the header: 4 for RGBA, 3 for RGB, 2 for grey with alpha, 1
    // for grey.
    const int channels = png_get_channels(png, info);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char *p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            unsigned char *o = &row[static_cast<size_t>(x) * channels];
            if (channels >= 3) {
                o[0] = p[0];
                o[1] = p[1];
                o[2] = p[2];
                if (channels == 4) {
                    o[3] = p[3];
                }
            } else {
                // Grey is the red channel alone, not a weighted mix: (200, 100, 50) becomes 200.
                // With two channels the second is alpha, the fourth source byte.
                o[0] = p[0];
                if (channels == 2) {
                    o[1] = p[3];
                }
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string EncodeJpeg(const std::vector<unsigned char> &rgba, int width, int height, bool grey)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the output itself and may move it as it grows. Pointer
    // and size are final only after jpeg_finish_compress, and the caller frees the buffer.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that is set before; the quality comes
    // after, or the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        const size_t y = info.next_scanline;
        for (int x = 0; x < width; ++x) {
            const unsigned char *p = &rgba[(y * width + x) * 4];
            if (grey) {
                row[x] = p[0];
            } else {
                row[3 * x] = p[0];
                row[3 * x + 1] = p[1];
                row[3 * x + 2] = p[2];
            }
        }
        JSAMPROW rowPointer = row.data();
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    jpeg_finish_compress(&info);
    std::string out(reinterpret_cast<const char *>(buffer), size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return out;
}

} // namespace TestSupport
