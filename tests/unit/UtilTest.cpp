/*
 * Checks the rounding, angle and text helpers of Tolva against fixed tables and strings, mostly at
 * the edges where a rewrite would slip.
 */
#include "engine/core/Util.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Tolva;

TEST(Util, NextPowerOfTwo)
{
    // Zero stays 0 and a power of two comes back unchanged; 0x80000000 is the largest power that
    // fits in 32 bits.
    const unsigned cases[][2] = {{0, 0},     {1, 1},     {2, 2},       {3, 4},
                                 {5, 8},     {64, 64},   {65, 128},    {258, 512},
                                 {1023, 1024}, {0x80000000u, 0x80000000u}};
    for (const auto &c : cases) {
        EXPECT_EQ(NextPowerOfTwo(c[0]), c[1]) << c[0];
    }
}

TEST(Util, LerpAngleTurnsTheShortWay)
{
    struct Case {
        float from, to, t, expected;
    };
    // From 350 to 10 the difference of -340 becomes +20, and half of that gives 360.
    const Case cases[] = {
        {350, 10, 0.5f, 360},  // not wrapped back into 0..360
        {-90, 90, 0.5f, 180},  // -90 becomes 270; a difference of -180 stays
        {10, 350, 0.5f, 0},
        {0, 90, 0.25f, 22.5f},
        {-0.0f, 0, 1, 360},    // -0 counts as negative and becomes 360
        {90, 270, 1, 270},
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(LerpAngle(c.from, c.to, c.t), c.expected, 1e-4f) << c.from << " -> " << c.to;
    }
}

TEST(Util, TextHelpers)
{
    // The result is the character found, not a bool.
    EXPECT_EQ(ContainsChar("a.b", '.'), '.');
    EXPECT_EQ(ContainsChar("ab", '.'), 0);
    EXPECT_TRUE(IsBlank(' '));
    EXPECT_TRUE(IsBlank('\t'));
    EXPECT_FALSE(IsBlank('\n'));
    const char *text = "find the needle";
    EXPECT_EQ(FindText(text, "needle"), text + 9);
    EXPECT_EQ(FindText(text, "pin"), nullptr);
    char mixed[] = "MiXeD 1!";
    ToLowerInPlace(mixed);
    EXPECT_STREQ(mixed, "mixed 1!");
}
