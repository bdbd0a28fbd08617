/*
 * Reads decimal numbers and colours from text. ReadDouble tries ReadShortDecimal first, which
 * skips white space, bounds the length and lets ReadPlainDecimal do the arithmetic; when either
 * declines, strtod reads the text from its start.
 */
#include "engine/core/NumberText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Tolva {

namespace {

// Exactly representable powers of ten.
constexpr double kPowers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

const char *ReadPlainDecimal(const char *p, const char *end, double &value)
{
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) {
        ++p;
    }
    uint64_t digits = 0;
    int significant = 0;
    int fraction = 0;
    bool any = false;
    // The whole part, then the fraction; leading zeros do not count.
    for (int part = 0; part < 2; ++part) {
        for (; p < end && IsDigit(*p); ++p) {
            any = true;
            // For "-0.50" the leading zero is skipped, 5 and 0 make 50 with a fraction count of 2,
            // and 50 / 100 gives -0.5 once the sign is applied.
            if (digits != 0 || *p != '0') {
                // Nineteen digits fit in 64 bits whatever they are; a twentieth could overflow.
                if (++significant > 19) {
                    return nullptr;
                }
                digits = digits * 10 + static_cast<uint64_t>(*p - '0');
            }
            fraction += part;
        }
        if (part == 1 || p >= end || *p != '.') {
            break;
        }
        ++p;
    }
    if (!any || digits > (uint64_t(1) << 53) || fraction > 22) {
        return nullptr;
    }
    if (p < end && (*p == 'e' || *p == 'E' || *p == 'x' || *p == 'X' || *p == 'p' || *p == 'P')) {
        return nullptr; // exponents and hexadecimal: the library's own way
    }
    const double magnitude = static_cast<double>(digits) / kPowers[fraction];
    // Negating the double rather than the integer keeps the sign of "-0", as strtod does.
    value = negative ? -magnitude : magnitude;
    return p;
}

bool ReadShortDecimal(const char *text, double &value, const char *&stop)
{
    const char *p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) {
        ++p;
    }
    // A number longer than this is no short decimal; one that reaches the
    // bound is left to strtod.
    constexpr size_t kLongest = 48;
    const char *bound = p + strnlen(p, kLongest);
    double read = 0.0;
    const char *end = ReadPlainDecimal(p, bound, read);
    // Stopping at the bound without a terminator there means the number may go on, so its value
    // cannot be trusted yet.
    if (end == nullptr || (end == bound && *bound != '\0')) {
        return false;
    }
    value = read;
    stop = end;
    return true;
}

double ReadDouble(const char *text, char **end)
{
    double value = 0.0;
    const char *stop = nullptr;
    if (text != nullptr && ReadShortDecimal(text, value, stop)) {
        if (end != nullptr) {
            *end = const_cast<char *>(stop);
        }
        return value;
    }
    return std::strtod(text, end);
}

void ReadColour(const char *text, unsigned (&channels)[4])
{
    // The scan stops at the first channel it cannot read: "#ff8000" stores 255, 128 and 0 and
    // leaves the fourth alone.
    std::sscanf(text, "#%02x%02x%02x%02x", &channels[0], &channels[1], &channels[2], &channels[3]);
}

} // namespace Tolva
