/*
 * Produces pseudo-random words and floats from a 624-word state. Seed fills the state, Next hands
 * out mixed words and calls Regenerate when m_index reaches zero, and the free functions share one
 * static generator.
 */
#include "engine/core/Random.h"

#include "engine/core/Util.h"

#include <cstring>

namespace Tolva {

namespace {
constexpr unsigned kWords = 624;
constexpr unsigned kMiddle = 397;
constexpr uint32_t kMatrix = 0x9908B0DFu;
constexpr uint32_t kUpper = 0x80000000u;
constexpr uint32_t kLower = 0x7FFFFFFFu;
} // namespace

void Random::Seed(uint32_t seed)
{
    // Forcing the seed odd keeps the words nonzero, as an odd product stays odd; seeds 2 and 3
    // therefore give the same sequence.
    uint32_t x = seed | 1u;
    m_state[kWords - 1] = x;
    for (unsigned i = kWords - 1; i-- > 0;) {
        x *= 69069u;
        m_state[i] = x;
    }
    // Zero makes the next call regenerate the block before using it.
    m_index = 0;
    Next();
}

void Random::Regenerate()
{
    for (unsigned i = 0; i < kWords; ++i) {
        const uint32_t y = (m_state[i] & kUpper) | (m_state[(i + 1) % kWords] & kLower);
        m_state[i] = m_state[(i + kMiddle) % kWords] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
    }
}

uint32_t Random::Next()
{
    if (m_index == 0) {
        Regenerate();
        m_index = kWords;
    }
    uint32_t y = m_state[--m_index];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

float Random::NextFloat()
{
    // These bits form a float in [1, 2): low bits 0x400000 make 1.5, so the answer is 0.5.
    const uint32_t bits = 0x3F800000u | (Next() & 0x007FFFFFu);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value - 1.0f;
}

Random &GlobalRandom()
{
    static Random instance(ClockSeed());
    return instance;
}

void SeedGlobalRandomFromClock()
{
    GlobalRandom().Seed(ClockSeed());
}

uint32_t RandomInt()
{
    return GlobalRandom().Next();
}

float RandomFloat()
{
    return GlobalRandom().NextFloat();
}

} // namespace Tolva
