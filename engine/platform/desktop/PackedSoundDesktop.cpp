// The desktop's content holds its effects as WAV files: read as they are.
#include "engine/audio/PackedSound.h"

namespace Tolva {

bool UnpackSound(const unsigned char *, size_t, std::vector<unsigned char> &wav)
{
    wav.clear();
    return false;
}

} // namespace Tolva
