#include "engine/data/SimpleXML.h"

#include "engine/core/Report.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The reader finds the end of each run of plain characters in one step (memchr
// or a table look-up loop) and hands the run to the callbacks as a view into
// the text; only a name or text that holds a carriage return, and a value with
// an entity or a blank other than a space, are copied, into strings that are
// kept for the next element.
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
    kTagClose = 128,  // ends a plain end tag: ">" or a CR (or the end)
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
        of[static_cast<unsigned char>('\r')] |= kTextEnd | kTagClose;
        of[static_cast<unsigned char>('>')] |= kTagClose;
        of[0] |= kNameEnd | kAttrEnd | kValueEnd1 | kValueEnd2 | kTextEnd | kTagClose;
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

// The first byte of the class among the `limit` bytes at p (a multiple of
// four), or null; the text's terminating zero belongs to the class.
template <unsigned char Class>
inline const char *SkipTo(const char *p, int limit)
{
    for (int i = 0; i < limit; i += 4, p += 4) {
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
    return nullptr;
}

// The first byte of the class at or after p, four bytes a step; the text's
// terminating zero belongs to every class this is used with.
template <unsigned char Class>
inline const char *SkipTo(const char *p)
{
    for (;; p += 64) {
        const char *hit = SkipTo<Class>(p, 64);
        if (hit != nullptr) {
            return hit;
        }
    }
}

// Eight bytes at a time: whether any of the eight bytes of x is zero, is
// below n (n at most 128), or equals c. None of these misses a byte; a hit is
// then looked for byte by byte.
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

inline uint64_t HasBelow(uint64_t x, unsigned char n)
{
    return (x - kOnes * n) & ~x & kHighs;
}

inline uint64_t HasByte(uint64_t x, char c)
{
    return HasBelow(x ^ (kOnes * static_cast<unsigned char>(c)), 1);
}

// Eight bytes at a time, where bytes are read in memory order: a superset of
// the bytes of the class among the eight bytes in x (none missed), whose
// lowest flagged byte is the first byte of that superset.
template <unsigned char Class>
inline uint64_t Candidates(uint64_t x)
{
    if constexpr (Class == kNameEnd) {
        return HasBelow(x, ' ' + 1) | HasByte(x, '/') | HasByte(x, '>');
    } else if constexpr (Class == kAttrEnd) {
        return HasBelow(x, ' ' + 1) | HasByte(x, '=');
    } else if constexpr (Class == kValueEnd1) {
        return HasBelow(x, '\r' + 1) | HasByte(x, '"') | HasByte(x, '&');
    } else if constexpr (Class == kValueEnd2) {
        return HasBelow(x, '\r' + 1) | HasByte(x, '\'') | HasByte(x, '&');
    } else {
        static_assert(Class == kTagClose, "a class without candidates");
        return HasByte(x, '>') | HasByte(x, '\r');
    }
}

// The first byte of the class at or after p: after the first sixteen bytes
// eight bytes a step while eight bytes remain before `end` (the terminating
// zero), then one byte a step. A candidate that is not of the class (a
// control character in a name) only makes the scan go on after it.
template <unsigned char Class>
inline const char *ScanTo(const char *p, const char *end)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Most names and values are short: a look at each of their bytes is
    // quicker than words that would mostly hold their end.
    const char *hit = SkipTo<Class>(p, 16);
    if (hit != nullptr) {
        return hit;
    }
    p += 16;
    while (end - p >= 8) {
        uint64_t x = 0;
        std::memcpy(&x, p, 8);
        const uint64_t candidates = Candidates<Class>(x);
        if (candidates == 0) {
            p += 8;
            continue;
        }
        p += __builtin_ctzll(candidates) >> 3;
        if (Is(*p, Class)) {
            return p;
        }
        ++p;
    }
#else
    (void)end;
#endif
    return SkipTo<Class>(p);
}

// The first tab or line end in [p, end), or end; the range holds no zero.
inline const char *FindBlankToFold(const char *p, const char *end)
{
    for (;;) {
        for (; end - p >= 8; p += 8) {
            uint64_t x = 0;
            std::memcpy(&x, p, 8);
            if (HasBelow(x, '\r' + 1) != 0) {
                break;
            }
        }
        // The eight bytes that held a low byte (which need not be a blank), or the tail.
        const char *stop = end - p >= 8 ? p + 8 : end;
        for (; p < stop; ++p) {
            if (*p == '\t' || *p == '\n' || *p == '\r') {
                return p;
            }
        }
        if (p == end) {
            return end;
        }
    }
}

// The first "<" or CR at or after p, or end (the terminating zero). Most runs
// between tags are a line end and an indent, so the first bytes are looked at
// in place and only a longer run goes to memchr.
inline const char *FindTextEnd(const char *p, const char *end)
{
    const char *first = SkipTo<kTextEnd>(p, 16);
    if (first != nullptr) {
        return first;
    }
    p += 16;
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
    for (const char *p = begin;;) {
        const char *blank = FindBlankToFold(p, end);
        std::memcpy(out, p, static_cast<size_t>(blank - p));
        out += blank - p;
        if (blank == end) {
            break;
        }
        *out++ = ' ';
        p = blank + ((*blank == '\r' && blank + 1 < end && blank[1] == '\n') ? 2 : 1);
    }
    Commit(text, out);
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

// The first byte in [p, end) that does not belong to well-formed UTF-8
// (overlong forms, surrogates and code points past U+10FFFF are not), or end.
const char *FindNonUtf8(const char *p, const char *end)
{
    const unsigned char *u = reinterpret_cast<const unsigned char *>(p);
    const unsigned char *e = reinterpret_cast<const unsigned char *>(end);
    while (u < e) {
        // Plain ASCII eight bytes a step.
        if (e - u >= 8) {
            uint64_t x = 0;
            std::memcpy(&x, u, 8);
            if ((x & kHighs) == 0) {
                u += 8;
                continue;
            }
        }
        const unsigned c = *u;
        if (c < 0x80) {
            ++u;
            continue;
        }
        int more = 0;
        unsigned low = 0x80;
        unsigned high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return reinterpret_cast<const char *>(u);
        }
        if (e - u <= more || u[1] < low || u[1] > high) {
            return reinterpret_cast<const char *>(u);
        }
        for (int i = 2; i <= more; ++i) {
            if (u[i] < 0x80 || u[i] > 0xBF) {
                return reinterpret_cast<const char *>(u);
            }
        }
        u += more + 1;
    }
    return end;
}

// A name as a fault message shows it: at most 40 bytes.
int Shown(unsigned length)
{
    return static_cast<int>(length < 40 ? length : 40);
}

} // namespace

bool StringPairs::Add(const char *name, const char *value)
{
    return Add(StringView(name != nullptr ? name : "", name != nullptr ? static_cast<unsigned>(std::strlen(name)) : 0),
               StringView(value != nullptr ? value : "", value != nullptr ? static_cast<unsigned>(std::strlen(value)) : 0));
}

bool StringPairs::Add(StringView name, StringView value)
{
    StringPairs_Entry *entry = AddEntry();
    Store *store = entry != nullptr ? StoreAt(m_count - 1) : nullptr;
    if (store == nullptr) {
        if (entry != nullptr) {
            --m_count;
        }
        return false;
    }
    name.CopyTo(store->name);
    value.CopyTo(store->value);
    entry->name = store->name;
    entry->value = store->value;
    return true;
}

StringPairs_Entry *StringPairs::AddNewEntry()
{
    if (m_entries.Add(StringPairs_Entry()) == 0) {
        return nullptr;
    }
    return &m_entries[m_count++];
}

StringPairs::Store *StringPairs::StoreAt(unsigned i) const
{
    while (m_stores.Count() <= i) {
        Store *store = new Store;
        if (m_stores.Add(store) == 0) {
            delete store;
            return nullptr;
        }
    }
    return m_stores[i];
}

int StringPairs::Find(const char *name, unsigned length) const
{
    for (unsigned i = 0; i < m_count; ++i) {
        if (m_entries[i].name.EqualsNoCase(name, length)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

StringView StringPairs::Value(const char *name, unsigned length) const
{
    const int i = Find(name, length);
    return i < 0 ? StringView() : m_entries[static_cast<unsigned>(i)].value;
}

const StringDyn &StringPairs::Get(const char *name) const
{
    return name == nullptr ? EmptyString : Get(name, static_cast<unsigned>(std::strlen(name)));
}

const StringDyn &StringPairs::Get(const char *name, unsigned length) const
{
    const int found = Find(name, length);
    if (found < 0) {
        return EmptyString;
    }
    const unsigned i = static_cast<unsigned>(found);
    Store *store = StoreAt(i);
    if (store == nullptr) {
        return EmptyString;
    }
    StringPairs_Entry &entry = m_entries[i];
    if (entry.value.Data() != store->value.CStr() || entry.value.Length() != store->value.Length()) {
        entry.value.CopyTo(store->value);
        entry.value = store->value;
    }
    return store->value;
}

void SimpleXML::Release()
{
    m_attributes.Release();
    m_name = StringDyn();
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

void SimpleXML::Fault(const char *at, const char *format, ...)
{
    if (!m_error.IsEmpty()) {
        return;
    }
    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    m_error.Assign(message);
    m_errorLine = LineAt(at);
}

void SimpleXML::ReportBroken(const char *path, int line, const char *consequence) const
{
    StringDyn subject(path != nullptr ? path : "");
    subject.Append(":");
    char number[16];
    std::snprintf(number, sizeof number, "%d", line);
    subject.Append(number);
    Report(subject.CStr(), "%s; %s", m_error.CStr(), consequence);
}

int SimpleXML::LineAt(const char *at) const
{
    int line = 1;
    for (const char *c = m_begin; c < at; ++c) {
        if (*c == '\n' || (*c == '\r' && c[1] != '\n')) {
            ++line;
        }
    }
    return line;
}

bool SimpleXML::Parse(const char *text)
{
    return Parse(text, text != nullptr ? std::strlen(text) : 0);
}

// The whole reading loop is compiled as one piece, every construct's reader
// inlined into it: no calls but the callbacks' between two tags.
#if defined(__GNUC__)
__attribute__((flatten))
#endif
bool SimpleXML::Parse(const char *text, size_t length)
{
    m_error.Clear();
    m_errorLine = 0;
    m_open.clear();
    m_sawRoot = false;
    m_inProlog = true;
    m_done = false;
    m_rootClosed = false;
    m_depth = 0;
    m_name.Clear();
    m_text.Clear();
    m_attributes.Clear();
    if (text == nullptr) {
        return false;
    }
    // A zero among the bytes ends the text there; the first byte that is not
    // UTF-8 ends the reading at the tag or text that holds it.
    const char *zero = static_cast<const char *>(std::memchr(text, 0, length));
    m_end = zero != nullptr ? zero : text + length;
    m_stop = FindNonUtf8(text, m_end);
    m_begin = text;
    m_tagStart = text;
    m_lineScan = text;
    m_line = 1;
    const char *p = text;
    while (p != nullptr && !m_done && p <= m_stop) {
        const char *open = nullptr;
        if (m_inProlog) {
            open = Find(p, m_end, '<');
        } else {
            // Text up to the next tag, with its line ends folded when it has a CR.
            const char *from = p;
            if (m_skipBlankText) {
                while (Is(*from, kBlank)) {
                    ++from;
                }
                if (*from == '<') {
                    if (from > m_stop) {
                        break; // a construct that starts past bad bytes is not read
                    }
                    m_tagStart = from;
                    p = ReadTag(from + 1);
                    continue;
                }
                // Blanks before the text proper: a CR among them sends it the slow way.
                if (std::memchr(p, '\r', static_cast<size_t>(from - p)) != nullptr) {
                    from = p;
                }
            }
            open = FindTextEnd(from, m_end);
            if (*open == '<') {
                if (open > p) {
                    m_tagStart = open;
                    OnText(StringView(p, static_cast<unsigned>(open - p)));
                }
            } else if (open < m_end) {
                open = Find(open, m_end, '<');
                if (open != nullptr) {
                    m_tagStart = open;
                    m_text.Clear();
                    AppendLines(m_text, p, open);
                    OnText(m_text);
                }
            } else {
                open = nullptr;
            }
        }
        if (open == nullptr) {
            break; // text that no tag follows is never delivered
        }
        if (open > m_stop) {
            break;
        }
        m_tagStart = open;
        p = ReadTag(open + 1);
    }
    // The first fault met on the way stands; then bad bytes, then where the
    // text ended.
    if (m_stop < m_end) {
        Fault(m_stop, "bytes that are not UTF-8 text");
    } else if (zero != nullptr) {
        Fault(zero, "a zero byte: this is not a text file");
    } else if (p == nullptr) {
        Fault(m_tagStart, "the text ends inside a tag");
    } else if (!m_open.empty()) {
        const OpenElement &open = m_open.back();
        Fault(open.name - 1, "element <%.*s> is not closed", Shown(open.length), open.name);
    } else if (!m_sawRoot) {
        Fault(m_end, "no root element: this is not an XML document");
    }
    // The text belongs to the caller and may go once Parse returns.
    m_tagStart = nullptr;
    m_lineScan = nullptr;
    m_open.clear();
    if (m_rootClosed && m_error.IsEmpty()) {
        OnDocumentEnd();
    }
    return m_error.IsEmpty();
}

const char *SimpleXML::ReadTag(const char *p)
{
    if (p >= m_end) {
        return nullptr;
    }
    m_inProlog = false;
    switch (*p) {
    case '/':
        return ReadEndTag(p + 1);
    case '?':
        return SkipDeclaration(p + 1, false);
    case '!':
        if (StartsWith(p, m_end, "!--", 3)) {
            return SkipComment(p + 3);
        }
        if (StartsWith(p, m_end, "![CDATA[", 8)) {
            return ReadVerbatim(p + 8);
        }
        if (StartsWith(p, m_end, "!DOCTYPE", 8)) {
            return SkipDeclaration(p + 8, true);
        }
        break;
    default:
        break;
    }
    // The first byte belongs to the name whatever it is.
    const char *name = p++;
    m_attributes.Clear();
    if (*name == '\r' && p < m_end && *p == '\n') {
        ++p;
    }
    p = ScanTo<kNameEnd>(p, m_end);
    StringView nameView(name, static_cast<unsigned>(p - name));
    m_rawName = OpenElement{name, static_cast<unsigned>(p - name)};
    if (*name == '\r') {
        m_name.Clear();
        AppendLines(m_name, name, p);
        nameView = m_name;
    }
    // At the blank, "/" or ">" that ended the name: the rest of the tag.
    return ReadAttributes(p, nameView);
}

const char *SimpleXML::ReadAttributes(const char *p, StringView name)
{
    for (;;) {
        while (Is(*p, kBlank)) {
            ++p;
        }
        if (*p == '>') {
            m_sawRoot = true;
            if (m_open.size() >= static_cast<size_t>(kMaxDepth)) {
                Fault(m_rawName.name - 1, "elements nested deeper than %d", kMaxDepth);
                m_done = true;
                return p + 1;
            }
            m_open.push_back(m_rawName);
            ++m_depth;
            OnElementStart(name, m_attributes);
            return p + 1;
        }
        if (*p == '/') {
            return EndEmptyTag(p + 1, name);
        }
        if (p >= m_end) {
            return nullptr;
        }
        // The name: its first byte, then up to a blank or "=".
        const char *attribute = p++;
        p = ScanTo<kAttrEnd>(p, m_end);
        const char *attributeEnd = p;
        if (*p != '=') {
            p = Find(p, m_end, '=');
            if (p == nullptr) {
                return nullptr;
            }
        }
        ++p;
        while (*p != '"' && *p != '\'') {
            if (p >= m_end) {
                return nullptr;
            }
            ++p;
        }
        const char quote = *p++;
        // Most values are short and plain: one look at each byte finds the quote.
        const char *plain =
            quote == '"' ? ScanTo<kValueEnd1>(p, m_end) : ScanTo<kValueEnd2>(p, m_end);
        // Beyond the limit the value is still read, into scratch space, and dropped.
        StringPairs_Entry *entry = m_attributes.Count() < kMaxAttributes ? m_attributes.AddEntry() : nullptr;
        if (*plain == quote) {
            if (entry != nullptr) {
                entry->name = StringView(attribute, static_cast<unsigned>(attributeEnd - attribute));
                entry->value = StringView(p, static_cast<unsigned>(plain - p));
            }
            p = plain + 1;
            continue;
        }
        StringPairs::Store *store = entry != nullptr ? m_attributes.StoreAt(m_attributes.Count() - 1) : nullptr;
        StringDyn &value = store != nullptr ? store->value : m_text;
        p = DecodeValue(p, plain, quote, value);
        if (entry != nullptr) {
            entry->name = StringView(attribute, static_cast<unsigned>(attributeEnd - attribute));
            entry->value = store != nullptr ? StringView(value) : StringView();
        }
        if (p == nullptr) {
            return nullptr;
        }
    }
}

const char *SimpleXML::DecodeValue(const char *p, const char *plain, char quote, StringDyn &value)
{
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
    const char *close = ScanTo<kTagClose>(p, m_end);
    StringView name(p, static_cast<unsigned>(close - p));
    if (*close != '>') {
        close = Find(close, m_end, '>');
        if (close == nullptr) {
            return nullptr;
        }
        m_name.Clear();
        AppendLines(m_name, p, close);
        name = m_name;
    }
    // The name as written, without the blanks allowed before the ">".
    const char *rawEnd = close;
    while (rawEnd > p && Is(rawEnd[-1], kBlank)) {
        --rawEnd;
    }
    const unsigned rawLength = static_cast<unsigned>(rawEnd - p);
    if (m_open.empty()) {
        Fault(m_tagStart, "end tag </%.*s> without an open element", Shown(rawLength), p);
        m_done = true;
        return close + 1;
    }
    const OpenElement open = m_open.back();
    if (open.length != rawLength || std::memcmp(open.name, p, rawLength) != 0) {
        Fault(m_tagStart, "end tag </%.*s> does not match <%.*s> of line %d", Shown(rawLength), p,
              Shown(open.length), open.name, LineAt(open.name));
        m_done = true;
        return close + 1;
    }
    m_open.pop_back();
    --m_depth;
    if (m_depth == 0) {
        m_done = true;
        m_rootClosed = true;
    }
    OnElementEnd(name);
    return close + 1;
}

const char *SimpleXML::EndEmptyTag(const char *p, StringView name)
{
    // The "/" takes the character after it, whatever it is.
    if (p >= m_end) {
        return nullptr;
    }
    p += (*p == '\r' && p + 1 < m_end && p[1] == '\n') ? 2 : 1;
    m_sawRoot = true;
    OnElementStart(name, m_attributes);
    OnElementEnd(name);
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
            const char *end = close - 2;
            const char *blank = p;
            while (blank < end && Is(*blank, kBlank)) {
                ++blank;
            }
            if (m_skipBlankText && blank == end) {
                return close + 1;
            }
            if (std::memchr(p, '\r', static_cast<size_t>(end - p)) == nullptr) {
                OnText(StringView(p, static_cast<unsigned>(end - p)));
            } else {
                m_text.Clear();
                AppendLines(m_text, p, end);
                OnText(m_text);
            }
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
