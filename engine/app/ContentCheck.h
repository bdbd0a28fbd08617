// The content checker: reads a content folder (res.xml, everything it lists,
// every layout and particle file) with the engine's own readers, without a
// display or a sound device, and reports each problem at its file and line.
#pragma once

#include "engine/core/Diagnostics.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Tolva {

struct ContentProblem {
    std::string file; // the path as checked: folder + file name
    int line = 0;     // 1-based; 0 for the whole file
    Severity severity = Severity_Error;
    std::string message;
};

// What the program's own code asks of its content, which no content file
// shows: null-terminated lists of resource ids it fetches and of layout
// variables it writes. Either may be null.
struct ContentCodeNames {
    const char *const *resources = nullptr;
    const char *const *variables = nullptr;
};

// Exit statuses of a check.
constexpr int kContentClean = 0;      // no error (warnings allowed)
constexpr int kContentErrors = 1;     // at least one error
constexpr int kContentUnreadable = 2; // the folder cannot be read at all

// Checks the whole folder and appends its problems, sorted by file and line.
// Answers one of the statuses above. Fills the resource registry with entries
// that note what is asked of them and never load (models ask for their
// textures through it), so it belongs in a process of its own (--check) or a
// test; it leaves the registry empty.
int CheckContentFolder(const char *folder, const ContentCodeNames &code, std::vector<ContentProblem> &problems);

// Checks one layout (.xml), particle (.pfx), texture (.png, .jpg) or sound
// file of the folder against the folder's res.xml, leaving the registry as it
// is (layouts fetch their pictures through it as when the game loads them).
// Answers kContentClean or kContentErrors.
int CheckContentFile(const char *folder, const char *fileName, const ContentCodeNames &code,
                     std::vector<ContentProblem> &problems);

// Prints "file:line: error: message" (or warning) for each problem, then the
// summary line; answers `status` unchanged.
int PrintContentProblems(const std::vector<ContentProblem> &problems, int status, FILE *out);

// CheckContentFolder and PrintContentProblems in one.
int CheckContent(const char *folder, const ContentCodeNames &code, FILE *out);

} // namespace Tolva
