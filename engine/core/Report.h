// Problems the user should hear about: a missing or damaged file, a save that
// failed, a device that could not be opened. Each is one line on stderr in one
// format, "<program>: <subject>: <message>", where the subject is usually the
// file's path. Reports with the same subject and message are printed once for
// the life of the program, so a failure met on every frame does not flood.
#pragma once

namespace Tolva {

// The program name that starts every line ("snapmaw" in the game; the engine
// defaults to "tolva").
void SetReportProgram(const char *name);

// Where report lines go instead of stderr (tests); null restores stderr. The
// line passed has no trailing newline.
using ReportSink = void (*)(const char *line);
void SetReportSink(ReportSink sink);

// Prints "<program>: <subject>: <message>" once per subject and message.
// A null or empty subject leaves out that part.
void Report(const char *subject, const char *format, ...) __attribute__((format(printf, 2, 3)));

// How many reports were made so far, printed or not: a caller that only adds
// a general word after a loader tells by it whether the loader already spoke.
unsigned ReportCalls();

// Forgets which reports were printed (tests, and a content reload that should
// speak again about a file that is still broken).
void ResetReports();

} // namespace Tolva
