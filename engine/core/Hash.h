// Name hashes: every identifier in data files and code is compared as one of
// these 32-bit values. The function and its table are part of the data contract:
// hash constants written into code must equal what loaders compute from files.
#pragma once

#include <cstdint>

namespace Tolva {

using NameHash = uint32_t;

// Every byte up to the terminating zero, or `maxBytes` bytes (0: no limit).
NameHash HashName(const char *text, unsigned maxBytes = 0);
// Like HashName with bit 5 of every byte cleared (a..z fold onto A..Z, and more).
NameHash HashNameNoCase(const char *text, unsigned maxBytes = 0);
// Stops at the first byte whose signed value is 32 or less: the word after a keyword.
NameHash HashToken(const char *text, unsigned maxBytes = 0);
// Stops at `stop` or at a byte whose signed value is below 32 (a space does not stop it).
NameHash HashUntil(const char *text, unsigned maxBytes, char stop);

} // namespace Tolva
