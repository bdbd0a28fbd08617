// The browser build's compressed sound effects: its content holds them as
// Ogg Vorbis under their WAV names (Emscripten's OpenAL takes PCM only).
#pragma once

#include <cstddef>
#include <vector>

namespace Tolva {

// The longest effect decoded, in seconds; a longer stream is refused.
constexpr unsigned kMaxDecodedSoundSeconds = 60;

// Decodes `size` bytes of Ogg Vorbis (1 or 2 channels, 1000..384000 Hz) into
// `wav`: a PCM WAV file of 16-bit samples, which ReadWavLayout accepts.
// Answers false and leaves `wav` empty for bytes that do not start an Ogg
// stream, a stream that does not decode, or one longer than the limit.
// Reads nothing outside the bytes, whatever they hold.
bool DecodeCompressedSound(const unsigned char *bytes, size_t size, std::vector<unsigned char> &wav);

} // namespace Tolva
