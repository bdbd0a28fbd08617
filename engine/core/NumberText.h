// Reading a decimal number from text, as std::strtod reads it, and a colour:
// the one reader of each for the engine (layouts, particle files, models).
#pragma once

namespace Tolva {

// The same answer and end as std::strtod(text, end) for every text. Layouts
// read their variables every frame, and the browser's C library reads
// numbers an order of magnitude slower than the desktop's, so the usual
// short numbers ("0.500000") are read directly, exactly as strtod rounds
// them; everything else goes to strtod.
double ReadDouble(const char *text, char **end = nullptr);

// The direct way, for the text from [p, end): an optional sign, then digits
// with an optional fraction ("1.", ".5" too), not followed by an exponent or
// a hexadecimal mark. When the digits make an integer of at most 2^53 and
// the fraction has at most 22 digits, both it and the power of ten are exact
// doubles, so one division rounds as strtod does: answers where the number
// ends. Answers null, leaving `value` as it was, for anything else. No white
// space is skipped.
const char *ReadPlainDecimal(const char *p, const char *end, double &value);

// ReadPlainDecimal on a zero-ended text, after optional white space, as
// strtod reads it. Answers false, leaving `value` and `stop` as they were,
// for anything it does not take.
bool ReadShortDecimal(const char *text, double &value, const char *&stop);

// A colour "#rrggbb" or "#rrggbbaa" (hexadecimal channels), as layouts and
// particle files write it: fills the channels it reads (0..255) and leaves
// the others as they were (alpha stays opaque when given so).
void ReadColour(const char *text, unsigned (&channels)[4]);

} // namespace Tolva
