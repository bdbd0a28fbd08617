// The macro pass that layout files go through before they are parsed:
// "#define NAME" ... "#enddef" blocks are removed from the text, and every
// later use of NAME (or NAME(a,b,...), with $0, $1, ... in the body) is
// replaced by the body.
#pragma once

#include "engine/core/Diagnostics.h"
#include "engine/core/String.h"

#include <string>
#include <utility>
#include <vector>

namespace Tolva {

// One collected macro.
struct define {
    StringDyn name;
    StringDyn body;
    int line = 0;      // where "#define" stands in the written file (when lines are kept)
    int bodyLine = 0;  // where its body starts, and the line ends the body holds as written
    unsigned bodyLineEnds = 0;
    unsigned uses = 0; // how often it was substituted
};

// Where the lines of an expanded text came from: line n (1-based) of the
// expanded text stems from line SourceLine(n) of the file as written. The
// lines a macro use expands to belong to the lines of the macro's body (the
// first one too when the use starts its line; otherwise it stays the use's
// line), or to its "#define" line when arguments changed the body's lines.
class MacroLines {
public:
    int SourceLine(int expandedLine) const;
    // For a written line inside a macro's body: the line of the first use
    // that expanded it; 0 for any other line.
    int UseLine(int sourceLine) const;

    // lines[i] is the written line of expanded line i + 1 (a vector, which
    // grows by doubling: a file may expand to many lines); uses[i] the line
    // of the macro use it came from, or 0.
    std::vector<int> lines;
    std::vector<int> uses;
};

// Tells a layout's problems to `inner`: a problem at a line of a macro's
// body is told once (not once per use), with the line of the first use as a
// note.
class MacroDiagnostics : public Diagnostics {
public:
    MacroDiagnostics(Diagnostics *inner, const MacroLines *lines) : m_inner(inner), m_lines(lines) {}
    void Problem(Severity severity, int line, const char *message) override;
    void Uses(NameUse use, const char *name, int line) override { m_inner->Uses(use, name, line); }

private:
    Diagnostics *m_inner;
    const MacroLines *m_lines;
    std::vector<std::pair<int, std::string>> m_told;
};

// Expands every macro of the text in place.
void ExpandDefines(StringDyn &text);
// The same, also filling `lines` (unless null) and telling `check` (unless
// null) about macros without an end, uses with the wrong number of arguments
// and macros nobody uses.
void ExpandDefines(StringDyn &text, MacroLines *lines, Diagnostics *check);
// Replaces every use of `macro` in `target`; answers how many were replaced.
unsigned SubstituteDefine(StringDyn &target, const define &macro);

} // namespace Tolva
