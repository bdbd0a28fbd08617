#include "engine/layout/Macros.h"

#include "engine/core/Array.h"

#include <cstdio>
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

// Whether a line ends at `p`: LF, a lone CR, or the CR of CR LF counting
// only at its LF.
bool IsLineEnd(const char *p)
{
    return *p == '\n' || (*p == '\r' && p[1] != '\n');
}

unsigned CountLineEnds(const char *text, unsigned n)
{
    unsigned count = 0;
    for (unsigned i = 0; i < n; ++i) {
        count += IsLineEnd(text + i) ? 1u : 0u;
    }
    return count;
}

// How many arguments a body takes: one more than the highest $0..$9 in it.
unsigned ArgumentsTaken(const StringDyn &body)
{
    unsigned taken = 0;
    for (const char *at = std::strchr(body.CStr(), '$'); at != nullptr; at = std::strchr(at + 1, '$')) {
        if (at[1] >= '0' && at[1] <= '9' && static_cast<unsigned>(at[1] - '0') + 1 > taken) {
            taken = static_cast<unsigned>(at[1] - '0') + 1;
        }
    }
    return taken;
}

// Follows the written lines of a text through one substitution.
struct LineTracker {
    MacroLines *map;
    std::vector<int> out;
    std::vector<int> outUses;
    unsigned in = 0;        // the input line being read (0-based)
    bool lineBlank = true;  // nothing but blanks so far on the output line

    int Current() const { return LineAfter(0); }
    // The written line of the input line `ends` line ends further on.
    int LineAfter(unsigned ends) const
    {
        return in + ends < map->lines.size() ? map->lines[in + ends] : 0;
    }
    int CurrentUse() const { return in < map->uses.size() ? map->uses[in] : 0; }
    void Push(int line, int use)
    {
        out.push_back(line);
        outUses.push_back(use);
    }
    // Input text copied to the output.
    void Copy(const char *text, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i) {
            if (IsLineEnd(text + i)) {
                ++in;
                Push(Current(), CurrentUse());
                lineBlank = true;
            } else if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n') {
                lineBlank = false;
            }
        }
    }
    // Input text replaced by the expansion of `macro`.
    void Replace(unsigned inputLineEnds, const StringDyn &expansion, const define &macro)
    {
        const int use = Current();
        const unsigned ends = CountLineEnds(expansion.CStr(), expansion.Length());
        // Arguments that hold line ends move the body's lines: the "#define" line then.
        const bool asWritten = ends == macro.bodyLineEnds && macro.bodyLine > 0;
        if (lineBlank && !out.empty()) {
            out.back() = asWritten ? macro.bodyLine : macro.line;
            outUses.back() = use;
        }
        for (unsigned i = 1; i <= ends; ++i) {
            Push(asWritten ? macro.bodyLine + static_cast<int>(i) : macro.line, use);
        }
        in += inputLineEnds;
        lineBlank = false;
    }
};

// SubstituteDefine, charging what it reads and writes to `budget`; once the
// budget would be exceeded the target is left as it is. With `lines`, their
// map follows the substitution and `check` hears of wrong uses.
unsigned Substitute(StringDyn &target, define &macro, size_t &budget, MacroLines *lines = nullptr,
                    Diagnostics *check = nullptr);

} // namespace

unsigned SubstituteDefine(StringDyn &target, const define &macro)
{
    size_t budget = kExpansionBudget;
    define copy;
    copy.name.Assign(macro.name);
    copy.body.Assign(macro.body);
    return Substitute(target, copy, budget);
}

int MacroLines::UseLine(int sourceLine) const
{
    for (size_t i = 0; i < lines.size() && i < uses.size(); ++i) {
        if (lines[i] == sourceLine && uses[i] != 0) {
            return uses[i];
        }
    }
    return 0;
}

void MacroDiagnostics::Problem(Severity severity, int line, const char *message)
{
    const int use = m_lines != nullptr ? m_lines->UseLine(line) : 0;
    if (use == 0) {
        m_inner->Problem(severity, line, message);
        return;
    }
    for (const auto &told : m_told) {
        if (told.first == line && told.second == message) {
            return; // the same fault of the body, met at another use
        }
    }
    m_told.emplace_back(line, message);
    char note[48];
    std::snprintf(note, sizeof note, " (in the macro used at line %d)", use);
    m_inner->Problem(severity, line, (std::string(message) + note).c_str());
}

int MacroLines::SourceLine(int expandedLine) const
{
    if (expandedLine < 1 || lines.empty()) {
        return expandedLine;
    }
    const size_t i = static_cast<size_t>(expandedLine - 1);
    if (i < lines.size()) {
        return lines[i];
    }
    return lines.back() + static_cast<int>(i - (lines.size() - 1));
}

namespace {

unsigned Substitute(StringDyn &target, define &macro, size_t &budget, MacroLines *lines, Diagnostics *check)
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
    LineTracker tracker{lines, {}, {}, 0, true};
    if (lines != nullptr) {
        tracker.Push(lines->lines.empty() ? 1 : lines->lines[0], lines->uses.empty() ? 0 : lines->uses[0]);
    }
    const unsigned taken = check != nullptr ? ArgumentsTaken(macro.body) : 0;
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
            if (check != nullptr && lines != nullptr) {
                const int line = tracker.LineAfter(CountLineEnds(text + at, start - at));
                // "NAME()" passes no argument.
                const unsigned given = (argumentCount == 1 && arguments[0].IsEmpty()) ? 0 : argumentCount;
                if (!closed) {
                    check->Problemf(Severity_Error, line, "macro %s: the '(' of its arguments is never closed",
                                    macro.name.CStr());
                } else if (given != taken) {
                    check->Problemf(Severity_Error, line, "macro %s takes %u argument%s, given %u", macro.name.CStr(),
                                    taken, taken == 1 ? "" : "s", given);
                }
            }
            if (!ExpandArguments(expansion, arguments, argumentCount)) {
                break; // too large: the rest stays as it is
            }
        } else if (check != nullptr && lines != nullptr && taken > 0) {
            const int line = tracker.LineAfter(CountLineEnds(text + at, start - at));
            check->Problemf(Severity_Error, line, "macro %s takes %u argument%s, used without any", macro.name.CStr(),
                            taken, taken == 1 ? "" : "s");
        }
        if (out.Length() + (start - at) + expansion.Length() > kMaxExpandedLength) {
            break; // the rest stays as it is
        }
        if (lines != nullptr) {
            tracker.Copy(text + at, start - at);
            tracker.Replace(CountLineEnds(text + start, end - start), expansion, macro);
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
        if (lines != nullptr) {
            tracker.Copy(text + at, length - at);
        }
    }
    if (out.Length() > budget) {
        return 0;
    }
    budget -= out.Length();
    target = std::move(out);
    macro.uses += count;
    if (lines != nullptr) {
        lines->lines.swap(tracker.out);
        lines->uses.swap(tracker.outUses);
    }
    return count;
}

} // namespace

void ExpandDefines(StringDyn &text)
{
    ExpandDefines(text, nullptr, nullptr);
}

void ExpandDefines(StringDyn &text, MacroLines *lines, Diagnostics *check)
{
    Array<define *, DeletePolicy_Delete> macros;
    if (check != nullptr && lines == nullptr) {
        check = nullptr; // problems need their lines
    }
    int line = 1; // the written line at `read`
    if (lines != nullptr) {
        lines->lines.assign(1, 1);
        lines->uses.assign(1, 0);
    }

    // Collect the definitions, copying the rest of the text onto itself.
    const unsigned length = text.Length();
    char *buffer = text.Buffer();
    unsigned write = 0;
    unsigned read = 0;
    while (read < length) {
        if (buffer[read] != '#' || !StartsWith(buffer + read + 1, "define")) {
            if (lines != nullptr && IsLineEnd(buffer + read)) {
                ++line;
                lines->lines.push_back(line);
                lines->uses.push_back(0);
            }
            buffer[write++] = buffer[read++];
            continue;
        }
        define *macro = new define;
        macro->line = line;
        const unsigned defineStart = read;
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
            if (check != nullptr) {
                check->Problemf(Severity_Error, macro->line, "#define %s has no #enddef", macro->name.CStr());
                macro->uses = 1; // said once is enough
            }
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
            macro->bodyLine = line + static_cast<int>(CountLineEnds(buffer + defineStart, bodyStart - defineStart));
            macro->bodyLineEnds = CountLineEnds(macro->body.CStr(), macro->body.Length());
            read = static_cast<unsigned>(endMark) + 7;
        }
        line += static_cast<int>(CountLineEnds(buffer + defineStart, read - defineStart));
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
        Substitute(text, *macros[i], budget, lines, check);
    }
    if (check != nullptr) {
        for (unsigned i = 0; i < n; ++i) {
            if (macros[i]->uses == 0) {
                check->Problemf(Severity_Warning, macros[i]->line, "macro %s is defined but never used",
                                macros[i]->name.CStr());
            }
        }
    }
}

} // namespace Tolva
