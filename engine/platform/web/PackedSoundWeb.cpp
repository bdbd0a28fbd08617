// The browser's content holds its effects as Ogg Vorbis: decoded by
// stb_vorbis into the WAV file they came from.
#include "engine/audio/PackedSound.h"
#include "engine/platform/stb/StbDecoders.h"

namespace Tolva {

bool UnpackSound(const unsigned char *bytes, size_t size, std::vector<unsigned char> &wav)
{
    return DecodeVorbisToWav(bytes, size, wav);
}

} // namespace Tolva
