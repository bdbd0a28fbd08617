#include "engine/core/Report.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace Tolva {

namespace {

struct ReportState {
    std::string program = "tolva";
    ReportSink sink = nullptr;
    std::set<std::string> printed;
    unsigned calls = 0;
};

// Never destroyed: stores that save in their destructors at program end may
// still have something to say after the other statics are gone.
ReportState &State()
{
    static ReportState *state = new ReportState;
    return *state;
}

// A bound on the remembered lines: a program that reports thousands of
// distinct problems has bigger troubles than repeats.
constexpr size_t kMaxRemembered = 4096;

} // namespace

void SetReportProgram(const char *name)
{
    State().program = name != nullptr ? name : "";
}

void SetReportSink(ReportSink sink)
{
    State().sink = sink;
}

void Report(const char *subject, const char *format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    ReportState &state = State();
    ++state.calls;
    std::string line = state.program;
    if (subject != nullptr && subject[0] != '\0') {
        line += ": ";
        line += subject;
    }
    line += ": ";
    line += message;
    if (state.printed.count(line) != 0) {
        return;
    }
    if (state.printed.size() < kMaxRemembered) {
        state.printed.insert(line);
    }
    if (state.sink != nullptr) {
        state.sink(line.c_str());
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

unsigned ReportCalls()
{
    return State().calls;
}

void ResetReports()
{
    State().printed.clear();
}

} // namespace Tolva
