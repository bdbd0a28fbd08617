// Opening a file to read it whole, safely whatever sits at the path: a named
// pipe or a device never blocks the game, a folder is refused, and a file
// larger than its kind may be is refused before anything is allocated. Every
// refusal except a missing file is reported (engine/core/Report.h); the caller
// decides whether a missing file is worth a word.
#pragma once

#include <cstddef>

namespace Tolva {

// The most bytes a file of each kind may hold; far above anything real, so a
// larger file is damage (or a trap) and is treated as unreadable.
constexpr size_t kFileLimit_Document = size_t(1) << 20; // settings, high scores
constexpr size_t kFileLimit_Text = size_t(16) << 20;    // layouts, particle files, res.xml
constexpr size_t kFileLimit_Media = size_t(256) << 20;  // models, images, sounds, fonts

enum FileRead_Status {
    FileRead_Ok = 0,
    FileRead_Missing = 1, // nothing at the path (not reported)
    FileRead_Failed = 2,  // there, but not readable as a file of this kind (reported)
};

// Opens `path` for reading without waiting: answers the descriptor of a
// regular file of 1 to `maxSize` bytes and its size, or -1. `status`
// (optional) tells a missing file from a refused one.
int OpenRegularFile(const char *path, size_t maxSize, size_t *size, FileRead_Status *status = nullptr);

// Reads exactly `size` bytes; answers false (and reports, naming `path`) when
// the file ends early or a read fails.
bool ReadExactly(int fd, void *bytes, size_t size, const char *path);

} // namespace Tolva
