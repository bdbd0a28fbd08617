#include "engine/data/SimpleXML.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// The reader finds the end of each run of plain characters in one step (memchr
// or a table look-up loop) and copies the run into its working strings in one
// piece; line ends are folded only in runs that hold a carriage return.
//
// Line ends: CR LF and a lone CR both read as one LF, everywhere. A blank is a
// space, a tab or a line end. The rules, by construct (after its "<"):
//   "/" name ">"            end tag: the name as written, up to ">";
//   "?" ... ">"             processing instruction, skipped;
//   "!--" ... "-->"         comment, skipped;
//   "![CDATA[" ... "]]>"    verbatim text, delivered as it is;
//   "!DOCTYPE" ... ">"      skipped, with an internal subset "[" ... "]" ">";
//   anything else           start tag: its first byte always belongs to the
//                           name, which runs to a blank, "/" or ">".
// Inside a start tag, an attribute name runs from its first byte to a blank or
// "="; the reader then looks for "=", then for a quote, and the value runs to
// the same quote. In values, blanks become spaces and "&name;" is decoded (the
// five predefined entities and decimal references; a reference runs to its
// ";" wherever that is). "/" ends an empty-element tag together with the one
// character after it. Text between tags is delivered before the next "<", as
// it is (no entity decoding); text before the root element is dropped, and a
// processing instruction or DOCTYPE before it returns there. The end tag that
// brings the depth back to 0, or an empty root element, ends the document.

namespace Tolva {

namespace {

// Byte classes. The scans that stop at a class of bytes also stop at the
// text's terminating zero, so they need no bounds check of their own.
enum : unsigned char {
    kBlank = 1,       // skipped between attributes: a space, a tab or a line end
    kNameEnd = 2,     // ends an element name: a blank, "/" or ">" (or the end)
    kAttrEnd = 4,     // ends an attribute name: a blank or "=" (or the end)
    kValueByte = 8,   // needs work in a value: a line end, a tab or "&"
    kValueEnd1 = 16,  // ends the plain start of a '"' value: that quote or a value byte (or the end)
    kValueEnd2 = 32,  // the same for a "'" value
    kTextEnd = 64,    // ends plain text: "<" or a CR (or the end)
};

struct ByteClasses {
    unsigned char of[256] = {};
    constexpr ByteClasses()
    {
        constexpr unsigned char blanks[4] = {' ', '\t', '\n', '\r'};
        for (unsigned char c : blanks) {
            of[c] |= kBlank | kNameEnd | kAttrEnd;
        }
        of[static_cast<unsigned char>('/')] |= kNameEnd;
        of[static_cast<unsigned char>('>')] |= kNameEnd;
        of[static_cast<unsigned char>('=')] |= kAttrEnd;
        constexpr unsigned char work[4] = {'\t', '\n', '\r', '&'};
        for (unsigned char c : work) {
            of[c] |= kValueByte | kValueEnd1 | kValueEnd2;
        }
        of[static_cast<unsigned char>('"')] |= kValueEnd1;
        of[static_cast<unsigned char>('\'')] |= kValueEnd2;
        of[static_cast<unsigned char>('<')] |= kTextEnd;
        of[static_cast<unsigned char>('\r')] |= kTextEnd;
        of[0] |= kNameEnd | kAttrEnd | kValueEnd1 | kValueEnd2 | kTextEnd;
    }
};
constexpr ByteClasses kClasses;

inline bool Is(char c, unsigned char cls)
{
    return (kClasses.of[static_cast<unsigned char>(c)] & cls) != 0;
}

inline const char *Find(const char *from, const char *end, char c)
{
    return from < end ? static_cast<const char *>(std::memchr(from, c, static_cast<size_t>(end - from))) : nullptr;
}

// The first byte of the class at or after p, four bytes a step; the text's
// terminating zero belongs to every class this is used with.
template <unsigned char Class>
inline const char *SkipTo(const char *p)
{
    for (;; p += 4) {
        if (Is(p[0], Class)) {
            return p;
        }
        if (Is(p[1], Class)) {
            return p + 1;
        }
        if (Is(p[2], Class)) {
            return p + 2;
        }
        if (Is(p[3], Class)) {
            return p + 3;
        }
    }
}

// The first "<" or CR at or after p, or end (the terminating zero). Most runs
// between tags are a line end and an indent, so the first bytes are looked at
// in place and only a longer run goes to memchr.
inline const char *FindTextEnd(const char *p, const char *end)
{
    for (int i = 0; i < 32; ++i) {
        if (Is(p[i], kTextEnd)) {
            return p + i;
        }
    }
    p += 32;
    const char *open = Find(p, end, '<');
    const char *limit = open != nullptr ? open : end;
    const char *cr = Find(p, limit, '\r');
    return cr != nullptr ? cr : limit;
}

// Room for n more bytes at the end of the string, growing it by doubling so
// that a value built in many pieces stays linear; Commit sets the new length.
char *Room(StringDyn &text, size_t n)
{
    const unsigned length = text.Length();
    if (n >= 0xFFFFFF00u - length) {
        std::abort(); // the length could not be expressed
    }
    const unsigned needed = length + static_cast<unsigned>(n) + 1;
    if (needed > text.Capacity()) {
        unsigned room = text.Capacity() < 64u ? 64u : text.Capacity() * 2u;
        if (room < needed || text.Capacity() >= 0x40000000u) {
            room = needed;
        }
        text.SetLength(room - 1);
        text.Truncate(length);
    }
    return text.Buffer() + length;
}

inline void Commit(StringDyn &text, const char *written)
{
    text.SetWrittenLength(static_cast<unsigned>(written - text.CStr()));
}

// Appends [begin, end) with every CR LF and lone CR turned into one LF.
void AppendLines(StringDyn &text, const char *begin, const char *end)
{
    const size_t n = static_cast<size_t>(end - begin);
    char *out = Room(text, n);
    const char *cr = static_cast<const char *>(std::memchr(begin, '\r', n));
    if (cr == nullptr) {
        std::memcpy(out, begin, n);
        Commit(text, out + n);
        return;
    }
    std::memcpy(out, begin, static_cast<size_t>(cr - begin));
    out += cr - begin;
    for (const char *p = cr; p < end; ++p) {
        if (*p == '\r') {
            *out++ = '\n';
            if (p + 1 < end && p[1] == '\n') {
                ++p;
            }
        } else {
            *out++ = *p;
        }
    }
    Commit(text, out);
}

// Appends a piece of an attribute value that holds no "&": blanks become
// spaces, a CR LF one space.
void AppendValue(StringDyn &text, const char *begin, const char *end)
{
    char *out = Room(text, static_cast<size_t>(end - begin));
    const char *p = begin;
    while (p < end && !Is(*p, kValueByte)) {
        ++p;
    }
    std::memcpy(out, begin, static_cast<size_t>(p - begin));
    out += p - begin;
    for (; p < end; ++p) {
        const char c = *p;
        if (c == '\t' || c == '\n') {
            *out++ = ' ';
        } else if (c == '\r') {
            *out++ = ' ';
            if (p + 1 < end && p[1] == '\n') {
                ++p;
            }
        } else {
            *out++ = c;
        }
    }
    Commit(text, out);
}

// Copies a run of bytes; runs of up to 16 bytes without a call.
inline void CopyBytes(char *out, const char *in, size_t n)
{
    if (n >= 8 && n <= 16) {
        uint64_t head = 0;
        uint64_t tail = 0;
        std::memcpy(&head, in, 8);
        std::memcpy(&tail, in + n - 8, 8);
        std::memcpy(out, &head, 8);
        std::memcpy(out + n - 8, &tail, 8);
    } else if (n < 8) {
        for (size_t i = 0; i < n; ++i) {
            out[i] = in[i];
        }
    } else {
        std::memcpy(out, in, n);
    }
}

// Makes the string hold exactly [begin, end); a string that already has the
// room takes one call.
inline void AssignBytes(StringDyn &text, const char *begin, const char *end)
{
    const size_t n = static_cast<size_t>(end - begin);
    if (n > 0 && n >= text.Capacity()) {
        text.Clear();
        Room(text, n);
    }
    if (n > 0) {
        CopyBytes(text.Buffer(), begin, n);
        text.SetWrittenLength(static_cast<unsigned>(n));
    } else if (text.Capacity() > 0) {
        text.SetWrittenLength(0); // a string without a buffer is empty already
    }
}

inline bool HasCR(const char *p, const char *end)
{
    for (; p < end; ++p) {
        if (*p == '\r') {
            return true;
        }
    }
    return false;
}

void AppendChar(StringDyn &text, char c)
{
    char *out = Room(text, 1);
    *out = c;
    Commit(text, out + 1);
}

bool Is(const char *begin, const char *end, const char *literal, size_t length)
{
    return static_cast<size_t>(end - begin) == length && std::memcmp(begin, literal, length) == 0;
}

bool StartsWith(const char *p, const char *end, const char *literal, size_t length)
{
    return static_cast<size_t>(end - p) >= length && std::memcmp(p, literal, length) == 0;
}

} // namespace

bool StringPairs::Add(const char *name, const char *value)
{
    StringPairs_Entry *entry = AddEntry();
    if (entry == nullptr) {
        return false;
    }
    entry->name.Assign(name);
    entry->value.Assign(value);
    return true;
}

bool StringPairs::Add(const StringDyn &name, const StringDyn &value)
{
    StringPairs_Entry *entry = AddEntry();
    if (entry == nullptr) {
        return false;
    }
    entry->name.Assign(name);
    entry->value.Assign(value);
    return true;
}

StringPairs_Entry *StringPairs::AddNewEntry()
{
    StringPairs_Entry *entry = new StringPairs_Entry;
    if (m_entries.Add(entry) == 0) {
        delete entry;
        return nullptr;
    }
    return m_entries[m_count++];
}

const StringDyn &StringPairs::Get(const char *name) const
{
    return name == nullptr ? EmptyString : Get(name, static_cast<unsigned>(std::strlen(name)));
}

const StringDyn &StringPairs::Get(const char *name, unsigned length) const
{
    for (unsigned i = 0; i < m_count; ++i) {
        const StringPairs_Entry *entry = m_entries[i];
        if (entry->name.EqualsNoCase(name, length)) {
            return entry->value;
        }
    }
    return EmptyString;
}

void SimpleXML::Release()
{
    m_attributes.Release();
    m_elementName = StringDyn();
    m_text = StringDyn();
    m_entityName = StringDyn();
}

int SimpleXML::Line() const
{
    if (m_lineScan == nullptr || m_tagStart == nullptr) {
        return m_line;
    }
    // LF, CR LF and a lone CR each end a line.
    for (const char *c = m_lineScan; c < m_tagStart; ++c) {
        if (*c == '\n' || (*c == '\r' && c[1] != '\n')) {
            ++m_line;
        }
    }
    if (m_tagStart > m_lineScan) {
        m_lineScan = m_tagStart;
    }
    return m_line;
}

bool SimpleXML::Parse(const char *text)
{
    m_inProlog = true;
    m_done = false;
    m_rootClosed = false;
    m_depth = 0;
    m_elementName.Clear();
    m_text.Clear();
    m_attributes.Clear();
    if (text == nullptr) {
        return false;
    }
    m_end = text + std::strlen(text);
    m_tagStart = text;
    m_lineScan = text;
    m_line = 1;
    const char *p = text;
    while (p != nullptr && !m_done) {
        const char *open = nullptr;
        if (m_inProlog) {
            open = Find(p, m_end, '<');
        } else {
            // Text up to the next tag, with its line ends folded when it has a CR.
            open = FindTextEnd(p, m_end);
            if (open < m_end && *open == '\r') {
                open = Find(open, m_end, '<');
                if (open != nullptr) {
                    m_tagStart = open;
                    m_text.Clear();
                    AppendLines(m_text, p, open);
                    OnText(m_text);
                }
            } else if (open == m_end) {
                open = nullptr;
            } else if (open > p) {
                m_tagStart = open;
                AssignBytes(m_text, p, open);
                OnText(m_text);
            }
        }
        if (open == nullptr) {
            break; // text that no tag follows is never delivered
        }
        m_tagStart = open;
        p = ReadTag(open + 1);
    }
    // The text belongs to the caller and may go once Parse returns.
    m_tagStart = nullptr;
    m_lineScan = nullptr;
    if (m_rootClosed) {
        OnDocumentEnd();
    }
    return true;
}

void SimpleXML::StartElement()
{
    ++m_depth;
    OnElementStart(m_elementName, m_attributes);
}

const char *SimpleXML::ReadTag(const char *p)
{
    if (p >= m_end) {
        return nullptr;
    }
    m_inProlog = false;
    if (*p == '/') {
        return ReadEndTag(p + 1);
    }
    if (*p == '?') {
        return SkipDeclaration(p + 1, false);
    }
    if (*p == '!') {
        if (StartsWith(p, m_end, "!--", 3)) {
            return SkipComment(p + 3);
        }
        if (StartsWith(p, m_end, "![CDATA[", 8)) {
            return ReadVerbatim(p + 8);
        }
        if (StartsWith(p, m_end, "!DOCTYPE", 8)) {
            return SkipDeclaration(p + 8, true);
        }
    }
    // The first byte belongs to the name whatever it is.
    const char *name = p++;
    if (*name == '\r' && p < m_end && *p == '\n') {
        ++p;
    }
    p = SkipTo<kNameEnd>(p);
    if (*name == '\r') {
        m_elementName.Clear();
        AppendLines(m_elementName, name, p);
    } else {
        AssignBytes(m_elementName, name, p);
    }
    m_attributes.Clear();
    // At the blank, "/" or ">" that ended the name: the rest of the tag.
    return ReadAttributes(p);
}

const char *SimpleXML::ReadAttributes(const char *p)
{
    for (;;) {
        while (Is(*p, kBlank)) {
            ++p;
        }
        if (p >= m_end) {
            return nullptr;
        }
        if (*p == '>') {
            StartElement();
            return p + 1;
        }
        if (*p == '/') {
            return EndEmptyTag(p + 1);
        }
        // The name: its first byte, then up to a blank or "=".
        const char *name = p++;
        p = SkipTo<kAttrEnd>(p);
        const char *nameEnd = p;
        if (p >= m_end) {
            return nullptr;
        }
        if (*p != '=') {
            p = Find(p, m_end, '=');
            if (p == nullptr) {
                return nullptr;
            }
        }
        ++p;
        while (p < m_end && *p != '"' && *p != '\'') {
            ++p;
        }
        if (p >= m_end) {
            return nullptr;
        }
        const char quote = *p++;
        // Beyond the limit the value is still read, into scratch space, and dropped.
        StringPairs_Entry *entry = m_attributes.Count() < kMaxAttributes ? m_attributes.AddEntry() : nullptr;
        if (entry == nullptr) {
            p = ReadValue(p, quote, m_text);
            m_text.Clear();
        } else {
            AssignBytes(entry->name, name, nameEnd);
            p = ReadValue(p, quote, entry->value);
        }
        if (p == nullptr) {
            return nullptr;
        }
    }
}

const char *SimpleXML::ReadValue(const char *p, char quote, StringDyn &value)
{
    // Most values are short and plain: one look at each byte finds the quote.
    const char *plain = quote == '"' ? SkipTo<kValueEnd1>(p) : SkipTo<kValueEnd2>(p);
    if (plain < m_end && *plain == quote) {
        AssignBytes(value, p, plain);
        return plain + 1;
    }
    value.Clear();
    const char *close = Find(plain, m_end, quote);
    for (;;) {
        const char *stop = close != nullptr ? close : m_end;
        const char *amp = Find(p, stop, '&');
        AppendValue(value, p, amp != nullptr ? amp : stop);
        if (amp == nullptr) {
            return close != nullptr ? close + 1 : nullptr;
        }
        // A reference runs to its ";", past the quote if need be.
        const char *semicolon = Find(amp + 1, m_end, ';');
        if (semicolon == nullptr) {
            return nullptr;
        }
        DecodeEntity(amp + 1, semicolon, value);
        p = semicolon + 1;
        if (close != nullptr && close < p) {
            close = Find(p, m_end, quote);
        }
    }
}

void SimpleXML::DecodeEntity(const char *name, const char *end, StringDyn &value)
{
    if (Is(name, end, "lt", 2)) {
        AppendChar(value, '<');
    } else if (Is(name, end, "gt", 2)) {
        AppendChar(value, '>');
    } else if (Is(name, end, "amp", 3)) {
        AppendChar(value, '&');
    } else if (Is(name, end, "quot", 4)) {
        AppendChar(value, '"');
    } else if (Is(name, end, "apos", 4)) {
        AppendChar(value, '\'');
    } else if (name < end && *name == '#') {
        // A decimal character reference, read as atol does: its low eight bits become one character.
        m_entityName.Assign(name + 1, static_cast<unsigned>(end - name - 1));
        const long code = std::strtol(m_entityName.CStr(), nullptr, 10);
        AppendChar(value, static_cast<char>(static_cast<unsigned long>(code) & 0xFFu));
    }
}

const char *SimpleXML::ReadEndTag(const char *p)
{
    const char *close = Find(p, m_end, '>');
    if (close == nullptr) {
        return nullptr;
    }
    if (HasCR(p, close)) {
        m_elementName.Clear();
        AppendLines(m_elementName, p, close);
    } else {
        AssignBytes(m_elementName, p, close);
    }
    --m_depth;
    if (m_depth == 0) {
        m_done = true;
        m_rootClosed = true;
    }
    OnElementEnd(m_elementName);
    return close + 1;
}

const char *SimpleXML::EndEmptyTag(const char *p)
{
    // The "/" takes the character after it, whatever it is.
    if (p >= m_end) {
        return nullptr;
    }
    p += (*p == '\r' && p + 1 < m_end && p[1] == '\n') ? 2 : 1;
    OnElementStart(m_elementName, m_attributes);
    OnElementEnd(m_elementName);
    if (m_depth == 0) {
        OnDocumentEnd();
        m_done = true;
    }
    return p;
}

const char *SimpleXML::SkipComment(const char *p)
{
    // Ends at the first ">" after two dashes, where the second dash of the
    // opening "<!--" may be the first of them.
    if (p >= m_end) {
        return nullptr;
    }
    for (const char *from = p + 1;;) {
        const char *close = Find(from, m_end, '>');
        if (close == nullptr) {
            return nullptr;
        }
        if (close[-1] == '-' && close[-2] == '-') {
            return close + 1;
        }
        from = close + 1;
    }
}

const char *SimpleXML::ReadVerbatim(const char *p)
{
    for (const char *from = p + 2; from <= m_end;) {
        const char *close = Find(from, m_end, '>');
        if (close == nullptr) {
            return nullptr;
        }
        if (close[-1] == ']' && close[-2] == ']') {
            m_text.Clear();
            AppendLines(m_text, p, close - 2);
            OnText(m_text);
            m_text.Clear();
            return close + 1;
        }
        from = close + 1;
    }
    return nullptr;
}

const char *SimpleXML::SkipDeclaration(const char *p, bool doctype)
{
    const char *close = nullptr;
    if (!doctype) {
        close = Find(p, m_end, '>');
    } else {
        while (p < m_end && *p != '>' && *p != '[') {
            ++p;
        }
        if (p < m_end && *p == '>') {
            close = p;
        } else if (p < m_end) {
            // The internal subset: its declarations hold ">" of their own, so
            // only "]", blanks and ">" end it.
            for (const char *bracket = Find(p, m_end, ']'); bracket != nullptr;
                 bracket = Find(bracket, m_end, ']')) {
                ++bracket;
                while (bracket < m_end && Is(*bracket, kBlank)) {
                    ++bracket;
                }
                if (bracket < m_end && *bracket == '>') {
                    close = bracket;
                    break;
                }
            }
        }
    }
    if (close == nullptr) {
        return nullptr;
    }
    m_inProlog = m_depth == 0;
    return close + 1;
}

} // namespace Tolva
