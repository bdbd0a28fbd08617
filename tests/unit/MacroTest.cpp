#include "engine/layout/Macros.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tolva;

namespace {

std::string Expand(const std::string &text)
{
    StringDyn s(text.c_str());
    ExpandDefines(s);
    return std::string(s.CStr(), s.Length());
}

} // namespace

TEST(Macros, ExpansionCases)
{
    struct Case {
        const char *what;
        const char *text;
        const char *expected;
    };
    // The line break after "#enddef" stays in the text.
    const Case cases[] = {
        {"the definition goes; every use, also inside a longer word, is replaced",
         "#define BTN\n<b/>\n#enddef\nX BTN BTN2", "\nX <b/> <b/>2"},
        {"arguments", "#define M\nx=$0 y=$1\n#enddef\nM(1,2)", "\nx=1 y=2"},
        {"a missing argument leaves its marker", "#define M\nx=$0 y=$1\n#enddef\nM(a)", "\nx=a y=$1"},
        {"no replacement right after a replacement", "#define M\n$0$0\n#enddef\nM(ab)", "\nab$0"},
        {"an earlier macro inside a later body", "#define A\na\n#enddef\n#define B\n[A]\n#enddef\nB", "\n\n[a]"},
        {"a later macro inside an earlier body still reaches the text",
         "#define A\n[B]\n#enddef\n#define B\nb\n#enddef\nA", "\n\n[b]"},
        {"without ')' the use takes the rest; only pieces before a ',' count",
         "#define M\n<$0|$1>\n#enddef\nstart M(x,y and more", "\nstart <x|$1>"},
        {"CR LF before #enddef is dropped", "#define M\r\nab\r\n#enddef M", " ab"},
        {"a body without a final line break keeps its last character", "#define M\nab#enddef M", " ab"},
        {"without #enddef the macro is empty and the text stays", "#define e\nthe end", "th nd"},
        {"more than ten arguments: the rest are ignored", "#define M\n$9\n#enddef\nM(0,1,2,3,4,5,6,7,8,9,10,11)", "\n9"},
        {"no macros: unchanged", "<layout>\n</layout>", "<layout>\n</layout>"},
        {"#define at the very end", "text#define", "text"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Expand(c.text), c.expected) << c.what;
    }
}

TEST(Macros, SubstituteCountsAndDoesNotSearchInsertedText)
{
    define macro;
    macro.name = "a";
    macro.body = "aa";
    StringDyn target("a-a");
    EXPECT_EQ(SubstituteDefine(target, macro), 2u);
    EXPECT_STREQ(target.CStr(), "aa-aa");
    StringDyn none("xyz");
    EXPECT_EQ(SubstituteDefine(none, macro), 0u);
    EXPECT_STREQ(none.CStr(), "xyz");
    define unnamed;
    unnamed.body = "boom";
    EXPECT_EQ(SubstituteDefine(target, unnamed), 0u);
}

namespace {

// Macros M0 ... M<levels>: M0 is 16 characters, every later one is ten uses of
// the one before, each followed by a space.
std::string Chain(int levels)
{
    std::string chain = "#define M0\nxxxxxxxxxxxxxxxx\n#enddef\n";
    for (int i = 1; i <= levels; ++i) {
        chain += "#define M" + std::to_string(i) + "\n";
        for (int k = 0; k < 10; ++k) {
            chain += "M" + std::to_string(i - 1) + " ";
        }
        chain += "\n#enddef\n";
    }
    return chain + "M" + std::to_string(levels);
}

} // namespace

TEST(Macros, NestedMacrosExpandFullyUntilTheyGrowTooLarge)
{
    // 16 -> 170 -> 1710 -> 17110 characters, after one line break per definition.
    EXPECT_EQ(Expand(Chain(3)).size(), 4u + 17110u);

    // A body that keeps bringing its own name back, and a chain that would
    // grow to terabytes: both end, within the size bound.
    EXPECT_NO_FATAL_FAILURE(Expand("#define A\nA\n#enddef\n#define B\nA\n#enddef\nB"));
    EXPECT_LE(Expand(Chain(12)).size(), 1024u * 1024u);

    // A long argument used many times: the result would be 100 MB.
    std::string many = "#define M\n";
    for (int i = 0; i < 10000; ++i) {
        many += "$0 ";
    }
    many += "\n#enddef\n<r>M(" + std::string(10000, 'x') + ")</r>";
    EXPECT_LE(Expand(many).size(), 1024u * 1024u);
}
