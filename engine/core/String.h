// Tolva::TString / Tolva::StringDyn: the engine's 8-bit string with a 32-byte
// growth step, formatting, number conversions and whole-file load and save.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/FileRead.h"

#include <cstdarg>

namespace Tolva {

template <class C, class Alloc>
class TString : public Alloc {
public:
    // A substring search with the contract of strstr.
    using SearchFunction = const C *(*)(const C *, const C *);

    constexpr TString() noexcept : Alloc(&s_zero) {}
    TString(const C *text); // NOLINT: implicit on purpose, strings are built from literals
    TString(const TString &other);
    TString(TString &&other) noexcept;
    TString &operator=(const TString &other);
    TString &operator=(TString &&other) noexcept;
    TString &operator=(const C *text);
    ~TString() override;

    const C *CStr() const { return this->m_data; }
    unsigned Length() const { return m_length; }
    unsigned Capacity() const { return this->m_capacity; }
    bool IsEmpty() const { return m_length == 0; }
    C operator[](unsigned i) const { return this->m_data[i]; }

    // Length 0; the buffer is kept.
    void Clear();
    // Makes room for n characters and terminates at n; answers n. The caller
    // owns the bytes before n and stores n as the length with Truncate.
    unsigned SetLength(unsigned n);
    // Cuts the text to n characters (n must not be above the length).
    void Truncate(unsigned n);
    // Sets the length to n after the caller wrote the bytes before n into
    // Buffer(); n must be below Capacity(). Inline for readers that fill
    // strings in place at every token.
    void SetWrittenLength(unsigned n)
    {
        m_length = n;
        this->m_data[n] = 0;
    }
    // Writable access to the buffer, valid up to Capacity() bytes.
    C *Buffer() { return this->m_data; }

    void Assign(const C *text);
    void Assign(const C *text, unsigned n);
    void Assign(const TString &other);
    void Append(const C *text);
    void Append(const C *text, unsigned n);
    void Append(const TString &other);
    void Insert(unsigned pos, const C *text);
    unsigned Erase(unsigned from, unsigned to);
    void ReplaceAll(const C *find, const C *replacement, SearchFunction search);
    bool CutAtLast(C ch);

    void Format(const char *fmt, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char *fmt, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char *fmt, va_list args) __attribute__((format(printf, 2, 0)));
    void AppendFormatV(const char *fmt, va_list args) __attribute__((format(printf, 2, 0)));

    bool Equals(const TString &other) const;
    bool EqualsNoCase(const C *text, unsigned n) const;
    int CompareNoCase(const C *text) const;

    long ToInt() const;
    double ToFloat() const;
    bool ToBool() const;

    // Reads a whole regular file of at most `maxSize` bytes; a UTF-16 file
    // (byte-order mark first) is narrowed to its low bytes. A failure other
    // than a missing file is reported; the string is then empty. `status`
    // (optional) tells a missing file from a refused one.
    bool LoadFromFile(const char *path, size_t maxSize = kFileLimit_Media, FileRead_Status *status = nullptr);
    bool SaveToFile(const char *path) const;

private:
    // Grows the buffer so that it holds n characters and the terminating zero.
    void Reserve(unsigned n);
    void FormatAt(unsigned start, const char *fmt, va_list args) __attribute__((format(printf, 3, 0)));
    // Where `text` points into our own buffer, its offset; otherwise -1.
    long OffsetOf(const C *text) const;

    unsigned m_length = 0;

    // The zero byte that every string without a buffer points at; never written.
    inline static C s_zero = 0;
};

using StringDyn = TString<char, AllocPolicy_Malloc<char, 32> >;

// Appends n bytes, doubling the room when it runs out instead of growing in
// 32-byte steps: for texts built up piece by piece, which would otherwise
// cost time quadratic in their length wherever the heap cannot grow a block
// in place.
void AppendGrowing(StringDyn &text, const char *bytes, unsigned n);

// The one shared empty string that every failed look-up answers.
extern const StringDyn EmptyString;

} // namespace Tolva
