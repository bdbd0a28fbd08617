#include "engine/data/SimpleXML.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace Tolva {

namespace {

// The return stack holds two states in any real document; a cap keeps a
// hostile one from growing it.
constexpr unsigned kMaxStackDepth = 64;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

bool EndsWith(const StringDyn &text, const char *tail, unsigned tailLength)
{
    return text.Length() >= tailLength &&
           std::memcmp(text.CStr() + text.Length() - tailLength, tail, tailLength) == 0;
}

bool Is(const StringDyn &text, const char *literal, unsigned length)
{
    return text.Length() == length && std::memcmp(text.CStr(), literal, length) == 0;
}

// The working buffers grow one character at a time; they double their room
// so that every parse stays linear in the size of its text.
void AppendChar(StringDyn &text, char c)
{
    AppendGrowing(text, &c, 1);
}

// Gives the string's storage back to the heap.
void FreeString(StringDyn &text)
{
    text = StringDyn();
}

} // namespace

bool StringPairs::Add(const char *name, const char *value)
{
    return Add(StringDyn(name), StringDyn(value));
}

bool StringPairs::Add(const StringDyn &name, const StringDyn &value)
{
    StringPairs_Entry *entry = new StringPairs_Entry;
    entry->name.Assign(name);
    entry->value.Assign(value);
    if (Array::Add(entry) == 0) {
        delete entry;
        return false;
    }
    return true;
}

const StringDyn &StringPairs::Get(const char *name) const
{
    return name == nullptr ? EmptyString : Get(name, static_cast<unsigned>(std::strlen(name)));
}

const StringDyn &StringPairs::Get(const char *name, unsigned length) const
{
    for (unsigned i = 0; i < Count(); ++i) {
        const StringPairs_Entry *entry = (*this)[i];
        if (entry->name.EqualsNoCase(name, length)) {
            return entry->value;
        }
    }
    return EmptyString;
}

void SimpleXML::Reset()
{
    m_stack.Clear();
    m_state = SimpleXML_Prolog;
    m_depth = 0;
    m_afterCR = false;
    m_stop = false;
    m_line = 1;
    m_tagLine = 1;
    m_entityBuffer.Clear();
    m_elementName.Clear();
    m_entityName.Clear();
    m_attributeName.Clear();
    m_attributeValue.Clear();
    m_buffer.Clear();
    m_quote = '"';
    m_attributes.Clear();
}

void SimpleXML::Release()
{
    m_stack.Clear();
    m_attributes.Clear();
    FreeString(m_entityBuffer);
    FreeString(m_elementName);
    FreeString(m_entityName);
    FreeString(m_attributeName);
    FreeString(m_attributeValue);
    FreeString(m_buffer);
}

void SimpleXML::Push(SimpleXML_State state)
{
    if (m_stack.Count() < kMaxStackDepth) {
        m_stack.Add(state);
    }
}

SimpleXML_State SimpleXML::Pop()
{
    if (m_stack.Count() == 0) {
        return SimpleXML_Content;
    }
    const SimpleXML_State top = m_stack[m_stack.Count() - 1];
    m_stack.RemoveAt(m_stack.Count() - 1);
    return top;
}

bool SimpleXML::Parse(const char *text)
{
    Reset();
    if (text == nullptr) {
        return false;
    }
    for (const char *p = text; *p != 0 && m_state != SimpleXML_Done && !m_stop; ++p) {
        char c = *p;
        // CR LF and a lone CR both arrive as one LF.
        if (c == '\n' && m_afterCR) {
            m_afterCR = false;
            continue;
        }
        m_afterCR = (c == '\r');
        if (c == '\r') {
            c = '\n';
        }
        if (c == '<' && (m_state == SimpleXML_Content || m_state == SimpleXML_Prolog)) {
            m_tagLine = m_line;
        }
        Step(c);
        if (c == '\n') {
            ++m_line;
        }
    }
    if (!m_stop && m_state == SimpleXML_Done) {
        OnDocumentEnd();
    }
    return true;
}

void SimpleXML::AddAttribute()
{
    if (m_attributes.Count() < kMaxAttributes) {
        m_attributes.Add(m_attributeName, m_attributeValue);
    }
}

void SimpleXML::StartElement()
{
    OnElementStart(m_elementName, m_attributes);
    m_elementName.Clear();
    m_attributes.Clear();
}

void SimpleXML::DecodeEntity()
{
    const StringDyn &name = m_entityName;
    if (Is(name, "lt", 2)) {
        AppendChar(m_buffer, '<');
    } else if (Is(name, "gt", 2)) {
        AppendChar(m_buffer, '>');
    } else if (Is(name, "amp", 3)) {
        AppendChar(m_buffer, '&');
    } else if (Is(name, "quot", 4)) {
        AppendChar(m_buffer, '"');
    } else if (Is(name, "apos", 4)) {
        AppendChar(m_buffer, '\'');
    } else if (name.Length() > 0 && name[0] == '#') {
        // A decimal character reference: its low eight bits become one character.
        const long code = std::strtol(name.CStr() + 1, nullptr, 10);
        AppendChar(m_buffer, static_cast<char>(static_cast<unsigned long>(code) & 0xFFu));
    }
}

void SimpleXML::Step(char c)
{
    switch (m_state) {
    case SimpleXML_Prolog:
        if (c == '<') {
            Push(SimpleXML_Content);
            m_state = SimpleXML_TagOpen;
        }
        break;

    case SimpleXML_Content:
        if (c == '<') {
            Push(SimpleXML_Content);
            m_state = SimpleXML_TagOpen;
            if (m_buffer.Length() > 0) {
                OnText(m_buffer);
                m_buffer.Clear();
            }
        } else {
            AppendChar(m_buffer, c);
        }
        break;

    case SimpleXML_TagOpen:
        if (c == '/') {
            Push(Pop());
            m_state = SimpleXML_CloseTagName;
        } else if (c == '?') {
            Pop();
            m_state = SimpleXML_Declaration;
        } else {
            Push(Pop());
            m_state = SimpleXML_TagName;
            m_elementName.Clear();
            m_attributes.Clear();
            AppendChar(m_buffer, c);
        }
        break;

    case SimpleXML_TagName:
        if (c == '>') {
            if (m_elementName.Length() == 0) {
                m_elementName.Assign(m_buffer);
            }
            m_buffer.Clear();
            ++m_depth;
            StartElement();
            m_state = Pop();
        } else if (c == '/') {
            m_state = SimpleXML_EmptyTagEnd;
        } else if (c == '-' && Is(m_buffer, "!-", 2)) {
            m_state = SimpleXML_Comment;
        } else if (c == '[' && Is(m_buffer, "![CDATA", 7)) {
            m_state = SimpleXML_Verbatim;
            m_buffer.Clear();
        } else if (c == 'E' && Is(m_buffer, "!DOCTYP", 7)) {
            m_state = SimpleXML_Declaration;
            m_buffer.Clear();
        } else if (IsBlank(c)) {
            m_elementName.Assign(m_buffer);
            m_buffer.Clear();
            m_state = SimpleXML_InTag;
        } else {
            AppendChar(m_buffer, c);
        }
        break;

    case SimpleXML_InTag:
        if (c == '>') {
            m_state = Pop();
            ++m_depth;
            StartElement();
        } else if (c == '/') {
            m_state = SimpleXML_EmptyTagEnd;
        } else if (!IsBlank(c)) {
            m_state = SimpleXML_AttributeName;
            AppendChar(m_buffer, c);
        }
        break;

    case SimpleXML_AttributeName:
        if (IsBlank(c) || c == '=') {
            m_attributeName.Assign(m_buffer);
            m_buffer.Clear();
            m_state = (c == '=') ? SimpleXML_BeforeValue : SimpleXML_AfterAttributeName;
        } else {
            AppendChar(m_buffer, c);
        }
        break;

    case SimpleXML_AfterAttributeName:
        if (c == '=') {
            m_state = SimpleXML_BeforeValue;
        }
        break;

    case SimpleXML_BeforeValue:
        if (c == '"' || c == '\'') {
            m_quote = c;
            m_state = SimpleXML_AttributeValue;
        }
        break;

    case SimpleXML_AttributeValue:
        if (c == m_quote) {
            m_attributeValue.Assign(m_buffer);
            m_buffer.Clear();
            AddAttribute();
            m_state = SimpleXML_InTag;
        } else if (IsBlank(c)) {
            AppendChar(m_buffer, ' ');
        } else if (c == '&') {
            Push(SimpleXML_AttributeValue);
            m_state = SimpleXML_Entity;
            m_entityBuffer.Clear();
        } else {
            AppendChar(m_buffer, c);
        }
        break;

    case SimpleXML_Entity:
        if (c == ';') {
            m_state = Pop();
            m_entityName.Assign(m_entityBuffer);
            m_entityBuffer.Clear();
            DecodeEntity();
        } else {
            AppendChar(m_entityBuffer, c);
        }
        break;

    case SimpleXML_CloseTagName:
        if (c == '>') {
            m_state = Pop();
            m_elementName.Assign(m_buffer);
            m_buffer.Clear();
            --m_depth;
            if (m_depth == 0) {
                m_state = SimpleXML_Done;
            }
            OnElementEnd(m_elementName);
        } else {
            AppendChar(m_buffer, c);
        }
        break;

    case SimpleXML_EmptyTagEnd:
        if (m_elementName.Length() == 0) {
            m_elementName.Assign(m_buffer);
        }
        OnElementStart(m_elementName, m_attributes);
        OnElementEnd(m_elementName);
        if (m_depth == 0) {
            OnDocumentEnd();
            m_stop = true;
            return;
        }
        m_buffer.Clear();
        m_attributes.Clear();
        m_elementName.Clear();
        m_state = Pop();
        break;

    case SimpleXML_Comment:
        if (c == '>' && EndsWith(m_buffer, "--", 2)) {
            m_buffer.Clear();
            m_state = Pop();
        } else {
            AppendChar(m_buffer, c);
        }
        break;

    case SimpleXML_Verbatim:
        if (c == '>' && EndsWith(m_buffer, "]]", 2)) {
            m_buffer.Truncate(m_buffer.Length() - 2);
            OnText(m_buffer);
            m_buffer.Clear();
            m_state = Pop();
        } else {
            AppendChar(m_buffer, c);
        }
        break;

    case SimpleXML_Declaration:
        if (c == '>') {
            const SimpleXML_State back = Pop();
            m_state = (back == SimpleXML_Content) ? SimpleXML_Prolog : back;
        }
        break;

    case SimpleXML_Done:
        break;
    }
}

} // namespace Tolva
