// Hostile pictures: each decoder refuses, before it takes memory for it, what
// the file cannot hold, and the memory it asks for stays near the picture's.
#include "engine/graphics/Image.h"
#include "tests/support/ImageFiles.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <string>

using namespace Tolva;
using TestSupport::EncodeJpeg;
using TestSupport::EncodePng;
using TestSupport::Fill;

namespace {

// A 9 x 9 PNG found by fuzzing: after its colour chunks, a tEXt chunk claims
// 0x6E6F7225 bytes (1.85 GB) of a 161-byte file.
const std::string kTextBomb(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x09"
    "\x00\x00\x00\x09\x10\x02\x00\x00\x00\x3f\x63\x4d\x04\x00\x00\x00\x04\x67\x41\x4d"
    "\x41\x00\x00\xaf\x8f\x0b\xfc\x61\x05\x00\x00\x00\x20\x63\x48\x52\x4d\x00\x00\x7a"
    "\x26\x00\x00\x80\x84\x75\x5f\x6d\x76\x70\x00\x80\xe8\x00\x00\x75\x30\x00\x00\xea"
    "\x60\xf7\xff\x3a\x98\x00\x00\x17\x70\x9c\xba\x51\x3c\x00\x00\x00\x06\x62\x4b\x47"
    "\x44\xff\xff\xff\xff\xff\xff\x09\x58\x75\x5f\x6e\x6f\x72\x25\x74\x45\x58\x74\x64"
    "\x61\x74\x65\x3a\x73\x00\x6d\x6f\x64\x00\x00\x00\x04\x67\x41\xb5\x41\x00\x00\xb1"
    "\x8f\x75\x00\x00\x75\x30\x00\x00\xea\x31\x00\x00\x49\x45\x4e\x44\x35\xae\x42\x16"
    "\x82"    , 161);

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
    Put32(chunk, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(body.data()),
                                             static_cast<uInt>(body.size()))));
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

struct Case {
    const char *what;
    std::string bytes;
    bool png;
    bool decodes;
};

} // namespace

TEST(DecodeLimits, PicturesAreRefusedBeforeTheyTakeMoreThanTheyHold)
{
    const std::string png = EncodePng(Fill(32, 32, 10, 20, 30), 32, 32, PNG_COLOR_TYPE_RGBA);
    const std::string jpeg = EncodeJpeg(Fill(32, 32, 10, 20, 30), 32, 32, false);
    const size_t sofAt = jpeg.find("\xFF\xC0", 2);
    ASSERT_NE(sofAt, std::string::npos);
    // The SOF's height and width (16 bits each) set to 4000, within the side limit.
    std::string bigJpeg = jpeg;
    bigJpeg.replace(sofAt + 5, 4, std::string("\x0F\xA0\x0F\xA0", 4));

    const Case cases[] = {
        {"the PNG whose text chunk claims 1.85 GB", kTextBomb, true, false},
        {"a PNG with 100 KB of text, skipped unread", WithChunkAfterHeader(png, Chunk("tEXt", "note" + std::string(1, '\0') + std::string(100000, 'x'))), true, true},
        {"a PNG whose image data claims 2 GB", Patched(png, png.find("IDAT") - 4, 0x7FFFFFF0u), true, false},
        {"a PNG cut inside a chunk", png.substr(0, png.size() - 20), true, false},
        {"a PNG claiming 4096 x 4096 over its 32 x 32 data",
         Patched(Patched(png, 16, 4096), 20, 4096), true, false},
        {"a JPEG claiming 4000 x 4000 in a few hundred bytes", bigJpeg, false, false},
        {"a JPEG cut in its data", jpeg.substr(0, jpeg.size() * 2 / 3), false, false},
        {"the whole PNG", png, true, true},
        {"the whole JPEG", jpeg, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TakeLargestDecoderRequest();
        Image image;
        const auto *bytes = reinterpret_cast<const unsigned char *>(c.bytes.data());
        const bool decoded = c.png ? DecodePng(bytes, c.bytes.size(), image) : DecodeJpeg(bytes, c.bytes.size(), image);
        EXPECT_EQ(decoded, c.decodes);
        // Nothing near the claims: the 32 x 32 pixels and libpng's small blocks.
        EXPECT_LE(TakeLargestDecoderRequest(), 64u * 1024u);
    }
}
