#include "engine/core/NumberText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using Tolva::ReadDouble;
using Tolva::ReadShortDecimal;

// The direct reading (the browser build's way for layout numbers) must give
// strtod's value, to the bit, and stop where strtod stops; what it does not
// take it leaves to strtod.
TEST(ReadShortDecimal, AgreesWithStrtodOrDeclines)
{
    struct Case {
        const char *text;
        bool direct;
    };
    const Case cases[] = {
        {"0.500000", true},          {"-1.250000", true},       {"123.456789", true},
        {"0.1", true},               {"0.3", true},             {"2.675", true},
        {"  \t7.5 rest", true},      {"+4", true},              {"-0", true},
        {"1.", true},                {".5", true},              {"12abc", true},
        {"0.000000000000000000001", true},                      {"999999999999999", true},
        {"0.123456789012345", true}, {"1234567890123456", true}, {"0.1234567890123456", true},
        // The digits as an integer up to 2^53, exact; beyond it, strtod's.
        {"9007199254740992", true},  {"9007199254740993", false}, {"12345678901234567", false},
        {"0.00000000000000000000000000000000000000000000000001", false},
        {"1e5", false},              {"2.5E-3", false},         {"0x10", false},
        {"inf", false},              {"nan", false},            {"", false},
        {"-", false},                {".", false},              {"abc", false},
        {"0.00000000000000000000001", false},
    };
    for (const Case &c : cases) {
        char *strtodEnd = nullptr;
        const double expected = std::strtod(c.text, &strtodEnd);
        double value = 42.0;
        const char *stop = nullptr;
        const bool direct = ReadShortDecimal(c.text, value, stop);
        EXPECT_EQ(direct, c.direct) << c.text;
        if (direct) {
            EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << c.text << ": " << value << " vs " << expected;
            EXPECT_EQ(stop, strtodEnd) << c.text;
        } else {
            EXPECT_EQ(value, 42.0) << c.text;
            EXPECT_EQ(stop, nullptr) << c.text;
        }
        // Whichever way is taken, the answer is strtod's.
        char *end = nullptr;
        const double read = ReadDouble(c.text, &end);
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << c.text;
        EXPECT_EQ(end, strtodEnd) << c.text;
    }
}
