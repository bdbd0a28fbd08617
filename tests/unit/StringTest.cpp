/*
 * Pins down the growable string class by what its callers can see: length, capacity, terminating
 * zero and text after each operation. The capacity tests fix when a buffer grows, and later tests
 * rely on that to force a move to a larger one. Editing, replacing and converting are checked in
 * memory, while loading and saving go through real files that a small helper creates and removes.
 */
#include "engine/core/String.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace Tolva;

namespace {

// A file in the test's temporary folder, removed again at the end.
class TempFile {
public:
    // Expectations here are of the non-fatal kind, since the ASSERT macros return from the
    // function and cannot be used in a constructor.
    explicit TempFile(const std::string &bytes)
    {
        // A writable array, because mkstemp puts the real name over the X's in place; the path is
        // therefore copied only afterwards.
        char name[] = "/tmp/snapmaw-string-XXXXXX";
        const int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        if (!bytes.empty()) {
            EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        }
        close(fd);
        m_path = name;
    }
    ~TempFile() { std::remove(m_path.c_str()); }
    const char *Path() const { return m_path.c_str(); }

private:
    std::string m_path;
};

} // namespace

TEST(String, CapacityFollowsTheGrowthTable)
{
    struct Case {
        unsigned length;
        unsigned capacity;
    };
    // The numbers fit ((length + 1) / 32 + 1) * 32 in whole-number division. Length 30 gives 31 /
    // 32 = 0, so 32 bytes; length 31 gives 32 / 32 = 1, so 64, although 31 characters and their
    // zero would just fit in 32.
    const Case cases[] = {{1, 32}, {30, 32}, {31, 64}, {32, 64}, {62, 64}, {63, 96}, {64, 96}, {100, 128}};
    for (const Case &c : cases) {
        StringDyn s;
        s.Assign(std::string(c.length, 'x').c_str());
        EXPECT_EQ(s.Capacity(), c.capacity) << "length " << c.length;
        EXPECT_EQ(s.Length(), c.length);
        EXPECT_EQ(s.CStr()[c.length], 0);
    }

    StringDyn grown(std::string(30, 'a').c_str());
    EXPECT_EQ(grown.Capacity(), 32u);
    // Appending grows only when the text no longer fits: 31 characters and the zero fill the 32
    // bytes exactly, so the buffer stays, where a fresh Assign of 31 would take 64. The next
    // character forces the step.
    grown.Append("b");
    EXPECT_EQ(grown.Capacity(), 32u);
    grown.Append("c");
    EXPECT_EQ(grown.Capacity(), 64u);
    EXPECT_EQ(std::string(grown.CStr()), std::string(30, 'a') + "bc");

    // Clearing keeps the buffer; strings never shrink.
    grown.Clear();
    EXPECT_EQ(grown.Length(), 0u);
    EXPECT_EQ(grown.Capacity(), 64u);
    EXPECT_STREQ(grown.CStr(), "");
}

TEST(String, EmptyStringsShareOneZeroByte)
{
    StringDyn a;
    StringDyn b(nullptr);
    StringDyn c("");
    EXPECT_EQ(a.Capacity(), 0u);
    // These compare pointers, not text: strings without content own no buffer and point at one
    // common byte.
    EXPECT_EQ(a.CStr(), b.CStr());
    EXPECT_EQ(a.CStr(), c.CStr());
    EXPECT_EQ(a.CStr(), EmptyString.CStr());
    EXPECT_EQ(EmptyString.ToInt(), 0);
    EXPECT_FALSE(EmptyString.ToBool());
    // With no buffer of its own, the string must leave the common byte as it is, because other
    // empty strings read it too.
    a.Clear();
    a.Truncate(0);
    EXPECT_STREQ(EmptyString.CStr(), "");
}

TEST(String, FormatGrowsPastTheFirstBuffer)
{
    StringDyn s;
    s.Format("%s-%d", "a text that is longer than thirty-one characters", 12345);
    EXPECT_STREQ(s.CStr(), "a text that is longer than thirty-one characters-12345");
    EXPECT_EQ(s.Length(), std::strlen(s.CStr()));
    EXPECT_GT(s.Capacity(), s.Length());
    // The result has 54 characters. Its exact capacity is left open; it only has to exceed the
    // length, for the zero, and be a multiple of 32.
    EXPECT_EQ(s.Capacity() % 32, 0u);

    s.Format("%d", 7);
    EXPECT_STREQ(s.CStr(), "7");

    s.AppendFormat("/%s", std::string(70, 'z').c_str());
    EXPECT_EQ(std::string(s.CStr()), "7/" + std::string(70, 'z'));

    // A null format empties the string instead of keeping the old text.
    s.Format(nullptr);
    EXPECT_EQ(s.Length(), 0u);
}

TEST(String, EditingOperations)
{
    StringDyn s("hello world");
    s.Insert(5, ",");
    EXPECT_STREQ(s.CStr(), "hello, world");
    // A position past the end counts as the end.
    s.Insert(100, "!");
    EXPECT_STREQ(s.CStr(), "hello, world!");
    s.Insert(0, "");
    EXPECT_STREQ(s.CStr(), "hello, world!");

    // The arguments are two positions, not a start and a count: in "hello, world!" they become 5
    // to 12, the end not included, which takes out the 7 characters ", world". An end past the
    // text, as in the next call, is cut back to its length.
    EXPECT_EQ(s.Erase(12, 5), 7u); // positions are ordered first
    EXPECT_STREQ(s.CStr(), "hello!");
    EXPECT_EQ(s.Erase(3, 100), 3u);
    EXPECT_STREQ(s.CStr(), "hel");
    EXPECT_EQ(s.Erase(3, 5), 0u);

    StringDyn file("model.part.obj");
    // The separator goes too, and a string without one is left untouched.
    EXPECT_TRUE(file.CutAtLast('.'));
    EXPECT_STREQ(file.CStr(), "model.part");
    EXPECT_FALSE(file.CutAtLast('/'));
    EXPECT_STREQ(file.CStr(), "model.part");

    // Appending a string to itself reads from the old buffer before it moves.
    StringDyn twice(std::string(20, 'q').c_str());
    // 20 characters sit in 32 bytes but 40 do not, so this append has to change buffers while its
    // source is the string itself.
    twice.Append(twice);
    EXPECT_EQ(std::string(twice.CStr()), std::string(40, 'q'));
}

TEST(String, ReplaceAllSkipsOneBytePastEachReplacement)
{
    struct Case {
        const char *text;
        const char *find;
        const char *replacement;
        const char *expected;
    };
    // In "$0$0x" the first match becomes "ab" and the search resumes one byte further on, past the
    // second "$", so "0x" no longer matches. In "$0 $0" the skipped byte is the blank and both are
    // replaced. An empty search text changes nothing; strstr would find it at every position.
    const Case cases[] = {
        {"$0$0x", "$0", "ab", "ab$0x"},
        {"$0 $0", "$0", "ab", "ab ab"},
        {"a$1b$1", "$1", "", "ab"},
        {"$0", "$0", "a much longer replacement text than the buffer", "a much longer replacement text than the buffer"},
        {"none here", "$0", "x", "none here"},
        {"abc", "", "x", "abc"},
    };
    for (const Case &c : cases) {
        StringDyn s(c.text);
        s.ReplaceAll(c.find, c.replacement, std::strstr);
        EXPECT_STREQ(s.CStr(), c.expected) << c.text;
    }
    StringDyn s("x$0");
    s.ReplaceAll(nullptr, "y", std::strstr);
    s.ReplaceAll("$0", nullptr, std::strstr);
    EXPECT_STREQ(s.CStr(), "x$0");
}

TEST(String, Conversions)
{
    struct BoolCase {
        const char *text;
        bool expected;
    };
    // The whole word must match, in upper or lower case: "truex" is false, and so is "on", which
    // is not among the accepted words.
    const BoolCase bools[] = {{"yes", true},  {"Ja", true},    {"1", true},  {"TRUE", true},
                              {"true", true}, {"y", true},     {"on", false}, {"0", false},
                              {"truex", false}, {"", false},   {"false", false}};
    for (const BoolCase &c : bools) {
        EXPECT_EQ(StringDyn(c.text).ToBool(), c.expected) << c.text;
    }
    // Numbers are read from the front up to the first character that does not belong; without
    // leading digits the result is 0.
    EXPECT_EQ(StringDyn("42abc").ToInt(), 42);
    EXPECT_EQ(StringDyn("-7").ToInt(), -7);
    EXPECT_EQ(StringDyn("abc").ToInt(), 0);
    EXPECT_DOUBLE_EQ(StringDyn("3.5x").ToFloat(), 3.5);

    EXPECT_TRUE(StringDyn("Main").Equals(StringDyn("Main")));
    EXPECT_FALSE(StringDyn("Main").Equals(StringDyn("main")));
    EXPECT_TRUE(StringDyn("Main").EqualsNoCase("mAIN", 4));
    EXPECT_FALSE(StringDyn("Main").EqualsNoCase("mainx", 5));
    // Any text ranks after a null pointer.
    EXPECT_EQ(StringDyn("abc").CompareNoCase(nullptr), 1);
    EXPECT_EQ(StringDyn("abc").CompareNoCase("ABC"), 0);
    EXPECT_LT(StringDyn("abc").CompareNoCase("abd"), 0);
}

TEST(String, LoadFromFileNarrowsUtf16AndRefusesEmptyFiles)
{
    struct Case {
        std::string bytes;
        bool ok;
        std::string text;
    };
    // Explicit lengths keep the zero bytes that would end a C string. The literals are split after
    // \xFE because a hexadecimal escape would otherwise take the following A as another digit.
    const Case cases[] = {
        {"plain text\n", true, "plain text\n"},
        {std::string("\xFF\xFE" "A\0B\0", 6), true, "AB"},
        {std::string("\xFE\xFF\0A\0B", 6), true, "AB"},
        {std::string("\xFF\xFE" "A\0B", 5), true, "A"}, // an odd trailing byte is dropped
        {"\xFF\xFE", false, ""},                         // the mark alone
        {"", false, ""},
        {"x", true, "x"},
    };
    for (const Case &c : cases) {
        TempFile file(c.bytes);
        // Starting with content shows that loading replaces it, and that a refused file leaves the
        // string empty rather than unchanged.
        StringDyn s("previous content");
        EXPECT_EQ(s.LoadFromFile(file.Path()), c.ok);
        EXPECT_EQ(std::string(s.CStr(), s.Length()), c.text);
        EXPECT_EQ(s.CStr()[s.Length()], 0);
    }

    StringDyn s("previous content");
    EXPECT_FALSE(s.LoadFromFile("/nonexistent/folder/file.txt"));
    EXPECT_EQ(s.Length(), 0u);
    EXPECT_FALSE(s.LoadFromFile(nullptr));
    // On Linux a folder can be opened for reading and fails only at the read, so a successful open
    // alone proves nothing.
    EXPECT_FALSE(s.LoadFromFile("/tmp")); // a folder
    EXPECT_EQ(s.Length(), 0u);
}

TEST(String, SaveToFileRoundTrips)
{
    TempFile file("old");
    StringDyn out("line one\nline two\n");
    EXPECT_TRUE(out.SaveToFile(file.Path()));
    StringDyn in;
    EXPECT_TRUE(in.LoadFromFile(file.Path()));
    EXPECT_TRUE(in.Equals(out));

    EXPECT_FALSE(StringDyn().SaveToFile(file.Path())); // writes an empty file, answers false
    // The file still exists but now has no bytes, so the empty save also wiped the two lines
    // written before.
    EXPECT_FALSE(in.LoadFromFile(file.Path()));
    EXPECT_FALSE(out.SaveToFile("/nonexistent/folder/file.txt"));
}
