// The event-driven reader behind every markup file: it walks the text once and
// calls back when an element starts or ends and when text has been collected.
// It understands the XML these files use and never fails on malformed input;
// bad input only yields fewer or odd callbacks.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"

namespace Tolva {

struct StringPairs_Entry {
    StringDyn name;  // as written
    StringDyn value; // entities decoded, blanks turned into spaces
};

// An element's attributes in document order; duplicates are kept.
class StringPairs : public Array<StringPairs_Entry *, DeletePolicy_Delete> {
public:
    // Adds a copy of the pair; answers false when the list could not grow.
    bool Add(const char *name, const char *value);
    bool Add(const StringDyn &name, const StringDyn &value);
    // The value of the first attribute with this name ignoring case, or the
    // shared empty string.
    const StringDyn &Get(const char *name) const;
    const StringDyn &Get(const char *name, unsigned length) const;
};

enum SimpleXML_State {
    SimpleXML_Content = 0,
    SimpleXML_Entity = 1,
    SimpleXML_TagName = 2,
    SimpleXML_CloseTagName = 3,
    SimpleXML_TagOpen = 4,
    SimpleXML_AttributeName = 5,
    SimpleXML_AfterAttributeName = 6,
    SimpleXML_BeforeValue = 7,
    SimpleXML_AttributeValue = 8,
    SimpleXML_InTag = 9,
    SimpleXML_EmptyTagEnd = 10,
    SimpleXML_Comment = 11,
    SimpleXML_Done = 12,
    SimpleXML_Declaration = 13,
    SimpleXML_Prolog = 14,
    SimpleXML_Verbatim = 15,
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
    int Line() const { return m_tagLine; }

private:
    void Reset();
    void Push(SimpleXML_State state);
    SimpleXML_State Pop();
    void Step(char c);
    void DecodeEntity();
    void AddAttribute();
    void StartElement();

    Array<SimpleXML_State, DeletePolicy_NoDelete> m_stack;
    SimpleXML_State m_state = SimpleXML_Prolog;
    int m_depth = 0;
    bool m_afterCR = false;
    bool m_stop = false;
    int m_line = 1;
    int m_tagLine = 1;
    StringDyn m_entityBuffer;
    StringDyn m_elementName;
    StringDyn m_entityName;
    StringDyn m_attributeName;
    StringDyn m_attributeValue;
    char m_quote = '"';
    StringDyn m_buffer;
    StringPairs m_attributes;
};

} // namespace Tolva
