// The music volume's scale, shared by every platform's song player.
#include "engine/audio/Song.h"

#include <cmath>

namespace Tolva {

float VolumeToMillibel(float v)
{
    if (!(v > 0.0f)) {
        return -10000.0f;
    }
    if (v >= 1.0f) {
        return 0.0f;
    }
    const float millibel = std::ceil(std::log10(v * 100.0f) * 10000.0f * 0.5f) - 10000.0f;
    // Below 1/100 the formula goes on past silence.
    return millibel < -10000.0f ? -10000.0f : millibel;
}

double MillibelToGain(long millibel)
{
    if (millibel <= -10000) {
        return 0.0;
    }
    return std::pow(10.0, static_cast<double>(millibel) / 2000.0);
}

} // namespace Tolva
