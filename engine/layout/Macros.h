// The macro pass that layout files go through before they are parsed:
// "#define NAME" ... "#enddef" blocks are removed from the text, and every
// later use of NAME (or NAME(a,b,...), with $0, $1, ... in the body) is
// replaced by the body.
#pragma once

#include "engine/core/String.h"

namespace Tolva {

// One collected macro.
struct define {
    StringDyn name;
    StringDyn body;
};

// Expands every macro of the text in place.
void ExpandDefines(StringDyn &text);
// Replaces every use of `macro` in `target`; answers how many were replaced.
unsigned SubstituteDefine(StringDyn &target, const define &macro);

} // namespace Tolva
