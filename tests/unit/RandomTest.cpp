#include "engine/core/Random.h"

#include <gtest/gtest.h>

using namespace Tolva;

// The expected words come from an independent run of the standard Mersenne
// twister (CPython's) loaded with the state this seeding makes: our generator
// hands each block out from its last word to its first and discards the first.
TEST(Random, FirstOutputsForFixedSeeds)
{
    Random r(12345);
    const uint32_t expected[] = {0xBA3FA21Bu, 0xEA4E1244u, 0x71137AA7u, 0xAFE2BCE5u, 0x1F197954u};
    for (uint32_t value : expected) {
        EXPECT_EQ(r.Next(), value);
    }

    // Seed 0 is made odd, so it equals seed 1.
    Random zero(0);
    Random one(1);
    EXPECT_EQ(zero.Next(), 0xA4862B01u);
    EXPECT_EQ(one.Next(), 0xA4862B01u);
    EXPECT_EQ(zero.Next(), 0xD6F07E9Cu);
}

TEST(Random, RegeneratesAfterEachBlock)
{
    Random r(12345);
    // After the discarded first number, 623 more words finish the first block.
    for (int i = 0; i < 622; ++i) {
        r.Next();
    }
    EXPECT_EQ(r.Next(), 0x095DBD8Cu); // the block's first word
    EXPECT_EQ(r.Next(), 0xFC8455EAu); // the next block's last word
}

TEST(Random, ReseedingRestartsTheSequence)
{
    Random r(777);
    const uint32_t first = r.Next();
    r.Next();
    r.Seed(777);
    EXPECT_EQ(r.Next(), first);
}

TEST(Random, FloatsStayInTheHalfOpenUnitRange)
{
    Random r(99);
    for (int i = 0; i < 20000; ++i) {
        const float f = r.NextFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
    // The low 23 bits become the fraction: compare with the integer stream.
    Random a(5);
    Random b(5);
    const uint32_t bits = a.Next() & 0x7FFFFFu;
    EXPECT_FLOAT_EQ(b.NextFloat(), static_cast<float>(bits) / 8388608.0f);
}
