/*
 * Implements a zero-terminated byte string with its own length and growing buffer. Assign, Append,
 * Insert, the format calls and LoadFromFile make room through Reserve and then write bytes, length
 * and terminator. A string without a buffer has capacity 0 and points at the shared s_zero, which
 * reads as empty text and must not be written, so writers check the capacity or reserve first.
 * Reserve may move the buffer, so a pointer into the text must not be kept across a call that
 * grows it.
 */
#include "engine/core/String.h"

#include "engine/core/FileRead.h"
#include "engine/core/NumberText.h"

#include <strings.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace Tolva {

const StringDyn EmptyString;

namespace {
// The longest file a string takes in: its length must fit the 32-bit count.
constexpr size_t kMaxLength = 0x7FFFFFFFu;
} // namespace

// Delegating to the default constructor first matters: Assign reads the capacity and length, which
// must already describe an empty string.
template <class C, class Alloc>
TString<C, Alloc>::TString(const C *text) : TString()
{
    Assign(text);
}

template <class C, class Alloc>
TString<C, Alloc>::TString(const TString &other) : TString()
{
    Assign(other);
}

// The default constructor runs first because the move assignment frees whatever buffer this string
// holds.
template <class C, class Alloc>
TString<C, Alloc>::TString(TString &&other) noexcept : TString()
{
    *this = std::move(other);
}

template <class C, class Alloc>
TString<C, Alloc> &TString<C, Alloc>::operator=(const TString &other)
{
    if (this != &other) {
        Assign(other);
    }
    return *this;
}

template <class C, class Alloc>
TString<C, Alloc> &TString<C, Alloc>::operator=(TString &&other) noexcept
{
    if (this != &other) {
        this->FreeBuffer();
        this->m_data = other.m_data;
        this->m_capacity = other.m_capacity;
        m_length = other.m_length;
        // The source gives up its buffer and returns to the shared zero byte, so the buffer has
        // one owner and the source stays usable as an empty string.
        other.m_data = &s_zero;
        other.m_capacity = 0;
        other.m_length = 0;
        if (this->m_capacity == 0) {
            this->m_data = &s_zero;
        }
    }
    return *this;
}

template <class C, class Alloc>
TString<C, Alloc> &TString<C, Alloc>::operator=(const C *text)
{
    Assign(text);
    return *this;
}

template <class C, class Alloc>
TString<C, Alloc>::~TString()
{
    // The allocation policy frees the buffer; the shared zero byte has capacity 0.
}

// Makes room for n bytes and a terminator, growing in whole steps and leaving m_length alone. With
// a step of 32, n = 10 needs 11 and gets 32, while n = 31 needs 32 and gets 64, since an exact
// multiple is still raised by one step.
template <class C, class Alloc>
void TString<C, Alloc>::Reserve(unsigned n)
{
    if (n >= 0xFFFFFFDFu) {
        std::abort(); // the capacity could not be expressed
    }
    const unsigned needed = n + 1;
    if (needed <= this->m_capacity) {
        return;
    }
    const unsigned step = Alloc::GrowthStep;
    const unsigned capacity = needed - (needed % step) + step;
    const bool hadBuffer = this->m_capacity != 0;
    if (!this->ResizeBuffer(capacity)) {
        // The rest of the engine relies on growth succeeding; carrying on would
        // write past the buffer.
        std::abort();
    }
    if (!hadBuffer) {
        this->m_data[0] = 0; // an empty string had no buffer of its own
    }
}

// Tells where text lies inside this string's buffer, or -1 when it lies elsewhere. Assign and
// Append ask before Reserve, because afterwards the old pointer may be stale while the offset can
// still be added to the new m_data.
template <class C, class Alloc>
long TString<C, Alloc>::OffsetOf(const C *text) const
{
    if (this->m_capacity == 0 || text == nullptr) {
        return -1;
    }
    // Compare as integers: relational comparison of unrelated pointers is unspecified.
    const auto begin = reinterpret_cast<uintptr_t>(this->m_data);
    const auto at = reinterpret_cast<uintptr_t>(text);
    if (at < begin || at >= begin + this->m_capacity * sizeof(C)) {
        return -1;
    }
    return static_cast<long>((at - begin) / sizeof(C));
}

// Empties the text but keeps the buffer, so later assignments can reuse it.
template <class C, class Alloc>
void TString<C, Alloc>::Clear()
{
    m_length = 0;
    if (this->m_capacity != 0) {
        this->m_data[0] = 0;
    }
}

// Reserves room and puts a terminator at n, but does not change m_length. Callers that fill the
// bytes themselves must set the length afterwards, as LoadFromFile does directly and AppendGrowing
// does through Truncate.
template <class C, class Alloc>
unsigned TString<C, Alloc>::SetLength(unsigned n)
{
    Reserve(n);
    this->m_data[n] = 0;
    return n;
}

template <class C, class Alloc>
void TString<C, Alloc>::Truncate(unsigned n)
{
    // This bound keeps the terminator inside the buffer and also protects the shared zero byte,
    // whose capacity is 0. It does not compare n with the present length.
    if (n < this->m_capacity) {
        m_length = n;
        this->m_data[n] = 0;
    }
}

template <class C, class Alloc>
void TString<C, Alloc>::Assign(const C *text)
{
    Assign(text, text == nullptr ? 0u : static_cast<unsigned>(std::strlen(text)));
}

template <class C, class Alloc>
void TString<C, Alloc>::Assign(const C *text, unsigned n)
{
    if (n == 0 || text == nullptr) {
        Clear();
        return;
    }
    const long self = OffsetOf(text);
    Reserve(n);
    const C *source = self >= 0 ? this->m_data + self : text;
    // The source may overlap the destination when a string is assigned part of itself: taking 3
    // bytes from offset 2 of "abcdef" gives "cde". The terminator is written only after the move,
    // so it cannot damage the source.
    std::memmove(this->m_data, source, n * sizeof(C));
    m_length = n;
    this->m_data[n] = 0;
}

template <class C, class Alloc>
void TString<C, Alloc>::Assign(const TString &other)
{
    if (this != &other) {
        Assign(other.CStr(), other.Length());
    }
}

template <class C, class Alloc>
void TString<C, Alloc>::Append(const C *text)
{
    if (text != nullptr) {
        Append(text, static_cast<unsigned>(std::strlen(text)));
    }
}

template <class C, class Alloc>
void TString<C, Alloc>::Append(const C *text, unsigned n)
{
    if (n == 0 || text == nullptr) {
        return;
    }
    // The limit is the largest length that Reserve accepts; checking by subtraction avoids a sum
    // that wraps round.
    if (n > 0xFFFFFFDEu - m_length) {
        std::abort(); // the length could not be expressed
    }
    const long self = OffsetOf(text);
    Reserve(m_length + n);
    const C *source = self >= 0 ? this->m_data + self : text;
    std::memmove(this->m_data + m_length, source, n * sizeof(C));
    m_length += n;
    this->m_data[m_length] = 0;
}

template <class C, class Alloc>
void TString<C, Alloc>::Append(const TString &other)
{
    Append(other.CStr(), other.Length());
}

template <class C, class Alloc>
void TString<C, Alloc>::Insert(unsigned pos, const C *text)
{
    if (text == nullptr || text[0] == 0) {
        return;
    }
    if (pos >= m_length) {
        Append(text);
        return;
    }
    // Copy first: the text may lie inside this string.
    TString copy(text);
    const unsigned n = copy.Length();
    if (n > 0xFFFFFFDEu - m_length) {
        std::abort(); // the length could not be expressed
    }
    Reserve(m_length + n);
    // The extra byte moves the terminator along with the tail. Inserting "cd" at 2 in "abef"
    // shifts three bytes, "ef" and the zero, from 2 to 4, so no new terminator is needed.
    std::memmove(this->m_data + pos + n, this->m_data + pos, (m_length - pos + 1) * sizeof(C));
    std::memcpy(this->m_data + pos, copy.CStr(), n * sizeof(C));
    m_length += n;
}

// Removes the bytes from the lower position up to, but not including, the higher one, and answers
// how many went. Erase(1, 3) on "abcd" leaves "ad" and answers 2; positions past the end are
// clipped.
template <class C, class Alloc>
unsigned TString<C, Alloc>::Erase(unsigned from, unsigned to)
{
    if (from > to) {
        std::swap(from, to);
    }
    if (from >= m_length) {
        return 0;
    }
    if (to > m_length) {
        to = m_length;
    }
    const unsigned removed = to - from;
    std::memmove(this->m_data + from, this->m_data + to, (m_length - to + 1) * sizeof(C));
    m_length -= removed;
    return removed;
}

// Replaces the matches that search finds; it is called like strstr, with the remaining text and
// the text to find, and must answer a pointer into that text or null. Replacing "a" by "b" in
// "aaa" gives "bab": the middle byte is copied unsearched after the first replacement.
template <class C, class Alloc>
void TString<C, Alloc>::ReplaceAll(const C *find, const C *replacement, SearchFunction search)
{
    if (find == nullptr || replacement == nullptr || find[0] == 0 || search == nullptr) {
        return;
    }
    const unsigned findLength = static_cast<unsigned>(std::strlen(find));
    const unsigned replacementLength = static_cast<unsigned>(std::strlen(replacement));
    // Built into a new string in one pass, so many matches cost linear time.
    // After each replacement the byte that follows the match is copied as it
    // is: searching resumes one byte past the inserted text, so a match that
    // starts right after a replacement is left alone.
    TString out;
    unsigned pos = 0;
    unsigned replaced = 0;
    // A match at the very end leaves pos one past m_length, which must end the loop before search
    // is handed a pointer beyond the terminator.
    while (pos <= m_length) {
        const C *hit = search(this->m_data + pos, find);
        if (hit == nullptr) {
            break;
        }
        const unsigned at = static_cast<unsigned>(hit - this->m_data);
        AppendGrowing(out, this->m_data + pos, at - pos);
        AppendGrowing(out, replacement, replacementLength);
        pos = at + findLength;
        if (pos < m_length) {
            AppendGrowing(out, this->m_data + pos, 1);
        }
        ++pos;
        ++replaced;
    }
    if (replaced == 0) {
        return;
    }
    if (pos < m_length) {
        AppendGrowing(out, this->m_data + pos, m_length - pos);
    }
    // The find and replacement texts may point into this string, which therefore stays untouched
    // until the new text is complete.
    Assign(out);
}

// Cuts the text at the last ch, dropping ch itself too: "a/b/c" cut at '/' becomes "a/b". Without
// a match the text stays as it is and the answer is false.
template <class C, class Alloc>
bool TString<C, Alloc>::CutAtLast(C ch)
{
    for (unsigned i = m_length; i > 0; --i) {
        if (this->m_data[i - 1] == ch) {
            Truncate(i - 1);
            return true;
        }
    }
    return false;
}

// Formats over the text from start onwards, first into the room already there and, if that was too
// short, once more after growing. With capacity 32 and start 30, three bytes make a length of 33,
// so the first result is cut short and the second pass writes it again in full.
template <class C, class Alloc>
void TString<C, Alloc>::FormatAt(unsigned start, const char *fmt, va_list args)
{
    if (fmt == nullptr) {
        Clear();
        return;
    }
    va_list copy;
    // Formatting uses up an argument list, so each pass works on its own copy and args stays fresh
    // for the second.
    va_copy(copy, args);
    const size_t room = this->m_capacity > start ? this->m_capacity - start : 0;
    // With no room the formatter only counts, so the shared zero byte stays untouched.
    const int written = std::vsnprintf(room ? this->m_data + start : nullptr, room, fmt, copy);
    va_end(copy);
    if (written < 0) {
        // This C library answers -1 only for a formatting error, never for a short
        // buffer, so growing and retrying would never end: keep the text before `start`.
        Truncate(start);
        return;
    }
    const unsigned length = start + static_cast<unsigned>(written);
    // Equality is not enough: the terminator needs a byte of its own beyond the text.
    if (length < this->m_capacity) {
        m_length = length;
        return;
    }
    Reserve(length);
    va_copy(copy, args);
    const int again = std::vsnprintf(this->m_data + start, this->m_capacity - start, fmt, copy);
    va_end(copy);
    if (again < 0) {
        Truncate(start);
        return;
    }
    const unsigned final = start + static_cast<unsigned>(again);
    // The second pass may answer a different length than the first, so the length is checked again
    // and held within the buffer.
    if (final < this->m_capacity) {
        m_length = final;
    } else {
        m_length = this->m_capacity - 1;
        this->m_data[m_length] = 0;
    }
}

template <class C, class Alloc>
void TString<C, Alloc>::FormatV(const char *fmt, va_list args)
{
    FormatAt(0, fmt, args);
}

template <class C, class Alloc>
void TString<C, Alloc>::AppendFormatV(const char *fmt, va_list args)
{
    FormatAt(m_length, fmt, args);
}

template <class C, class Alloc>
void TString<C, Alloc>::Format(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

template <class C, class Alloc>
void TString<C, Alloc>::AppendFormat(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    AppendFormatV(fmt, args);
    va_end(args);
}

template <class C, class Alloc>
bool TString<C, Alloc>::Equals(const TString &other) const
{
    return m_length == other.m_length && std::memcmp(this->m_data, other.m_data, m_length) == 0;
}

// The lengths must match before any byte is compared, so a mere prefix is not equal. Two empty
// texts are equal even when text is null.
template <class C, class Alloc>
bool TString<C, Alloc>::EqualsNoCase(const C *text, unsigned n) const
{
    if (m_length != n) {
        return false;
    }
    if (n == 0) {
        return true;
    }
    return text != nullptr && strncasecmp(this->m_data, text, n) == 0;
}

template <class C, class Alloc>
int TString<C, Alloc>::CompareNoCase(const C *text) const
{
    // A null text sorts before every string, the empty one included.
    if (text == nullptr) {
        return 1;
    }
    return strcasecmp(this->m_data, text);
}

template <class C, class Alloc>
long TString<C, Alloc>::ToInt() const
{
    return std::atol(this->m_data);
}

template <class C, class Alloc>
double TString<C, Alloc>::ToFloat() const
{
    return ReadDouble(this->m_data);
}

// Decides by the first character alone for '1', 'J' and 'Y' in either case, so "yes" and "10" are
// true. Otherwise only the whole word "true" counts, in any case; an empty string is false.
template <class C, class Alloc>
bool TString<C, Alloc>::ToBool() const
{
    switch (this->m_data[0]) {
    case '1':
    case 'J':
    case 'Y':
    case 'j':
    case 'y':
        return true;
    default:
        return m_length == 4 && strncasecmp(this->m_data, "true", 4) == 0;
    }
}

// Replaces the text with a file's bytes, narrowing UTF-16 marked by a byte order mark to one byte
// per unit. The old text is gone even when loading fails, and a file holding nothing but the mark
// counts as a failure.
template <class C, class Alloc>
bool TString<C, Alloc>::LoadFromFile(const char *path, size_t maxSize, FileRead_Status *status)
{
    Clear();
    size_t fileSize = 0;
    // Opened without waiting and checked to be a regular file of a sane size
    // before anything is allocated; a pipe, folder or huge file is refused.
    const int fd = OpenRegularFile(path, maxSize < kMaxLength ? maxSize : kMaxLength, &fileSize, status);
    if (fd < 0) {
        return false;
    }
    bool ok = false;
    unsigned size = static_cast<unsigned>(fileSize);
    int utf16 = 0; // 1 little-endian, 2 big-endian
    SetLength(size);
    if (ReadExactly(fd, this->m_data, size, path)) {
        unsigned skip = 0;
        if (size >= 2) {
            const unsigned char first = static_cast<unsigned char>(this->m_data[0]);
            const unsigned char second = static_cast<unsigned char>(this->m_data[1]);
            if (first == 0xFF && second == 0xFE) {
                utf16 = 1;
            } else if (first == 0xFE && second == 0xFF) {
                utf16 = 2;
            }
            skip = utf16 != 0 ? 2u : 0u;
        }
        size -= skip;
        if (size > 0) {
            if (utf16 != 0) {
                const unsigned units = size / 2;
                // Picks the low byte of each unit: after FF FE, the bytes 41 00 are read at index
                // 2; after FE FF, the bytes 00 41 are read at index 3. Both give 0x41, and the
                // high byte is dropped.
                const unsigned low = skip + (utf16 == 1 ? 0u : 1u);
                for (unsigned i = 0; i < units; ++i) {
                    // Narrowing in place works because the index read always runs ahead of the
                    // index written.
                    this->m_data[i] = this->m_data[2 * i + low];
                }
                size = units;
            }
            m_length = size;
            this->m_data[size] = 0;
            ok = true;
        }
    }
    close(fd);
    if (!ok) {
        Clear();
        // Opening succeeded and set the status to Ok, so a failure after it must be recorded here.
        if (status != nullptr) {
            *status = FileRead_Failed;
        }
    }
    return ok;
}

// Writes the bytes unchanged, without a terminator, over whatever the file held. An empty string
// still creates or empties the file but answers false.
template <class C, class Alloc>
bool TString<C, Alloc>::SaveToFile(const char *path) const
{
    if (path == nullptr) {
        return false;
    }
    FILE *file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = m_length > 0 && std::fwrite(this->m_data, 1, m_length, file) == m_length;
    // Closing flushes buffered bytes, so a full disk may show only here; the file is closed even
    // when the write failed.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

// The member definitions live in this source file, so a further character type or allocation
// policy needs its own instantiation here to link.
template class TString<char, AllocPolicy_Malloc<char, 32> >;

// Appends with a capacity that doubles, so many small appends do not copy the whole text at every
// fixed step. The bytes must lie outside text, because SetLength can move the buffer before Append
// looks at them.
void AppendGrowing(StringDyn &text, const char *bytes, unsigned n)
{
    if (n == 0) {
        return;
    }
    const unsigned length = text.Length();
    if (n > 0xFFFFFFDEu - length) {
        std::abort(); // the length could not be expressed
    }
    if (length + n >= text.Capacity()) {
        const unsigned capacity = text.Capacity();
        // With length 10 and capacity 32, adding 30 bytes asks for 64, which Reserve rounds up to
        // 96 with a step of 32. From 0x40000000 on, growth is by small steps, so doubling cannot
        // overflow.
        unsigned room = capacity < 64u ? 64u : (capacity >= 0x40000000u ? capacity + 32u : capacity * 2u);
        if (room < length + n + 1) {
            room = length + n + 1;
        }
        text.SetLength(room - 1);
        // Restores the terminator at the old end, where Append continues.
        text.Truncate(length);
    }
    text.Append(bytes, n);
}

} // namespace Tolva
