#include "engine/layout/Macros.h"

#include "engine/core/Array.h"

#include <cstring>
#include <utility>

namespace Tolva {

namespace {

// Bounds that keep a hostile file from expanding without end: the largest
// text a substitution may produce, and how often the bodies are run over.
// A single text (a body or the file) never grows past kMaxExpandedLength, one
// file's whole expansion writes at most kExpansionBudget bytes, and a file
// keeps at most kMaxMacros definitions (further ones are only removed).
constexpr unsigned kMaxExpandedLength = 1024u * 1024u;
constexpr size_t kExpansionBudget = 8u * 1024u * 1024u;
constexpr unsigned kMaxMacros = 1024;
constexpr unsigned kMaxBodyRounds = 256;
constexpr unsigned kMaxArguments = 10;
// Longer names are not macro names: such definitions are removed but unused.
constexpr unsigned kMaxNameLength = 64;

bool IsNameEnd(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == 0;
}

bool IsLineBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r';
}

bool StartsWith(const char *text, const char *word)
{
    return std::strncmp(text, word, std::strlen(word)) == 0;
}

// A substring search with the contract of strstr whose cost is what it reads
// up to the match, also where the C library's search is checked or measured
// as a whole text on every call.
const char *Search(const char *text, const char *part)
{
    if (part[0] == 0) {
        return text;
    }
    for (const char *p = std::strchr(text, part[0]); p != nullptr; p = std::strchr(p + 1, part[0])) {
        size_t i = 1;
        while (part[i] != 0 && p[i] == part[i]) {
            ++i;
        }
        if (part[i] == 0) {
            return p;
        }
    }
    return nullptr;
}

// Finds "#enddef" at or after `from`; answers its position or -1.
long FindEnd(const StringDyn &text, unsigned from)
{
    const char *found = Search(text.CStr() + from, "#enddef");
    return found == nullptr ? -1 : static_cast<long>(found - text.CStr());
}

// The body with $0, $1, ... replaced by the arguments. Answers false, with
// the body half done, when the result could grow past the size bound: the
// growth is checked before each replacement is made, so a long argument used
// many times never builds a huge text.
bool ExpandArguments(StringDyn &body, const StringDyn *arguments, unsigned count)
{
    char marker[4];
    for (unsigned i = 0; i < count; ++i) {
        marker[0] = '$';
        marker[1] = static_cast<char>('0' + i);
        marker[2] = 0;
        size_t uses = 0;
        for (const char *at = Search(body.CStr(), marker); at != nullptr; at = Search(at + 2, marker)) {
            ++uses;
        }
        if (static_cast<size_t>(body.Length()) + uses * arguments[i].Length() > kMaxExpandedLength) {
            return false;
        }
        body.ReplaceAll(marker, arguments[i].CStr(), Search);
    }
    return true;
}

// SubstituteDefine, charging what it reads and writes to `budget`; once the
// budget would be exceeded the target is left as it is.
unsigned Substitute(StringDyn &target, const define &macro, size_t &budget);

} // namespace

unsigned SubstituteDefine(StringDyn &target, const define &macro)
{
    size_t budget = kExpansionBudget;
    return Substitute(target, macro, budget);
}

namespace {

unsigned Substitute(StringDyn &target, const define &macro, size_t &budget)
{
    const unsigned nameLength = macro.name.Length();
    // Searching costs what it reads; once the budget is spent nothing more is
    // searched or written.
    const size_t scan = static_cast<size_t>(target.Length()) + 1;
    if (nameLength == 0 || nameLength > kMaxNameLength || target.Length() == 0 || budget < scan) {
        return 0;
    }
    budget -= scan;
    const char *text = target.CStr();
    const unsigned length = target.Length();
    StringDyn out;
    unsigned count = 0;
    unsigned at = 0; // where the unsearched rest of the target begins
    while (at < length) {
        const char *hit = Search(text + at, macro.name.CStr());
        if (hit == nullptr) {
            break;
        }
        const unsigned start = static_cast<unsigned>(hit - text);
        unsigned end = start + nameLength; // one past what the use consumes
        StringDyn expansion(macro.body);
        if (end < length && text[end] == '(') {
            // Raw arguments up to the first ')', cut at each ','. Without a
            // ')', the use runs to the end of the text, and only pieces that a
            // ',' closes are arguments.
            StringDyn arguments[kMaxArguments];
            unsigned argumentCount = 0;
            unsigned piece = end + 1;
            unsigned i = piece;
            bool closed = false;
            for (; i < length; ++i) {
                if (text[i] == ')' || text[i] == ',') {
                    if (argumentCount < kMaxArguments) {
                        arguments[argumentCount++].Assign(text + piece, i - piece);
                    }
                    piece = i + 1;
                    if (text[i] == ')') {
                        closed = true;
                        break;
                    }
                }
            }
            end = closed ? i + 1 : length;
            if (!ExpandArguments(expansion, arguments, argumentCount)) {
                break; // too large: the rest stays as it is
            }
        }
        if (out.Length() + (start - at) + expansion.Length() > kMaxExpandedLength) {
            break; // the rest stays as it is
        }
        AppendGrowing(out, text + at, start - at);
        AppendGrowing(out, expansion.CStr(), expansion.Length());
        at = end;
        ++count;
    }
    if (count == 0) {
        return 0;
    }
    if (at < length) {
        AppendGrowing(out, text + at, length - at);
    }
    if (out.Length() > budget) {
        return 0;
    }
    budget -= out.Length();
    target = std::move(out);
    return count;
}

} // namespace

void ExpandDefines(StringDyn &text)
{
    Array<define *, DeletePolicy_Delete> macros;

    // Collect the definitions, copying the rest of the text onto itself.
    const unsigned length = text.Length();
    char *buffer = text.Buffer();
    unsigned write = 0;
    unsigned read = 0;
    while (read < length) {
        if (buffer[read] != '#' || !StartsWith(buffer + read + 1, "define")) {
            buffer[write++] = buffer[read++];
            continue;
        }
        define *macro = new define;
        // The name starts after "#define" and one separating character.
        unsigned nameStart = read + 8 <= length ? read + 8 : length;
        unsigned nameEnd = nameStart;
        while (nameEnd < length && !IsNameEnd(buffer[nameEnd])) {
            ++nameEnd;
        }
        macro->name.Assign(buffer + nameStart, nameEnd - nameStart);
        unsigned bodyStart = nameEnd;
        while (bodyStart < length && IsLineBlank(buffer[bodyStart])) {
            ++bodyStart;
        }
        const long endMark = FindEnd(text, bodyStart);
        if (endMark < 0) {
            // No end: an empty macro, and the text after it is kept.
            read = bodyStart;
        } else {
            unsigned bodyEnd = static_cast<unsigned>(endMark);
            // The line break right before "#enddef" is not part of the body.
            if (bodyEnd > bodyStart && buffer[bodyEnd - 1] == '\n') {
                --bodyEnd;
            }
            if (bodyEnd > bodyStart && buffer[bodyEnd - 1] == '\r') {
                --bodyEnd;
            }
            macro->body.Assign(buffer + bodyStart, bodyEnd - bodyStart);
            read = static_cast<unsigned>(endMark) + 7;
        }
        if (macros.Count() >= kMaxMacros || macros.Add(macro) == 0) {
            delete macro;
        }
    }
    text.Truncate(write);

    const unsigned n = macros.Count();
    if (n == 0) {
        return;
    }

    // Each body sees the macros defined before it. Restart from the first
    // macro whenever one made a substitution, for a bounded number of rounds.
    size_t budget = kExpansionBudget;
    unsigned rounds = 0;
    for (unsigned i = 0; i + 1 < n && rounds < kMaxBodyRounds;) {
        unsigned made = 0;
        for (unsigned later = i + 1; later < n; ++later) {
            made += Substitute(macros[later]->body, *macros[i], budget);
        }
        if (made != 0) {
            ++rounds;
            i = 0;
        } else {
            ++i;
        }
    }

    for (unsigned i = 0; i < n; ++i) {
        Substitute(text, *macros[i], budget);
    }
}

} // namespace Tolva
