/*
 * Drives the event-style XML reader by deriving from it: the overrides turn callbacks into text,
 * and the tests compare that text with what a document should give. Parse calls the overrides in
 * document order before it returns, so a log can be read straight afterwards. The recorder keeps
 * events for later checks, while two smaller readers ask for things inside a callback: attribute
 * values as views, and the current line. Table tests make a fresh reader for each case, so one
 * case cannot colour the next.
 */
#include "engine/data/SimpleXML.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tolva;

namespace {

// Copies by length rather than up to a zero byte, so a view into the middle of a longer text gives
// just its own bytes.
std::string Str(StringView text)
{
    return std::string(text.Data(), text.Length());
}

// Writes every callback as one line: "<name a=v ...", ">name", "text:...", "end".
class Recorder : public SimpleXML {
public:
    bool OnElementStart(StringView name, const StringPairs &attributes) override
    {
        std::string line = "<" + Str(name);
        for (unsigned i = 0; i < attributes.Count(); ++i) {
            line += " " + Str(attributes[i]->name) + "=" + Str(attributes[i]->value);
        }
        log.push_back(line);
        // Refilled from nothing at each start tag, so after Parse it holds the attributes of the
        // last element started, not a pile from all of them.
        lastAttributes.Clear();
        for (unsigned i = 0; i < attributes.Count(); ++i) {
            lastAttributes.Add(attributes[i]->name, attributes[i]->value);
        }
        return true;
    }
    bool OnElementEnd(StringView name) override
    {
        log.push_back(">" + Str(name));
        return true;
    }
    bool OnText(StringView text) override
    {
        log.push_back("text:" + Str(text));
        return true;
    }
    bool OnDocumentEnd() override
    {
        log.push_back("end");
        return true;
    }

    // Clears the log first, so one recorder can run several documents in a row. Parse's own answer
    // is dropped here; tests that need it call Parse directly, and then the log is not cleared.
    std::vector<std::string> Run(const char *text)
    {
        log.clear();
        Parse(text);
        return log;
    }

    std::vector<std::string> log;
    StringPairs lastAttributes;
};

using Lines = std::vector<std::string>;

} // namespace

TEST(SimpleXML, NullAndEmptyTexts)
{
    Recorder r;
    EXPECT_FALSE(r.Parse(nullptr));
    EXPECT_TRUE(r.log.empty());
    EXPECT_FALSE(r.Parse("")); // no root element
    EXPECT_TRUE(r.log.empty());
}

TEST(SimpleXML, DocumentsAndTheirCallbacks)
{
    struct Case {
        const char *name;
        const char *text;
        Lines expected;
    };
    // An element closed by "/>" gives both a start and an end. An end tag's name is reported up to
    // the bracket, blank included: "</b >" closes <b> and gives ">b ". For line ends, CR LF and a
    // lone CR each become one LF, but two LFs stay two.
    const Case cases[] = {
        {"empty-element root stops the parse", "<root a='1'/><more/>",
         {"<root a=1", ">root", "end"}},
        {"declarations before the root give nothing",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE root>\n<root><b/></root>",
         {"<root", "<b", ">b", ">root", "end"}},
        {"text is delivered undecoded, before the next tag", "<r>a &amp; b<x/>tail</r>",
         {"<r", "text:a &amp; b", "<x", ">x", "text:tail", ">r", "end"}},
        {"CDATA keeps angle brackets", "<r><![CDATA[<a>b</a>]]></r>",
         {"<r", "text:<a>b</a>", ">r", "end"}},
        {"a comment hides an element", "<r><!-- <x/> --><y/></r>",
         {"<r", "<y", ">y", ">r", "end"}},
        {"an end tag with another name stops the reading", "<a><b></c></a>", {"<a", "<b"}},
        {"a second root is never read", "<a><b></b ></a><second/>", {"<a", "<b", ">b ", ">a", "end"}},
        {"a tag over several lines", "<r\r\n  a=\"1\"\r\n\tb='2'\r\n/>", {"<r a=1 b=2", ">r", "end"}},
        {"line ends fold to one LF", "<r>x\r\ny\rz\n\nw</r>", {"<r", "text:x\ny\nz\n\nw", ">r", "end"}},
        {"text before the root is dropped", "junk<r>t</r>", {"<r", "text:t", ">r", "end"}},
        {"truncated document: no end", "<r><b x=\"1", {"<r"}},
        {"a DOCTYPE's internal subset is skipped to its closing ]>",
         "<!DOCTYPE r [ <!ELEMENT r (e+)> <!ATTLIST e id CDATA #REQUIRED> ]> <r><e id=\"1\"/><e id=\"2\"/></r>",
         {"<r", "<e id=1", ">e", "<e id=2", ">e", ">r", "end"}},
        {"a subset's ] without > does not end it", "<!DOCTYPE r [ <!ENTITY x 'a]b'> ] > <r/>", {"<r", ">r", "end"}},
        {"reading goes on in the element after a processing instruction", "<r>a<?pi x?>b<c/>d</r>",
         {"<r", "text:a", "text:b", "<c", ">c", "text:d", ">r", "end"}},
    };
    for (const Case &c : cases) {
        Recorder r;
        EXPECT_EQ(r.Run(c.text), c.expected) << c.name;
    }
}

// A broken document answers false and names its first fault at its line; the
// callbacks made before it stand.
TEST(SimpleXML, BrokenDocumentsAreToldWithTheirLine)
{
    struct Case {
        std::string text;
        const char *error; // empty for a whole document
        // Counted from 1; a whole document leaves it at 0.
        int line;
        Lines callbacks;
    };
    const std::string deep = std::string("<r>\n") + [] {
        std::string s;
        for (int i = 0; i < SimpleXML::kMaxDepth; ++i) {
            s += "<a>";
        }
        return s;
    }();
    const Case cases[] = {
        {"", "no root element: this is not an XML document", 1, {}},
        {"<?xml version='1.0'?>\n<!-- nothing -->\n", "no root element: this is not an XML document", 3, {}},
        {"<r>\n<a>\n</r>", "end tag </r> does not match <a> of line 2", 3, {"<r", "<a"}},
        {"<r>\n  <a x='1'>\n  <b/>\n", "element <a> is not closed", 2, {"<r", "<a x=1", "<b", ">b"}},
        {"<r>\n<b x=\"1", "the text ends inside a tag", 2, {"<r"}},
        {"<r>\n<!-- never closed", "the text ends inside a tag", 2, {"<r"}},
        {"\n</r>", "end tag </r> without an open element", 2, {}},
        {"<r>\n<a/>\n<b v='\xC3\x28'/><c/></r>", "bytes that are not UTF-8 text", 3,
         {"<r", "<a", ">a", "<b v=\xC3(", ">b"}},
        {"<r>\xED\xA0\x80</r>", "bytes that are not UTF-8 text", 1, {"<r", "text:\xED\xA0\x80"}}, // a surrogate
        {std::string("<r>\n<a/>\0</r>", 13), "a zero byte: this is not a text file", 2,
         {"<r", "<a", ">a"}},
        {deep, "elements nested deeper than 1000", 2, {}},
        {"<r>\xC3\xA9t\xC3\xA9 \xF0\x9F\x90\x8A<a ></a\n></r>", "", 0,
         {"<r", "text:\xC3\xA9t\xC3\xA9 \xF0\x9F\x90\x8A", "<a", ">a\n", ">r", "end"}},
    };
    // Many of these documents break lines between tags only to move the fault to a known line;
    // without the skipping, each such break would add a "text:" entry to the log.
    class BlankSkipper : public Recorder {
    public:
        BlankSkipper() { SkipBlankText(true); }
    };
    for (const Case &c : cases) {
        // The deep document is over 3000 characters long, so a failure message shows only the
        // start of a text.
        SCOPED_TRACE(c.text.substr(0, 60));
        BlankSkipper r;
        // The size is passed along because one case holds a zero byte, where a plain C string
        // would end early and hide the very fault being tested.
        EXPECT_EQ(r.Parse(c.text.data(), c.text.size()), c.error[0] == 0);
        EXPECT_STREQ(r.Error(), c.error);
        EXPECT_EQ(r.ErrorLine(), c.line);
        // The deep case logs a start for each level within the limit, so its empty list in the
        // table is not meant for comparison.
        if (c.text != deep) {
            EXPECT_EQ(r.log, c.callbacks);
        }
    }
}

TEST(SimpleXML, BlankTextCanBeLeftOut)
{
    // Only text of blanks alone is left out; text with blanks around it comes
    // whole, its line ends folded as ever.
    class BlankSkipper : public Recorder {
    public:
        BlankSkipper() { SkipBlankText(true); }
    };
    BlankSkipper r;
    // Each piece of text is judged by itself, CDATA included: the section holding a blank and an
    // LF gives nothing, while the next one keeps its leading blank and gives " z".
    EXPECT_EQ(r.Run("<r>\n  <a/>\r\n\t<b> x </b>\r\n y<c/> \r<![CDATA[ \n]]><![CDATA[ z]]></r>"),
              (Lines{"<r", "<a", ">a", "<b", "text: x ", ">b", "text:\n y", "<c", ">c", "text: z", ">r", "end"}));
}

TEST(SimpleXML, AttributeValues)
{
    struct Case {
        const char *text;
        const char *value;
    };
    // Unknown entities such as &nope; vanish from the value. A tab or line end becomes one blank,
    // and CR LF together also give just one. 321 is 256 + 65, so its low eight bits are 65, the
    // letter A.
    const Case cases[] = {
        {"<r v=\"&lt;&gt;&amp;&quot;&apos;&#65;&nope;\"/>", "<>&\"'A"},
        {"<r v=\"two\nlines\tand tab\"/>", "two lines and tab"},
        {"<r v=\"two\r\nlines\"/>", "two lines"},
        {"<r v='say \"hi\"'/>", "say \"hi\""},
        {"<r v=\"&#x41;\"/>", ""},   // a hexadecimal reference gives code 0
        {"<r v=\"&#321;\"/>", "A"},                          // the low eight bits of 321
    };
    for (const Case &c : cases) {
        Recorder r;
        r.Parse(c.text);
        ASSERT_EQ(r.lastAttributes.Count(), 1u) << c.text;
        const StringDyn &value = r.lastAttributes.Get("v");
        // The value here is one zero byte. Comparing C strings would stop at that byte and also
        // pass for a value of length zero, so length and byte are checked separately.
        if (c.value[0] == 0) {
            EXPECT_EQ(value.Length(), 1u);
            EXPECT_EQ(value[0], 0);
        } else {
            EXPECT_STREQ(value.CStr(), c.value) << c.text;
        }
    }
}

TEST(SimpleXML, AttributeLookup)
{
    Recorder r;
    r.Parse("<r Value=\"first\" value=\"second\" id=\"x\"/>");
    ASSERT_EQ(r.lastAttributes.Count(), 3u);
    // Lookup ignores case and the first match wins, so "second" cannot be reached by name although
    // all three attributes are counted.
    EXPECT_STREQ(r.lastAttributes.Get("value").CStr(), "first");
    EXPECT_STREQ(r.lastAttributes.Get("VALUE", 5).CStr(), "first");
    EXPECT_STREQ(r.lastAttributes.Get("id", 2).CStr(), "x");
    // Addresses are compared: a missing name must answer the shared empty string itself, not
    // merely something empty.
    EXPECT_EQ(&r.lastAttributes.Get("missing"), &EmptyString);
    EXPECT_EQ(&r.lastAttributes.Get("i", 1), &EmptyString); // lengths must match

    // An attribute without "=" swallows what follows into its name.
    Recorder bare;
    bare.Parse("<r flag other=\"1\"/>");
    ASSERT_EQ(bare.lastAttributes.Count(), 1u);
    // One attribute is left of the two: "other" is gone and its value 1 lands on "flag".
    EXPECT_EQ(Str(bare.lastAttributes[0]->name), "flag");
    EXPECT_EQ(Str(bare.lastAttributes[0]->value), "1");
}

namespace {

// Reads every attribute both ways while its element is reported.
class ValueReader : public SimpleXML {
public:
    bool OnElementStart(StringView, const StringPairs &attributes) override
    {
        std::string line;
        for (unsigned i = 0; i < attributes.Count(); ++i) {
            const std::string name = Str(attributes[i]->name);
            // Looking up by name finds attribute i only as long as no element in the test repeats
            // a name, since the first match would win.
            const StringDyn &copy = attributes.Get(name.c_str());
            const StringView view = attributes.Value(name.c_str(), static_cast<unsigned>(name.size()));
            EXPECT_EQ(std::string(copy.CStr(), copy.Length()), Str(view)) << name;
            // A view carries its length, but the string form must also end in a zero byte for
            // callers that use it as a C string.
            EXPECT_EQ(copy.CStr()[copy.Length()], '\0') << name;
            line += name + "=" + Str(view) + ";";
        }
        lines.push_back(line);
        return true;
    }
    std::vector<std::string> lines;
};

} // namespace

TEST(SimpleXML, ValuesAsViewsAndAsStringsAgreeWhileTheStorageIsReused)
{
    // Decoded and plain values take turns in the same places from one element
    // to the next; every view stays whole while its element is reported.
    ValueReader r;
    // Place a goes from decoded (x&y) to plain (p) to decoded again (&#66; is B), while b changes
    // length and has a tab turned into a blank. The last element swaps the order, which must
    // follow the document.
    r.Parse("<r a=\"x&amp;y\" b='plain'><e a='p' b=\"q\tr\"/><e a=\"&#66;\" b='longer plain value'/>"
            "<e b='b first' a=\"a\"/></r>");
    EXPECT_EQ(r.lines, (Lines{"a=x&y;b=plain;", "a=p;b=q r;", "a=B;b=longer plain value;", "b=b first;a=a;"}));
}

TEST(SimpleXML, ReaderIsReusableAndReleasable)
{
    Recorder r;
    // Stops inside a tag with <a> still open, so the next run shows that neither the open element
    // nor the half-read tag is carried over.
    r.Run("<a><b x='1'");
    EXPECT_EQ(r.Run("<c/>"), (Lines{"<c", ">c", "end"}));
    r.Release();
    EXPECT_EQ(r.Run("<d></d>"), (Lines{"<d", ">d", "end"}));
}

TEST(SimpleXML, HostileInputStaysBounded)
{
    // Endless nesting, an entity that runs to the end, a huge attribute value,
    // a tag with more attributes than any reader keeps.
    std::string nested;
    for (int i = 0; i < 200000; ++i) {
        nested += "<a>";
    }
    Recorder r;
    r.Run(nested.c_str());
    // Of 200000 start tags, only those within the depth limit reach the callback.
    EXPECT_EQ(r.log.size(), static_cast<size_t>(SimpleXML::kMaxDepth));

    // Neither the entity nor the quote is closed, so the tag never completes and not even its
    // start is reported.
    EXPECT_EQ(r.Run("<r v=\"&amp"), Lines{});
    EXPECT_EQ(r.Run("<r v=\"x&"), Lines{});
    EXPECT_EQ(r.Run("<r><![CDATA[ never closed"), Lines{"<r"});
    EXPECT_EQ(r.Run("<!-- never closed"), Lines{});

    // 8 << 20 is 8388608 characters, and the value must arrive at its full length.
    const std::string big = "<r v=\"" + std::string(8 << 20, 'x') + "\"/>";
    r.Parse(big.c_str());
    ASSERT_EQ(r.lastAttributes.Count(), 1u);
    EXPECT_EQ(r.lastAttributes[0]->value.Length(), 8u << 20);

    std::string many = "<r";
    for (unsigned i = 0; i < SimpleXML::kMaxAttributes + 100; ++i) {
        many += " a" + std::to_string(i) + "='v'";
    }
    many += "/>";
    r.Parse(many.c_str());
    // Attributes beyond the limit are dropped, but the element itself is still reported; otherwise
    // the count would remain 1 from the parse before.
    EXPECT_EQ(r.lastAttributes.Count(), SimpleXML::kMaxAttributes);
}

namespace {

// Writes "<name@line" and ">name@line" for every element event.
class LineRecorder : public SimpleXML {
public:
    bool OnElementStart(StringView name, const StringPairs &) override
    {
        // Line() is read during the callback, while it still refers to the tag being reported.
        log += "<" + Str(name) + "@" + std::to_string(Line()) + " ";
        return true;
    }
    bool OnElementEnd(StringView name) override
    {
        log += ">" + Str(name) + "@" + std::to_string(Line()) + " ";
        return true;
    }
    std::string log;
};

TEST(SimpleXMLLine, IsTheLineOfTheTagsOpeningBracketWhateverTheLineEnds)
{
    // LF, CR LF and a lone CR each end one line; a comment, an attribute value
    // and a tag running over several lines count their line ends too.
    LineRecorder reader;
    reader.Parse("<?xml version=\"1.0\"?>\n<root>\r\n<!-- one\ntwo -->\r<a value=\"x\ny\"\n/><b\n>\n</b></root>");
    EXPECT_EQ(reader.log, "<root@2 <a@5 >a@5 <b@7 >b@9 >root@9 ");
    // A second parse starts counting again.
    reader.log.clear();
    reader.Parse("\n\n<x/>");
    EXPECT_EQ(reader.log, "<x@3 >x@3 ");
}

} // namespace
