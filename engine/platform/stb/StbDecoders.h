// The decoders over the stb single-file libraries (Debian's libstb-dev): the
// browser's glyphs, images and sound effects. Built on the desktop too, as
// the library tolva_stb, so that the tests and fuzz targets run them there.
#pragma once

#include "engine/graphics/GlyphFace.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Tolva {

struct Image;

// A face over stb_truetype. stb_truetype trusts every offset and count in a
// font file, so the file is checked before it reads any of it: the table
// directory and the tables it reads lie inside the file, the character map's
// search values and ranges, the glyph locations and every glyph's contours,
// points and components lie inside their tables, and composite glyphs
// neither nest too deep, nor refer to themselves, nor grow too large. A font
// that fails any check is no font. Only TrueType outlines are read; positioning
// tables are not (kerning comes from the "kern" table, as with FreeType).
std::unique_ptr<GlyphFace> OpenStbGlyphFace(const unsigned char *bytes, size_t size);

// PNG and JPEG over stb_image, with the same answers as the engine's
// DecodePng and DecodeJpeg (engine/graphics/Image.h) and the same limits
// checked before any pixel memory is taken.
bool StbDecodePng(const unsigned char *bytes, size_t size, Image &out);
bool StbDecodeJpeg(const unsigned char *bytes, size_t size, Image &out);
// What those two check before decoding: the bytes are a PNG (`png`) or a
// three-component JPEG whose chunks or tables fit the file and whose size is
// within the engine's limits; gives the size the header names.
bool StbCheckImage(const unsigned char *bytes, size_t size, bool png, int &width, int &height);
// The largest block stb_image asked for since the last call.
size_t StbTakeLargestDecoderRequest();

// The longest sound effect decoded, in seconds; a longer stream is refused.
constexpr unsigned kMaxDecodedSoundSeconds = 60;

// Decodes `size` bytes of Ogg Vorbis (1 or 2 channels, 1000..384000 Hz) into
// `wav`: a PCM WAV file of 16-bit samples, which ReadWavLayout accepts.
// Answers false and leaves `wav` empty for bytes that do not start an Ogg
// stream, a stream that does not decode, or one longer than the limit.
// Reads nothing outside the bytes, whatever they hold.
bool DecodeVorbisToWav(const unsigned char *bytes, size_t size, std::vector<unsigned char> &wav);

} // namespace Tolva
