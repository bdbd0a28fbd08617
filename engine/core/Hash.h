// Name hashes: every identifier in data files and code is compared as one of
// these 32-bit values. The function and its table are part of the data contract:
// hash constants written into code must equal what loaders compute from files.
// The functions are constexpr, so code can name its constants by their text.
#pragma once

#include <cstdint>

namespace Tolva {

using NameHash = uint32_t;

namespace HashDetail {

// One word per byte value, row by row: bytes 0..7, 8..15, and so on.
inline constexpr uint32_t kHashTable[256] = {
    432037, 394332, 701666, 264676, 463369, 205714, 684690, 723452,
    308824, 699093, 637391, 668266, 580882, 229712, 581965, 191359,
    920150, 517882, 916519, 725761, 570615, 687984, 698131, 445455,
    458463, 191623, 790300, 285860, 200184, 396953, 770366, 319669,
    405899, 534137, 159474, 498837, 552412, 629696, 749927, 468274,
    427877, 816198, 894733, 643378, 938040, 194389, 595743, 832670,
    456997, 393683, 376202, 173300, 634914, 460483, 166928, 176715,
    511317, 828245, 890356, 468924, 725304, 634145, 789194, 842024,
    611301, 621088, 214515, 777219, 516439, 617625, 616687, 600745,
    795254, 682333, 422971, 160315, 362880, 421384, 335131, 759762,
    445166, 837647, 244332, 723957, 647803, 856620, 296465, 574246,
    862968, 766903, 912767, 307766, 862607, 780562, 903462, 821055,
    853782, 647635, 298388, 638353, 361053, 349751, 729175, 773228,
    286942, 714747, 531203, 216463, 787752, 826201, 250464, 394525,
    603991, 524927, 752692, 303438, 725688, 936261, 164355, 662543,
    697218, 289467, 209081, 368916, 685387, 813264, 590862, 444757,
    766447, 335467, 655137, 334794, 313465, 917360, 374254, 170294,
    758343, 271889, 189267, 159546, 426915, 659586, 422707, 478903,
    480442, 223701, 581820, 703229, 418571, 670334, 842673, 574174,
    601394, 194797, 519252, 357109, 488545, 832501, 535652, 221152,
    598075, 711213, 765629, 833199, 822426, 383127, 833319, 660403,
    740717, 805161, 755506, 839258, 867945, 871264, 563521, 499077,
    237071, 431195, 800760, 489267, 286077, 152933, 670286, 761758,
    202468, 223028, 456131, 691110, 788593, 273669, 264820, 190445,
    424991, 166880, 923179, 662543, 194533, 872538, 654536, 492417,
    168852, 343403, 461085, 667569, 768322, 170246, 803117, 261333,
    652011, 585932, 927171, 517401, 321497, 389187, 768539, 422154,
    530939, 631331, 233031, 927917, 747787, 271144, 511870, 712968,
    939194, 763297, 657830, 641719, 897715, 694476, 380602, 599133,
    381059, 584225, 713545, 346432, 582999, 540413, 902404, 680025,
    755145, 643426, 503478, 781620, 739683, 931451, 313489, 648236,
    869124, 618154, 875881, 550584, 537864, 506604, 852989, 893218
};

enum class Stop { Zero, Token, Until };

// The core shared by every variant. Returns -1 for a byte that ends the text.
constexpr int Take(char ch, Stop stop, bool noCase, char until)
{
    const unsigned char byte = static_cast<unsigned char>(ch);
    const signed char value = static_cast<signed char>(ch);
    switch (stop) {
    case Stop::Zero:
        if (byte == 0) {
            return -1;
        }
        break;
    case Stop::Token:
        if (value <= 32) {
            return -1;
        }
        break;
    case Stop::Until:
        if (ch == until || value < 32) {
            return -1;
        }
        break;
    }
    return noCase ? (byte & 0xDF) : byte;
}

constexpr NameHash Core(const char *text, unsigned maxBytes, Stop stop, bool noCase, char until)
{
    uint32_t s1 = 0xDEADC0DEu;
    uint32_t s2 = 0x7FED7FEDu;
    if (text == nullptr) {
        return s1;
    }
    for (unsigned i = 0; maxBytes == 0 || i < maxBytes; ++i) {
        const int taken = Take(text[i], stop, noCase, until);
        if (taken < 0) {
            break;
        }
        const uint32_t c = static_cast<uint32_t>(taken);
        s1 = kHashTable[c] ^ (s1 + s2);
        s2 = c + s1 + s2 + (s2 << 5) + 3;
    }
    return s1;
}

} // namespace HashDetail

// Every byte up to the terminating zero, or `maxBytes` bytes (0: no limit).
constexpr NameHash HashName(const char *text, unsigned maxBytes = 0)
{
    return HashDetail::Core(text, maxBytes, HashDetail::Stop::Zero, false, 0);
}

// Like HashName with bit 5 of every byte cleared (a..z fold onto A..Z, and more).
constexpr NameHash HashNameNoCase(const char *text, unsigned maxBytes = 0)
{
    return HashDetail::Core(text, maxBytes, HashDetail::Stop::Zero, true, 0);
}

// Stops at the first byte whose signed value is 32 or less: the word after a keyword.
constexpr NameHash HashToken(const char *text, unsigned maxBytes = 0)
{
    return HashDetail::Core(text, maxBytes, HashDetail::Stop::Token, false, 0);
}

// Stops at `stop` or at a byte whose signed value is below 32 (a space does not stop it).
constexpr NameHash HashUntil(const char *text, unsigned maxBytes, char stop)
{
    return HashDetail::Core(text, maxBytes, HashDetail::Stop::Until, false, stop);
}

} // namespace Tolva
