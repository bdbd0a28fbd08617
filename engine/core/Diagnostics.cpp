/*
 * Formats problem messages for the virtual Problem and checks text strictly. The checks scan
 * forward and accept only when they stop on the terminating zero, so "12px" fails, as does null.
 * They share no state.
 */
#include "engine/core/Diagnostics.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Tolva {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

void Diagnostics::Problemf(Severity severity, int line, const char *format, ...)
{
    // A longer message is cut to 511 characters and still ends in a zero.
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    Problem(severity, line, message);
}

bool IsNumberText(const char *text, unsigned length)
{
    char buffer[128];
    // At most 127 bytes fit, leaving room for the zero that strtod needs.
    if (text == nullptr || length >= sizeof buffer) {
        return false;
    }
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
    return IsNumberText(buffer);
}

bool IsNumberText(const char *text)
{
    if (text == nullptr) {
        return false;
    }
    while (IsBlank(*text)) {
        ++text;
    }
    // Hexadecimal floats, "inf" and "nan" read as numbers to strtod but are
    // not how anybody writes a number in these files.
    const char *digits = text + ((*text == '-' || *text == '+') ? 1 : 0);
    // Setting bit 0x20 turns 'X' into 'x', so "0X1F" is refused too. digits[1] is read only after
    // a '0', hence never past the end.
    if (!((*digits >= '0' && *digits <= '9') || *digits == '.') || (digits[0] == '0' && (digits[1] | 0x20) == 'x')) {
        return false;
    }
    char *end = nullptr;
    const double value = std::strtod(text, &end);
    // A lone "." gets this far, but strtod consumes nothing; "1e999" overflows to infinity.
    if (end == text || !std::isfinite(value)) {
        return false;
    }
    while (IsBlank(*end)) {
        ++end;
    }
    return *end == 0;
}

bool IsIntegerText(const char *text)
{
    if (text == nullptr) {
        return false;
    }
    while (IsBlank(*text)) {
        ++text;
    }
    if (*text == '-' || *text == '+') {
        ++text;
    }
    if (!(*text >= '0' && *text <= '9')) {
        return false;
    }
    while (*text >= '0' && *text <= '9') {
        ++text;
    }
    while (IsBlank(*text)) {
        ++text;
    }
    return *text == 0;
}

bool IsColourText(const char *text)
{
    if (text == nullptr || text[0] != '#') {
        return false;
    }
    unsigned n = 0;
    while (IsHex(text[1 + n])) {
        ++n;
    }
    // Both lengths count digits after the '#': "#12345" gives 5 and fails.
    return text[1 + n] == 0 && (n == 6 || n == 8);
}

} // namespace Tolva
