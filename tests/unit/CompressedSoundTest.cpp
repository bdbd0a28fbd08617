// The browser build's Ogg Vorbis effects: decoded into a WAV that the engine's
// own WAV checks accept, and refused, never read past, when the bytes are
// damaged. The decoder is built for the desktop here only to be tested.
#include "engine/audio/Sound.h"
#include "engine/platform/stb/StbDecoders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

using namespace Tolva;

namespace {

// 0.25 s of a 660 Hz tone, mono, 22050 Hz: 5513 frames.
constexpr size_t kBlipFrames = 5513;

std::vector<unsigned char> Blip()
{
    std::ifstream file(SNAPMAW_SOUND_FIXTURES "/blip.ogg", std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Ogg's page checksum, so that damage inside a page reaches the decoder.
uint32_t OggCrc(const unsigned char *page, size_t size)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= static_cast<uint32_t>(i >= 22 && i < 26 ? 0 : page[i]) << 24;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
        }
    }
    return crc;
}

void RepairChecksums(std::vector<unsigned char> &bytes)
{
    size_t at = 0;
    while (at + 27 <= bytes.size()) {
        const size_t segments = bytes[at + 26];
        if (at + 27 + segments > bytes.size()) {
            return;
        }
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) {
            body += bytes[at + 27 + i];
        }
        const size_t pageBytes = 27 + segments + body;
        if (at + pageBytes > bytes.size()) {
            return;
        }
        const uint32_t crc = OggCrc(bytes.data() + at, pageBytes);
        for (int i = 0; i < 4; ++i) {
            bytes[at + 22 + static_cast<size_t>(i)] = static_cast<unsigned char>(crc >> (8 * i));
        }
        at += pageBytes;
    }
}

} // namespace

TEST(CompressedSound, DecodesToAWavOfTheWholeEffect)
{
    const std::vector<unsigned char> ogg = Blip();
    ASSERT_GT(ogg.size(), 100u);
    std::vector<unsigned char> wav;
    ASSERT_TRUE(DecodeVorbisToWav(ogg.data(), ogg.size(), wav));
    WavLayout layout;
    ASSERT_TRUE(ReadWavLayout(wav.data(), wav.size(), layout));
    EXPECT_EQ(layout.frequency, 22050u);
    EXPECT_EQ(layout.size, kBlipFrames * 2); // 16-bit mono, no padding, nothing dropped
}

TEST(CompressedSound, RefusesWhatIsNotAWholeStream)
{
    const std::vector<unsigned char> ogg = Blip();
    std::vector<unsigned char> wav{1, 2, 3};
    const std::vector<unsigned char> cases[] = {
        {},
        {'O', 'g', 'g', 'S'},
        {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'},
        std::vector<unsigned char>(ogg.begin(), ogg.begin() + static_cast<long>(ogg.size() / 2)),
        std::vector<unsigned char>(ogg.begin(), ogg.end() - 1),
    };
    for (const std::vector<unsigned char> &bytes : cases) {
        EXPECT_FALSE(DecodeVorbisToWav(bytes.data(), bytes.size(), wav)) << bytes.size() << " bytes";
        EXPECT_TRUE(wav.empty());
    }
    // Every cut, and a flipped bit at each of many places with the pages'
    // checksums left wrong: refused, and nothing read outside the bytes.
    for (size_t cut = 0; cut < ogg.size(); cut += 7) {
        const std::vector<unsigned char> bytes(ogg.begin(), ogg.begin() + static_cast<long>(cut));
        EXPECT_FALSE(DecodeVorbisToWav(bytes.data(), bytes.size(), wav)) << "cut at " << cut;
    }
    for (size_t at = 0; at < ogg.size(); at += 5) {
        std::vector<unsigned char> bytes = ogg;
        bytes[at] ^= 0x10;
        EXPECT_FALSE(DecodeVorbisToWav(bytes.data(), bytes.size(), wav)) << "bit flipped at " << at;
    }
}

TEST(CompressedSound, DamageBehindRightChecksumsNeverReadsOutside)
{
    // With the checksums repaired the damage reaches the Vorbis decoder; it
    // may decode to noise or refuse, but a WAV it answers must pass the
    // engine's checks. The sanitizer build runs this too.
    const std::vector<unsigned char> ogg = Blip();
    for (size_t at = 0; at < ogg.size(); at += 3) {
        for (unsigned char mask : {0x01, 0x80, 0xff}) {
            std::vector<unsigned char> bytes = ogg;
            bytes[at] ^= mask;
            RepairChecksums(bytes);
            std::vector<unsigned char> wav;
            if (DecodeVorbisToWav(bytes.data(), bytes.size(), wav)) {
                WavLayout layout;
                EXPECT_TRUE(ReadWavLayout(wav.data(), wav.size(), layout)) << "byte " << at;
            }
        }
    }
}
