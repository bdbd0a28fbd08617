#include "engine/core/Hash.h"

#include <gtest/gtest.h>

using namespace Tolva;

TEST(Hash, KnownValues)
{
    EXPECT_EQ(HashName(""), 0xDEADC0DEu);
    EXPECT_EQ(HashName(nullptr), 0xDEADC0DEu);
    EXPECT_EQ(HashName("main"), 0x0310CC09u);
    EXPECT_EQ(HashName("music"), 0x815B114Fu);
    EXPECT_EQ(HashName("finished"), 0x86073000u);
    EXPECT_EQ(HashName("PNG"), 0xD95E0DF1u);
    EXPECT_EQ(HashNameNoCase("png"), 0xD95E0DF1u);
    EXPECT_EQ(HashNameNoCase("pNg"), 0xD95E0DF1u);
    EXPECT_NE(HashName("png"), HashName("PNG"));
}

TEST(Hash, VariantsStopWhereTheyShould)
{
    const NameHash main = HashName("main");
    // The maximum count cuts the text.
    EXPECT_EQ(HashName("mainmenu", 4), main);
    EXPECT_EQ(HashName("main", 100), main);
    // A token ends at a space, a control character or any byte of 128 and above.
    EXPECT_EQ(HashToken("main texture"), main);
    EXPECT_EQ(HashToken("main\ttexture"), main);
    EXPECT_EQ(HashToken("main\r\n"), main);
    EXPECT_EQ(HashToken("main\xC3\xA4"), main);
    EXPECT_EQ(HashToken("mainmenu", 4), main);
    // HashUntil stops at its stop byte or a control byte, not at a space.
    EXPECT_EQ(HashUntil("smoke.pfx", 0, '.'), HashName("smoke"));
    EXPECT_EQ(HashUntil("big smoke.pfx", 0, '.'), HashName("big smoke"));
    EXPECT_EQ(HashUntil("smoke\n.pfx", 0, '.'), HashName("smoke"));
    EXPECT_EQ(HashUntil("smoke\xE9x", 0, '.'), HashName("smoke"));
    EXPECT_EQ(HashUntil("smokestack", 5, '.'), HashName("smoke"));
}

TEST(Hash, NoCaseClearsBitFiveOfEveryByte)
{
    // Not only letters fold: the digit 1 (0x31) hashes like the byte 0x11.
    EXPECT_EQ(HashNameNoCase("1"), HashName("\x11"));
    EXPECT_EQ(HashNameNoCase("a1"), HashName("A\x11"));
    // A space folds to the byte 0, which is hashed, not taken as the end.
    EXPECT_NE(HashNameNoCase("a b"), HashNameNoCase("a"));
}

// Code names its hash constants by their text; they are computed while compiling.
static_assert(HashName("finished") == 0x86073000u, "compile-time hash");
