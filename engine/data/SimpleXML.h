// The event-driven reader behind every markup file: it walks the text once and
// calls back when an element starts or ends and when text has been collected.
// It understands the XML these files use and never fails on malformed input;
// bad input only yields fewer or odd callbacks. Declarations and processing
// instructions are skipped (a DOCTYPE with its internal subset), and reading
// goes on where they began.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"

namespace Tolva {

struct StringPairs_Entry {
    StringDyn name;  // as written
    StringDyn value; // entities decoded, blanks turned into spaces
};

// An element's attributes in document order; duplicates are kept. Emptying
// the list keeps its entries and their strings for the next element, so that
// reading a document allocates only while its longest tag grows them.
class StringPairs {
public:
    StringPairs() = default;
    StringPairs(const StringPairs &) = delete;
    StringPairs &operator=(const StringPairs &) = delete;

    // Adds a copy of the pair; answers false when the list could not grow.
    bool Add(const char *name, const char *value);
    bool Add(const StringDyn &name, const StringDyn &value);
    // The entry after the last one, to be filled in place (its strings hold
    // whatever an earlier element left); null when the list could not grow.
    StringPairs_Entry *AddEntry()
    {
        return m_count < m_entries.Count() ? m_entries[m_count++] : AddNewEntry();
    }

    unsigned Count() const { return m_count; }
    const StringPairs_Entry *operator[](unsigned i) const { return m_entries[i]; }

    // The value of the first attribute with this name ignoring case, or the
    // shared empty string.
    const StringDyn &Get(const char *name) const;
    const StringDyn &Get(const char *name, unsigned length) const;

    // Empties the list; the storage stays for reuse.
    void Clear() { m_count = 0; }
    // Empties the list and frees its storage.
    void Release()
    {
        m_count = 0;
        m_entries.Clear();
    }

private:
    StringPairs_Entry *AddNewEntry();

    Array<StringPairs_Entry *, DeletePolicy_Delete> m_entries;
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
    // The name and attributes are the reader's own; copy what you keep.
    virtual bool OnElementStart(const StringDyn & /*name*/, const StringPairs & /*attributes*/) { return true; }
    virtual bool OnElementEnd(const StringDyn & /*name*/) { return true; }
    virtual bool OnText(const StringDyn & /*text*/) { return true; }
    virtual ~SimpleXML() = default;

    // Reads a zero-terminated text; answers false only for a null pointer.
    virtual bool Parse(const char *text);
    // Frees the reader's working memory.
    virtual void Release();

    // The 1-based line of the text at which the '<' of the tag being reported
    // stands: inside OnElementStart, the start tag's '<' (for an empty element
    // "<a/>" also inside its OnElementEnd); inside OnElementEnd, the end tag's
    // '<'; inside OnText, the '<' that ended the text. Lines end at LF, CR LF
    // or a lone CR. Meaningful only during Parse.
    int Line() const;

private:
    // Each reads one construct that starts at `p` (just after its "<", or
    // after the opening quote of a value) and answers where reading goes on;
    // `m_end` when the text ends inside it.
    const char *ReadTag(const char *p);
    const char *ReadAttributes(const char *p);
    const char *ReadValue(const char *p, char quote, StringDyn &value);
    const char *ReadEndTag(const char *p);
    const char *EndEmptyTag(const char *p);
    const char *SkipComment(const char *p);
    const char *ReadVerbatim(const char *p);
    const char *SkipDeclaration(const char *p, bool doctype);
    void DecodeEntity(const char *name, const char *end, StringDyn &value);
    void StartElement();

    const char *m_end = nullptr;
    bool m_inProlog = true; // before the root element: text is not collected
    bool m_done = false;    // the root element is closed, or the parse stopped
    bool m_rootClosed = false;
    int m_depth = 0;
    // Where the tag being reported starts, and the line count up to a point
    // before it: lines are counted only when asked for, from where the last
    // count ended, so a parse that never asks pays nothing.
    const char *m_tagStart = nullptr;
    mutable const char *m_lineScan = nullptr;
    mutable int m_line = 1;
    StringDyn m_elementName;
    StringDyn m_text;
    StringDyn m_entityName;
    StringPairs m_attributes;
};

} // namespace Tolva
