// Reading a decimal number from text, as std::strtod reads it.
#pragma once

namespace Tolva {

// The same answer and end as std::strtod(text, end) for every text. The
// browser build's C library reads numbers an order of magnitude slower than
// the desktop's, and layouts read their variables every frame, so there the
// usual short numbers ("0.500000") are read directly, exactly as strtod
// rounds them; everything else goes to strtod.
double ReadDouble(const char *text, char **end = nullptr);

} // namespace Tolva
