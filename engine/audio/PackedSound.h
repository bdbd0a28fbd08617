// How the platform's content holds sound effects. The desktop's holds the
// WAV files themselves; the browser's holds them compressed (Ogg Vorbis,
// since its OpenAL takes PCM only) under their WAV names.
#pragma once

#include <cstddef>
#include <vector>

namespace Tolva {

// Turns an effect file's bytes, as the platform's content holds them, into a
// WAV file's bytes in `wav`. Answers false, leaving `wav` empty, when the
// bytes are to be read as they are.
bool UnpackSound(const unsigned char *bytes, size_t size, std::vector<unsigned char> &wav);

} // namespace Tolva
