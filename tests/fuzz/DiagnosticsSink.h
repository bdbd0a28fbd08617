// A Diagnostics for fuzz targets: takes every problem and name the content
// checker would collect, touches their text and keeps nothing.
#pragma once

#include "engine/core/Diagnostics.h"

namespace FuzzSupport {

class DiagnosticsSink : public Tolva::Diagnostics {
public:
    void Problem(Tolva::Severity, int line, const char *message) override { lines += line + (message[0] != 0); }
    void Uses(Tolva::NameUse, const char *name, int line) override { lines += line + (name[0] != 0); }
    long lines = 0;
};

} // namespace FuzzSupport
