// Tolva::StringView: a run of characters that someone else owns, as a pointer
// and a length, with no terminating zero. It stays valid as long as the text
// it points into; readers hand these out so that nothing is copied until the
// caller decides to keep it.
#pragma once

#include "engine/core/Hash.h"
#include "engine/core/String.h"

#include <cstring>
#include <strings.h>

namespace Tolva {

class StringView {
public:
    constexpr StringView() = default;
    constexpr StringView(const char *data, unsigned length) : m_data(data), m_length(length) {}
    StringView(const StringDyn &text) : m_data(text.CStr()), m_length(text.Length()) {} // NOLINT: a string reads as its view

    const char *Data() const { return m_data; }
    unsigned Length() const { return m_length; }
    bool IsEmpty() const { return m_length == 0; }
    // The character at i, or 0 at or past the end.
    char operator[](unsigned i) const { return i < m_length ? m_data[i] : '\0'; }

    // The same bytes as the zero-terminated `text`.
    bool Equals(const char *text) const
    {
        return text != nullptr && std::strlen(text) == m_length && std::memcmp(m_data, text, m_length) == 0;
    }
    // The same n bytes as `text`, ignoring the case of A..Z.
    bool EqualsNoCase(const char *text, unsigned n) const
    {
        return m_length == n && (n == 0 || (text != nullptr && strncasecmp(m_data, text, n) == 0));
    }
    // HashName of the characters (which, like HashName, stops at a zero).
    NameHash Hash() const { return m_length == 0 ? HashName(nullptr) : HashName(m_data, m_length); }
    // A zero-terminated copy in `out`.
    void CopyTo(StringDyn &out) const
    {
        out.Assign(m_data, m_length);
    }

private:
    const char *m_data = "";
    unsigned m_length = 0;
};

} // namespace Tolva
