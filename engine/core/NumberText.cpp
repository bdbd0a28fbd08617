#include "engine/core/NumberText.h"

#include <cstdint>
#include <cstdlib>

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

bool ReadShortDecimal(const char *text, double &value, const char *&stop)
{
    const char *p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    uint64_t digits = 0;
    int significant = 0;
    int scale = 0;
    bool any = false;
    // The whole part, then the fraction; leading zeros do not count towards
    // the 15 significant digits a double holds exactly.
    for (int part = 0; part < 2; ++part) {
        for (; IsDigit(*p); ++p) {
            any = true;
            if (digits != 0 || *p != '0') {
                digits = digits * 10 + static_cast<uint64_t>(*p - '0');
                if (++significant > 15) {
                    return false;
                }
            }
            scale -= part;
        }
        if (part == 1 || *p != '.') {
            break;
        }
        ++p;
    }
    if (!any) {
        return false;
    }
    if (*p == 'e' || *p == 'E' || *p == 'x' || *p == 'X' || *p == 'p' || *p == 'P') {
        return false; // exponents and hexadecimal: strtod's own way
    }
    if (scale < -22) {
        return false;
    }
    double magnitude = static_cast<double>(digits);
    if (scale < 0) {
        magnitude /= kPowers[-scale];
    }
    value = negative ? -magnitude : magnitude;
    stop = p;
    return true;
}

double ReadDouble(const char *text, char **end)
{
#if defined(TOLVA_WEB)
    double value = 0.0;
    const char *stop = nullptr;
    if (text != nullptr && ReadShortDecimal(text, value, stop)) {
        if (end != nullptr) {
            *end = const_cast<char *>(stop);
        }
        return value;
    }
#endif
    return std::strtod(text, end);
}

} // namespace Tolva
