// Small numeric, text and clock helpers shared across the engine.
#pragma once

#include <cstdint>

namespace Tolva {

// The smallest power of two not below n; 0 gives 0.
unsigned NextPowerOfTwo(unsigned n);
// Turns from `from` towards `to` (degrees) the short way round; not wrapped to 0..360.
float LerpAngle(float from, float to, float t);

// `ch` when the zero-terminated text contains it, else 0.
int ContainsChar(const char *text, int ch);
// True for a space or a tab.
bool IsBlank(int ch);
// Substring search with the contract of strstr.
const char *FindText(const char *text, const char *part);
// ASCII lower-casing in place.
void ToLowerInPlace(char *text);

// Monotonic clock readings.
int64_t MonotonicNanoseconds();
uint64_t TickCountMilliseconds();
// The seed the program uses for its random generator: the millisecond tick count
// taken to seconds and back, truncated.
uint32_t ClockSeed();
// Sleeps the calling thread.
void SleepMilliseconds(unsigned ms);

} // namespace Tolva
