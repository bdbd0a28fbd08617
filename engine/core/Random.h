// The engine's random-number generator: a Mersenne twister that hands out the
// words of each block from the last to the first.
#pragma once

#include <cstdint>

namespace Tolva {

class Random {
public:
    explicit Random(uint32_t seed = 1) { Seed(seed); }

    // Fills the state from `seed` (made odd) with the multiplier 69069, from the
    // last word down to the first, and discards the first number.
    void Seed(uint32_t seed);
    uint32_t Next();
    // A float in [0, 1) in steps of 2^-23.
    float NextFloat();

private:
    void Regenerate();

    unsigned m_index = 0;
    uint32_t m_state[624] = {};
};

// The one generator of the program, seeded from the clock at start.
Random &GlobalRandom();
// Seeds the global generator from the millisecond tick count.
void SeedGlobalRandomFromClock();
uint32_t RandomInt();
float RandomFloat();

} // namespace Tolva
