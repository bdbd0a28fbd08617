// Single notes and hits, each rendered into its own buffer that starts at the
// onset and ends when the sound has died away. Velocity 0..1 scales the level
// (and the brightness, where an instrument has it).
#pragma once

#include "Dsp.h"

namespace AudioGen {

// Tuned bar struck by a soft mallet (marimba: partials at 1, about 4 and 10).
Mono Marimba(double freq, double velocity, int rate, uint64_t seed);
// Bright metal bar (glockenspiel).
Mono Glockenspiel(double freq, double velocity, int rate, uint64_t seed);
// Plucked string with a fast-dying top and a little finger noise.
Mono Pizzicato(double freq, double velocity, int rate, uint64_t seed);
// Round plucked bass held for `seconds`, then released.
Mono PluckBass(double freq, double velocity, double seconds, int rate);
// Breathy flute held for `seconds`.
Mono PanFlute(double freq, double velocity, double seconds, int rate, uint64_t seed);
// Soft reed (clarinet-like, odd harmonics) held for `seconds`.
Mono Reed(double freq, double velocity, double seconds, int rate, uint64_t seed);
// Hollow wooden knock.
Mono WoodBlock(double freq, double velocity, int rate, uint64_t seed);
// One stroke of a shaker.
Mono Shaker(double velocity, int rate, uint64_t seed);
// Skin drum struck by hand (conga, bongo); decay in seconds.
Mono HandDrum(double freq, double velocity, double decay, int rate, uint64_t seed);
// Deep, soft drum.
Mono LogDrum(double freq, double velocity, int rate);

// Multiplies the first `seconds` of a buffer by a rising raised-cosine ramp.
void RampIn(Mono &samples, double seconds, int rate);
// Holds until `hold` seconds, then falls to silence over `release` seconds
// and cuts the buffer there.
void ReleaseAt(Mono &samples, double hold, double release, int rate);

} // namespace AudioGen
