// The macro pass that layout files go through before they are parsed:
// "#define NAME" ... "#enddef" blocks are removed from the text, and every
// later use of NAME (or NAME(a,b,...), with $0, $1, ... in the body) is
// replaced by the body.
#pragma once

#include "engine/core/Diagnostics.h"
#include "engine/core/String.h"

#include <vector>

namespace Tolva {

// One collected macro.
struct define {
    StringDyn name;
    StringDyn body;
    int line = 0;      // where "#define" stands in the written file (when lines are kept)
    unsigned uses = 0; // how often it was substituted
};

// Where the lines of an expanded text came from: line n (1-based) of the
// expanded text stems from line SourceLine(n) of the file as written. The
// lines a macro use expands to all belong to the line of the use.
class MacroLines {
public:
    int SourceLine(int expandedLine) const;

    // lines[i] is the written line of expanded line i + 1 (a vector, which
    // grows by doubling: a file may expand to many lines).
    std::vector<int> lines;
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
