// Reading a decimal number from text, as std::strtod reads it.
#pragma once

namespace Tolva {

// The same answer and end as std::strtod(text, end) for every text. The
// browser build's C library reads numbers an order of magnitude slower than
// the desktop's, and layouts read their variables every frame, so there the
// usual short numbers ("0.500000") are read directly, exactly as strtod
// rounds them; everything else goes to strtod.
double ReadDouble(const char *text, char **end = nullptr);

// The direct way: plain decimals of at most 15 significant digits, without
// an exponent, after optional white space and sign. Both the digits and the
// power of ten are exact doubles, so one division rounds as strtod does.
// Answers false, leaving `value` and `stop` as they were, for anything else.
bool ReadShortDecimal(const char *text, double &value, const char *&stop);

} // namespace Tolva
