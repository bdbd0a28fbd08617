// Ogg Vorbis effects, as the browser's content holds them, decoded with
// stb_vorbis (Debian's libstb-dev) from memory into 16-bit PCM.
#include "engine/platform/stb/StbDecoders.h"

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API

#include <stb_vorbis.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace Tolva {

namespace {

constexpr int kMinFrequency = 1000;
constexpr int kMaxFrequency = 384000;
constexpr size_t kHeaderBytes = 44;
constexpr int kChunkFrames = 4096;
constexpr size_t kArenaBytes = 256 * 1024; // the decoder's setup needs about 150 KB

void Put32(unsigned char *p, uint32_t value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    p[2] = static_cast<unsigned char>(value >> 16);
    p[3] = static_cast<unsigned char>(value >> 24);
}

void Put16(unsigned char *p, unsigned value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

// The canonical 44-byte header of a PCM WAV file of `dataBytes` sample bytes.
void WriteHeader(unsigned char *p, int channels, int frequency, size_t dataBytes)
{
    const unsigned frameBytes = static_cast<unsigned>(channels) * 2u;
    std::memcpy(p, "RIFF", 4);
    Put32(p + 4, static_cast<uint32_t>(dataBytes + kHeaderBytes - 8));
    std::memcpy(p + 8, "WAVEfmt ", 8);
    Put32(p + 16, 16);
    Put16(p + 20, 1); // PCM
    Put16(p + 22, static_cast<unsigned>(channels));
    Put32(p + 24, static_cast<uint32_t>(frequency));
    Put32(p + 28, static_cast<uint32_t>(frequency) * frameBytes);
    Put16(p + 32, frameBytes);
    Put16(p + 34, 16);
    std::memcpy(p + 36, "data", 4);
    Put32(p + 40, static_cast<uint32_t>(dataBytes));
}

uint32_t Read32(const unsigned char *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The Ogg page checksum: CRC-32 with polynomial 0x04c11db7, no reflection,
// over the whole page with its checksum field read as zero.
uint32_t PageCrc(const unsigned char *page, size_t size)
{
    static uint32_t table[256];
    if (table[1] == 0) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit) {
                r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04c11db7u : r << 1;
            }
            table[i] = r;
        }
    }
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        const unsigned char byte = i >= 22 && i < 26 ? 0 : page[i];
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xff];
    }
    return crc;
}

// The comment header (the stream's second packet) holds lengths that the
// decoder trusts: each must lie inside the packet.
bool CommentsFit(const std::vector<unsigned char> &packet)
{
    size_t at = 7; // type byte and "vorbis"
    if (packet.size() < at + 4 || packet[0] != 3 || std::memcmp(packet.data() + 1, "vorbis", 6) != 0) {
        return false;
    }
    const uint32_t vendor = Read32(packet.data() + at);
    at += 4;
    if (vendor > packet.size() - at || packet.size() - at - vendor < 4) {
        return false;
    }
    at += vendor;
    const uint32_t count = Read32(packet.data() + at);
    at += 4;
    for (uint32_t i = 0; i < count; ++i) {
        if (packet.size() - at < 4) {
            return false;
        }
        const uint32_t length = Read32(packet.data() + at);
        at += 4;
        if (length > packet.size() - at) {
            return false;
        }
        at += length;
    }
    return at < packet.size() && (packet[at] & 1) != 0; // the framing bit
}

// Whole Ogg pages of one logical stream from the first byte to the last,
// each with its right checksum, and a comment header that fits.
bool PagesSound(const unsigned char *bytes, size_t size)
{
    std::vector<unsigned char> packets[2];
    size_t packet = 0;
    bool first = true;
    uint32_t serial = 0;
    size_t at = 0;
    while (at < size) {
        const size_t left = size - at;
        const unsigned char *page = bytes + at;
        if (left < 27 || std::memcmp(page, "OggS", 4) != 0 || page[4] != 0) {
            return false;
        }
        const size_t segments = page[26];
        if (left < 27 + segments) {
            return false;
        }
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) {
            body += page[27 + i];
        }
        const size_t pageBytes = 27 + segments + body;
        if (left < pageBytes || PageCrc(page, pageBytes) != Read32(page + 22)) {
            return false;
        }
        if (first) {
            serial = Read32(page + 14);
            first = false;
        } else if (Read32(page + 14) != serial) {
            return false;
        }
        // The first two packets, gathered across pages by their lacing.
        const unsigned char *data = page + 27 + segments;
        for (size_t i = 0; i < segments && packet < 2; ++i) {
            packets[packet].insert(packets[packet].end(), data, data + page[27 + i]);
            data += page[27 + i];
            if (page[27 + i] < 255) {
                ++packet;
            }
        }
        at += pageBytes;
    }
    return packet == 2 && CommentsFit(packets[1]);
}

} // namespace

bool DecodeVorbisToWav(const unsigned char *bytes, size_t size, std::vector<unsigned char> &wav)
{
    wav.clear();
    if (bytes == nullptr || size < 4 || std::memcmp(bytes, "OggS", 4) != 0 || size > static_cast<size_t>(INT_MAX)) {
        return false;
    }
    // stb_vorbis reads the comment header's lengths unchecked (and frees
    // pointers it never set when they do not fit) and does not check the
    // pages' checksums: both are checked first.
    if (!PagesSound(bytes, size)) {
        return false;
    }
    // All of the decoder's memory comes from an arena of ours, so nothing it
    // sets up leaks when a damaged stream makes it give up half-way. Its need
    // is known only by trying: a larger arena is tried while it runs short.
    std::vector<char> arena;
    stb_vorbis *vorbis = nullptr;
    for (size_t arenaBytes : {kArenaBytes, kArenaBytes * 4, kArenaBytes * 16}) {
        arena.assign(arenaBytes, 0);
        stb_vorbis_alloc alloc{arena.data(), static_cast<int>(arena.size())};
        int error = 0;
        vorbis = stb_vorbis_open_memory(bytes, static_cast<int>(size), &error, &alloc);
        if (vorbis != nullptr || error != VORBIS_outofmem) {
            break;
        }
    }
    if (vorbis == nullptr) {
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
    const int channels = info.channels;
    const int frequency = static_cast<int>(info.sample_rate);
    if ((channels != 1 && channels != 2) || frequency < kMinFrequency || frequency > kMaxFrequency) {
        stb_vorbis_close(vorbis);
        return false;
    }
    const size_t maxFrames = static_cast<size_t>(frequency) * kMaxDecodedSoundSeconds;
    const size_t frameBytes = static_cast<size_t>(channels) * 2;

    // Whole frames as they decode, until the stream ends; more than the
    // limit, or a stream that stops on an error before its end, is refused.
    std::vector<short> samples;
    short chunk[kChunkFrames * 2];
    bool ok = true;
    for (;;) {
        const int frames = stb_vorbis_get_samples_short_interleaved(vorbis, channels, chunk, kChunkFrames * channels);
        if (frames <= 0) {
            break;
        }
        if (samples.size() / static_cast<size_t>(channels) + static_cast<size_t>(frames) > maxFrames) {
            ok = false;
            break;
        }
        samples.insert(samples.end(), chunk, chunk + static_cast<size_t>(frames) * static_cast<size_t>(channels));
    }
    const int streamError = stb_vorbis_get_error(vorbis);
    stb_vorbis_close(vorbis);
    if (!ok || samples.empty() || (streamError != VORBIS__no_error && streamError != VORBIS_unexpected_eof)) {
        return false;
    }

    const size_t dataBytes = samples.size() / static_cast<size_t>(channels) * frameBytes;
    wav.resize(kHeaderBytes + dataBytes);
    WriteHeader(wav.data(), channels, frequency, dataBytes);
    for (size_t i = 0; i < samples.size(); ++i) {
        Put16(wav.data() + kHeaderBytes + 2 * i, static_cast<unsigned>(static_cast<uint16_t>(samples[i])));
    }
    return true;
}

} // namespace Tolva
