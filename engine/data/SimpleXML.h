// The event-driven reader behind every markup file: it walks the text once and
// calls back when an element starts or ends and when text has been collected.
// It understands the XML these files use. Declarations and processing
// instructions are skipped (a DOCTYPE with its internal subset), and reading
// goes on where they began. A broken document (no root element, the text
// ending inside a tag or an element, an end tag that does not match, elements
// nested too deep, a zero byte or bytes that are not UTF-8) makes Parse answer
// false and names the first fault and its line; the callbacks made until then
// stand, and reading stops at a fault found on the way.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/StringView.h"

#include <cstddef>
#include <vector>

namespace Tolva {

struct StringPairs_Entry {
    StringView name;  // as written
    StringView value; // entities decoded, blanks turned into spaces
};

// An element's attributes in document order; duplicates are kept. The names
// and values the reader puts here are views into the text being read, or into
// strings of the list's own where a value had to be decoded. Emptying the list
// keeps its entries and those strings for the next element, so that reading a
// document allocates only while its longest tag grows them.
class StringPairs {
public:
    StringPairs() = default;
    StringPairs(const StringPairs &) = delete;
    StringPairs &operator=(const StringPairs &) = delete;

    // Adds a copy of the pair, held by the list; answers false when the list
    // could not grow.
    bool Add(const char *name, const char *value);
    bool Add(StringView name, StringView value);

    unsigned Count() const { return m_count; }
    const StringPairs_Entry *operator[](unsigned i) const { return &m_entries[i]; }

    // The value of the first attribute with this name ignoring case, or an
    // empty view.
    StringView Value(const char *name, unsigned length) const;
    // The same as a zero-terminated string of the list's own (copied when
    // first asked for), or the shared empty string; it stays valid until the
    // list changes.
    const StringDyn &Get(const char *name) const;
    const StringDyn &Get(const char *name, unsigned length) const;

    // Empties the list; the storage stays for reuse.
    void Clear() { m_count = 0; }
    // Empties the list and frees its storage.
    void Release()
    {
        m_count = 0;
        m_entries.Clear();
        m_stores.Clear();
    }

private:
    friend class SimpleXML;

    // Where the bytes of entry i live when they are not a view into the text.
    struct Store {
        StringDyn name;
        StringDyn value;
    };

    // The entry after the last one, to be filled in; null when the list could not grow.
    StringPairs_Entry *AddEntry()
    {
        return m_count < m_entries.Count() ? &m_entries[m_count++] : AddNewEntry();
    }
    StringPairs_Entry *AddNewEntry();
    // The store of entry i, made when first needed; null when it could not be.
    Store *StoreAt(unsigned i) const;
    int Find(const char *name, unsigned length) const;

    mutable Array<StringPairs_Entry> m_entries;
    mutable Array<Store *, DeletePolicy_Delete> m_stores;
    unsigned m_count = 0;
};

class SimpleXML {
public:
    // The most attributes one element keeps; further ones are dropped, so a
    // hostile file cannot make one tag take unbounded memory.
    static constexpr unsigned kMaxAttributes = 256;

    SimpleXML() = default;
    SimpleXML(const SimpleXML &) = delete;
    SimpleXML &operator=(const SimpleXML &) = delete;

    virtual bool OnDocumentEnd() { return true; }
    // Names, values and text are views into the text being read, or into the
    // reader's own strings where line ends had to be folded or entities
    // decoded; they are valid during the call only: copy what you keep.
    virtual bool OnElementStart(StringView /*name*/, const StringPairs & /*attributes*/) { return true; }
    virtual bool OnElementEnd(StringView /*name*/) { return true; }
    virtual bool OnText(StringView /*text*/) { return true; }
    virtual ~SimpleXML() = default;

    // The deepest nesting of elements read; a deeper element is a fault.
    static constexpr int kMaxDepth = 1000;

    // Reads a zero-terminated text; answers false for a null pointer (no
    // callback is made) and for a broken document (see Error).
    virtual bool Parse(const char *text);
    // Reads the `length` bytes at `text`, which are followed by a zero, as a
    // whole file: a zero among them is a fault at its line, not the end.
    bool Parse(const char *text, size_t length);

    // After a Parse that answered false for a text: what is wrong and the
    // 1-based line where it is (where an element that is not closed opened).
    // Empty and 0 after a whole document.
    const char *Error() const { return m_error.CStr(); }
    int ErrorLine() const { return m_errorLine; }
    // Tells the user once about the broken document at `path`, as
    // "<path>:<line>: <error>; <consequence>" (`line` as the file was written).
    void ReportBroken(const char *path, int line, const char *consequence) const;
    // Frees the reader's working memory.
    virtual void Release();

    // The 1-based line of the text at which the '<' of the tag being reported
    // stands: inside OnElementStart, the start tag's '<' (for an empty element
    // "<a/>" also inside its OnElementEnd); inside OnElementEnd, the end tag's
    // '<'; inside OnText, the '<' that ended the text. Lines end at LF, CR LF
    // or a lone CR. Meaningful only during Parse.
    int Line() const;

protected:
    // Text of blanks only (spaces, tabs, line ends), between tags or in a
    // CDATA section, then reaches no OnText: for readers that drop such text
    // anyway.
    void SkipBlankText(bool skip) { m_skipBlankText = skip; }

private:
    // Each reads one construct that starts at `p` (just after its "<", or
    // after the opening quote of a value, whose plain start ends at `plain`)
    // and answers where reading goes on; null when the text ends inside it.
    const char *ReadTag(const char *p);
    const char *ReadAttributes(const char *p, StringView name);
    const char *DecodeValue(const char *p, const char *plain, char quote, StringDyn &value);
    const char *ReadEndTag(const char *p);
    const char *EndEmptyTag(const char *p, StringView name);
    const char *SkipComment(const char *p);
    const char *ReadVerbatim(const char *p);
    const char *SkipDeclaration(const char *p, bool doctype);
    void DecodeEntity(const char *name, const char *end, StringDyn &value);
    // Records the first fault of the parse, at `at` in the text.
    void Fault(const char *at, const char *format, ...) __attribute__((format(printf, 3, 4)));
    int LineAt(const char *at) const;

    // An element that is open: its name as written, just after its "<".
    struct OpenElement {
        const char *name;
        unsigned length;
    };

    const char *m_end = nullptr;
    bool m_inProlog = true; // before the root element: text is not collected
    bool m_done = false;    // the root element is closed, or the parse stopped
    bool m_rootClosed = false;
    bool m_skipBlankText = false;
    int m_depth = 0;
    // Where the tag being reported starts, and the line count up to a point
    // before it: lines are counted only when asked for, from where the last
    // count ended, so a parse that never asks pays nothing.
    const char *m_tagStart = nullptr;
    mutable const char *m_lineScan = nullptr;
    mutable int m_line = 1;
    StringDyn m_name; // a tag's name with its line ends folded
    StringDyn m_text; // text with its line ends folded, or a value dropped
    StringDyn m_entityName;
    StringPairs m_attributes;
    const char *m_begin = nullptr;
    // Where reading stops: the first byte that is not UTF-8, or the end.
    const char *m_stop = nullptr;
    std::vector<OpenElement> m_open;
    OpenElement m_rawName = {nullptr, 0}; // of the start tag being read
    bool m_sawRoot = false;
    StringDyn m_error;
    int m_errorLine = 0;
};

} // namespace Tolva
