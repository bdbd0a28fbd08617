/*
 * Stateless helpers for rounding, angles, C strings and time, where the millisecond count and the
 * seed both derive from the one monotonic nanosecond clock.
 */
#include "engine/core/Util.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

namespace Tolva {

unsigned NextPowerOfTwo(unsigned n)
{
    // Starting one lower keeps exact powers: 8 becomes 7 and returns to 8, while 5 becomes 4,
    // fills to 7 and gives 8. For 0 the wrap to all ones makes the last addition give 0.
    n -= 1;
    n |= n >> 16;
    n |= n >> 8;
    n |= n >> 4;
    n |= n >> 2;
    n |= n >> 1;
    return n + 1;
}

float LerpAngle(float from, float to, float t)
{
    // One added turn brings angles above -360 to 0 or more. From 350 to 10 the difference -340
    // becomes 20, so t = 0.5 gives 360.
    if (std::signbit(from)) {
        from += 360.0f;
    }
    if (std::signbit(to)) {
        to += 360.0f;
    }
    float difference = to - from;
    if (difference > 180.0f) {
        difference -= 360.0f;
    } else if (difference < -180.0f) {
        difference += 360.0f;
    }
    return from + difference * t;
}

int ContainsChar(const char *text, int ch)
{
    if (text == nullptr) {
        return 0;
    }
    for (; *text != 0; ++text) {
        if (*text == static_cast<char>(ch)) {
            return ch;
        }
    }
    return 0;
}

bool IsBlank(int ch)
{
    return ch == ' ' || ch == '\t';
}

const char *FindText(const char *text, const char *part)
{
    return std::strstr(text, part);
}

void ToLowerInPlace(char *text)
{
    if (text == nullptr) {
        return;
    }
    for (; *text != 0; ++text) {
        if (*text >= 'A' && *text <= 'Z') {
            *text = static_cast<char>(*text - 'A' + 'a');
        }
    }
}

int64_t MonotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

uint64_t TickCountMilliseconds()
{
    return static_cast<uint64_t>(MonotonicNanoseconds() / 1000000LL);
}

uint32_t ClockSeed()
{
    const double seconds = static_cast<double>(TickCountMilliseconds()) * 0.001;
    // The step through 64 bits keeps the low 32 bits of a large count; converting such a double
    // directly would be undefined.
    return static_cast<uint32_t>(static_cast<uint64_t>(seconds * 1000.0));
}

void SleepMilliseconds(unsigned ms)
{
    timespec span;
    span.tv_sec = static_cast<time_t>(ms / 1000);
    span.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    // nanosleep writes the unslept time back into span, so a retry does not start over.
    while (nanosleep(&span, &span) == -1 && errno == EINTR) {
        // interrupted by a signal: sleep the rest
    }
}

} // namespace Tolva
