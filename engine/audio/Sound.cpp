#include "engine/audio/Sound.h"
#include "engine/audio/AudioLibraries.h"
#include "engine/audio/PackedSound.h"

#include <climits>
#include <vector>

namespace Tolva {

namespace {

// Counts closed devices; a buffer belongs to the generation it was made in.
unsigned g_generation = 1;

constexpr size_t kHeaderBytes = 44;
constexpr uint32_t kMinFrequency = 1000;
constexpr uint32_t kMaxFrequency = 384000;

uint32_t Read32(const unsigned char *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

unsigned Read16(const unsigned char *p)
{
    return static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
}

bool IsTag(const unsigned char *p, const char *tag)
{
    return p[0] == static_cast<unsigned char>(tag[0]) && p[1] == static_cast<unsigned char>(tag[1]) &&
           p[2] == static_cast<unsigned char>(tag[2]) && p[3] == static_cast<unsigned char>(tag[3]);
}

} // namespace

bool ReadWavLayout(const unsigned char *bytes, size_t size, WavLayout &layout)
{
    // The fixed header up to the end of the format fields lies within the
    // first 44 bytes, which this check guarantees.
    if (bytes == nullptr || size <= kHeaderBytes) {
        return false;
    }
    if (!IsTag(bytes, "RIFF") || static_cast<uint64_t>(Read32(bytes + 4)) + 8 != size ||
        !IsTag(bytes + 8, "WAVE") || !IsTag(bytes + 12, "fmt ")) {
        return false;
    }
    // An odd chunk size would need a pad byte before the next chunk, which
    // then could not follow directly: such a file is malformed.
    const uint64_t formatSize = Read32(bytes + 16);
    if (formatSize < 16 || formatSize % 2 != 0 || Read16(bytes + 20) != 1) {
        return false;
    }
    const unsigned channels = Read16(bytes + 22);
    if (channels != 1 && channels != 2) {
        return false;
    }
    const uint32_t frequency = Read32(bytes + 24);
    if (frequency < kMinFrequency || frequency > kMaxFrequency) {
        return false;
    }
    const bool sixteenBits = Read16(bytes + 34) != 8;

    // The data chunk's id and size must lie inside the file (64-bit sums: a
    // format size near 4 GB cannot wrap around).
    const uint64_t dataHeader = 20 + formatSize;
    if (dataHeader + 8 > size || !IsTag(bytes + dataHeader, "data")) {
        return false;
    }
    const uint64_t first = dataHeader + 8;
    // A data chunk that claims more bytes than the file holds is damaged:
    // refused, like every other header that overstates the file.
    uint64_t count = Read32(bytes + dataHeader + 4);
    if (count > size - first) {
        return false;
    }
    const unsigned frameBytes = channels * (sixteenBits ? 2u : 1u);
    count -= count % frameBytes;
    if (count > static_cast<uint64_t>(INT_MAX)) {
        return false;
    }

    layout.format = AL_FORMAT_MONO8 + (channels == 2 ? 2 : 0) + (sixteenBits ? 1 : 0);
    layout.frequency = frequency;
    layout.offset = static_cast<size_t>(first);
    layout.size = static_cast<size_t>(count);
    return true;
}

bool Sound::Load(const unsigned char *bytes, size_t size)
{
    // Content that holds the effects compressed gives the WAV file they came
    // from.
    std::vector<unsigned char> unpacked;
    if (UnpackSound(bytes, size, unpacked)) {
        bytes = unpacked.data();
        size = unpacked.size();
    }
    WavLayout wav;
    if (!ReadWavLayout(bytes, size, wav) || CurrentAlContext() == nullptr) {
        return false;
    }
    const OpenAlFunctions &al = Al();
    al.alGetError(); // start from a clean error state
    ALuint buffer = 0;
    al.alGenBuffers(1, &buffer);
    if (al.alGetError() != AL_NO_ERROR || buffer == 0) {
        return false;
    }
    al.alBufferData(buffer, wav.format, bytes + wav.offset, static_cast<ALsizei>(wav.size),
                    static_cast<ALsizei>(wav.frequency));
    if (al.alGetError() != AL_NO_ERROR) {
        al.alDeleteBuffers(1, &buffer);
        return false;
    }
    FreeBuffer();
    m_buffer = buffer;
    m_generation = g_generation;
    return true;
}

void Sound::FreeBuffer()
{
    if (m_buffer != 0 && m_generation == g_generation && CurrentAlContext() != nullptr) {
        const ALuint buffer = m_buffer;
        Al().alDeleteBuffers(1, &buffer);
    }
    m_buffer = 0;
}

void Sound::ForgetAllBuffers()
{
    ++g_generation;
}

} // namespace Tolva
