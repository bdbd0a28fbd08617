// Every file the generator writes: its name in res/, how it is made and how it
// is finished.
#pragma once

#include "Dsp.h"
#include "WavFile.h"

#include <vector>

namespace AudioGen {

struct Asset {
    const char *file;
    Clip (*make)();
    Mastering mastering;
};

// The game's sound effects (44100 Hz).
std::vector<Asset> SoundEffects();
// The two songs (22050 Hz stereo loops).
std::vector<Asset> Songs();

} // namespace AudioGen
