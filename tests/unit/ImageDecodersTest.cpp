// Both image decoders, the desktop's (libpng, libjpeg) and the browser's
// (stb_image), on the same pictures: they decode the same pixels (JPEG within
// the rounding their transforms differ by), and each refuses, before it takes
// memory for it, what a hostile file cannot hold.
#include "engine/graphics/Image.h"
#include "engine/platform/stb/StbDecoders.h"
#include "tests/support/ImageFiles.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

using namespace Tolva;
using TestSupport::EncodeJpeg;
using TestSupport::EncodePng;
using TestSupport::Fill;

namespace {

// A 9 x 9 PNG found by fuzzing: after its colour chunks, a tEXt chunk claims
// 0x6E6F7225 bytes (1.85 GB) of a 161-byte file.
const std::string kTextBomb("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x09"
                            "\x00\x00\x00\x09\x10\x02\x00\x00\x00\x3f\x63\x4d\x04\x00\x00\x00\x04\x67\x41\x4d"
                            "\x41\x00\x00\xaf\x8f\x0b\xfc\x61\x05\x00\x00\x00\x20\x63\x48\x52\x4d\x00\x00\x7a"
                            "\x26\x00\x00\x80\x84\x75\x5f\x6d\x76\x70\x00\x80\xe8\x00\x00\x75\x30\x00\x00\xea"
                            "\x60\xf7\xff\x3a\x98\x00\x00\x17\x70\x9c\xba\x51\x3c\x00\x00\x00\x06\x62\x4b\x47"
                            "\x44\xff\xff\xff\xff\xff\xff\x09\x58\x75\x5f\x6e\x6f\x72\x25\x74\x45\x58\x74\x64"
                            "\x61\x74\x65\x3a\x73\x00\x6d\x6f\x64\x00\x00\x00\x04\x67\x41\xb5\x41\x00\x00\xb1"
                            "\x8f\x75\x00\x00\x75\x30\x00\x00\xea\x31\x00\x00\x49\x45\x4e\x44\x35\xae\x42\x16"
                            "\x82",
                            161);

// A JPEG found by fuzzing: its Huffman tables count more than 256 codes,
// which stb_image writes past its table.
const std::string kHuffmanOverflow(
    "\xff\xd8\xff\xe0\x00\x10\x4a\x46\x49\x46\x40\x00\x01\x01\x00\x00\x01\x03\x00\x07"
    "\x40\x01\x01\x11\x00\xff\xc4\x00\x14\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x23\xff\xc4\x00\xde\x10\x00\x01\x00\x00\xff\xdb\x00\x43"
    "\x00\x03\x02\x02\x02\x02\x02\x03\x00\x07\x40\x01\x01\x11\x00\xff\xc4\x00\x14\x00"
    "\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x23\xff\xc4\x00"
    "\xde\x10\x00\x00\x07\xd5\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
    "\x02\x08\x19\x54\xa4\xd2\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00\x3f\x3a\xe2\x8e"
    "\x95\x70\xf9\x1f\xff\xd9",
    146);

void Put32(std::string &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
}

// One chunk with its length and CRC.
std::string Chunk(const char *type, const std::string &data)
{
    std::string chunk;
    Put32(chunk, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    chunk += body;
    Put32(chunk, static_cast<uint32_t>(
                     crc32(0, reinterpret_cast<const Bytef *>(body.data()), static_cast<uInt>(body.size()))));
    return chunk;
}

// The PNG with a chunk put right after its header chunk (8 + 25 bytes in).
std::string WithChunkAfterHeader(const std::string &png, const std::string &chunk)
{
    return png.substr(0, 33) + chunk + png.substr(33);
}

// The bytes with the 32-bit big-endian number at `at` replaced.
std::string Patched(std::string bytes, size_t at, uint32_t value)
{
    std::string number;
    Put32(number, value);
    return bytes.replace(at, 4, number);
}

struct Decoders {
    const char *name;
    bool (*png)(const unsigned char *, size_t, Image &);
    bool (*jpeg)(const unsigned char *, size_t, Image &);
    size_t (*largestRequest)();
};

const Decoders kDesktop = {"desktop", DecodePng, DecodeJpeg, TakeLargestDecoderRequest};
const Decoders kStb = {"stb", StbDecodePng, StbDecodeJpeg, StbTakeLargestDecoderRequest};

bool Decode(const Decoders &decoders, bool png, const std::string &file, Image &image)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(file.data());
    return png ? decoders.png(bytes, file.size(), image) : decoders.jpeg(bytes, file.size(), image);
}

// A picture of the fuzz corpus: its first byte says JPEG (odd) or PNG.
std::string CorpusPicture(const char *name, bool &png)
{
    std::ifstream in(std::string(SNAPMAW_IMAGE_FIXTURES) + "/" + name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    png = bytes.empty() || (bytes[0] & 1) == 0;
    return bytes.empty() ? bytes : bytes.substr(1);
}

class ImageDecoders : public ::testing::TestWithParam<Decoders> {};

struct Case {
    const char *what;
    std::string bytes;
    bool png;
    bool decodes;
};

} // namespace

TEST_P(ImageDecoders, PicturesAreRefusedBeforeTheyTakeMoreThanTheyHold)
{
    const Decoders &decoders = GetParam();
    const std::string png = EncodePng(Fill(32, 32, 10, 20, 30), 32, 32, PNG_COLOR_TYPE_RGBA);
    const std::string jpeg = EncodeJpeg(Fill(32, 32, 10, 20, 30), 32, 32, false);
    const size_t sofAt = jpeg.find("\xFF\xC0", 2);
    ASSERT_NE(sofAt, std::string::npos);
    // The SOF's height and width (16 bits each) set to 4000, within the side limit.
    std::string bigJpeg = jpeg;
    bigJpeg.replace(sofAt + 5, 4, std::string("\x0F\xA0\x0F\xA0", 4));

    const Case cases[] = {
        {"the PNG whose text chunk claims 1.85 GB", kTextBomb, true, false},
        {"a PNG with 100 KB of text, skipped unread",
         WithChunkAfterHeader(png, Chunk("tEXt", "note" + std::string(1, '\0') + std::string(100000, 'x'))), true,
         true},
        {"a PNG whose image data claims 2 GB", Patched(png, png.find("IDAT") - 4, 0x7FFFFFF0u), true, false},
        {"a PNG cut inside a chunk", png.substr(0, png.size() - 20), true, false},
        {"a PNG claiming 4096 x 4096 over its 32 x 32 data", Patched(Patched(png, 16, 4096), 20, 4096), true, false},
        {"a JPEG claiming 4000 x 4000 in a few hundred bytes", bigJpeg, false, false},
        {"a JPEG cut in its data", jpeg.substr(0, jpeg.size() * 2 / 3), false, false},
        {"the JPEG whose Huffman tables count more than 256 codes", kHuffmanOverflow, false, false},
        {"the whole PNG", png, true, true},
        {"the whole JPEG", jpeg, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        decoders.largestRequest();
        Image image;
        EXPECT_EQ(Decode(decoders, c.png, c.bytes, image), c.decodes);
        // Nothing near the claims: the 32 x 32 pixels and the decoder's small blocks.
        EXPECT_LE(decoders.largestRequest(), 64u * 1024u);
    }
}

// Each kind of picture the decoders take, and one they both refuse.
TEST_P(ImageDecoders, DecodeThePixelsTheDesktopDecoderDoes)
{
    const struct {
        const char *file;
        bool decodes;
    } pictures[] = {
        {"rgba-any.bin", true}, {"rgb-any.bin", true}, {"pal-any.bin", true},  {"deep-any.bin", true},
        {"int-any.bin", true},  {"col-any.bin", true}, {"prog-any.bin", true}, {"gray-any.bin", false},
    };
    for (const auto &picture : pictures) {
        SCOPED_TRACE(picture.file);
        bool png = true;
        const std::string file = CorpusPicture(picture.file, png);
        ASSERT_FALSE(file.empty());
        Image reference;
        Image image;
        EXPECT_EQ(Decode(kDesktop, png, file, reference), picture.decodes);
        ASSERT_EQ(Decode(GetParam(), png, file, image), picture.decodes);
        if (!picture.decodes) {
            continue;
        }
        ASSERT_EQ(image.width, reference.width);
        ASSERT_EQ(image.height, reference.height);
        // PNG is lossless: the same bytes. The JPEG decoders' inverse
        // transforms and chroma upsampling round differently: a few steps.
        const int tolerance = png ? 0 : 6;
        int worst = 0;
        for (size_t i = 0; i < static_cast<size_t>(image.width) * image.height * 4; ++i) {
            worst = std::max(worst, std::abs(image.pixels[i] - reference.pixels[i]));
        }
        EXPECT_LE(worst, tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(DesktopAndStb, ImageDecoders, ::testing::Values(kDesktop, kStb),
                         [](const ::testing::TestParamInfo<Decoders> &param) { return std::string(param.param.name); });
