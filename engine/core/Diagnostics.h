// What a content reader can tell about the file it reads, for the content
// checker: problems at lines of the file, and the names the file uses. The
// game passes no Diagnostics to its readers and so pays nothing for them.
#pragma once

namespace Tolva {

enum Severity {
    Severity_Warning = 0, // the game copes, by design, but it is likely a slip
    Severity_Error = 1,   // the content will not do what it says
};

// Kinds of names a content file refers to.
enum NameUse {
    NameUse_Texture = 0,
    NameUse_Font = 1,
    NameUse_Model = 2,
    NameUse_Sound = 3,
    NameUse_Music = 4,
    NameUse_VariableRead = 5,
    NameUse_VariableWritten = 6,
};

class Diagnostics {
public:
    virtual ~Diagnostics() = default;
    // A problem at `line` (1-based, in the file as its author wrote it; 0 when
    // it belongs to the whole file).
    virtual void Problem(Severity severity, int line, const char *message) = 0;
    // The file refers to `name` (a resource id or a variable) at `line`.
    virtual void Uses(NameUse /*use*/, const char * /*name*/, int /*line*/) {}

    // Problem with printf formatting.
    void Problemf(Severity severity, int line, const char *format, ...) __attribute__((format(printf, 4, 5)));
};

// Strict readings for checking: the whole text (blanks around it allowed) must
// be what is asked for.
// A finite decimal number.
bool IsNumberText(const char *text);
// The same for the `length` bytes at `text`.
bool IsNumberText(const char *text, unsigned length);
// A whole number with an optional sign.
bool IsIntegerText(const char *text);
// "#rrggbb" or "#rrggbbaa" in hexadecimal digits.
bool IsColourText(const char *text);

} // namespace Tolva
