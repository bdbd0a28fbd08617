// Glyphs over stb_truetype, after checking every part of the font file that
// it reads (see StbDecoders.h). Hinting is not done; advances are rounded to
// whole pixels as hinted FreeType advances are.
#include "engine/platform/stb/StbDecoders.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
// A system header: the functions it defines and leaves unused raise no
// warning.
#include <stb_truetype.h>

namespace Tolva {

namespace {

// The most vertices one glyph may take once its components are put
// together, and how deep components may nest.
constexpr uint64_t kMaxGlyphVertices = 100000;
constexpr unsigned kMaxComponentDepth = 8;
// Composite glyphs are moved and scaled in floating point and stored as
// 16-bit coordinates: every result must stay well inside that range.
constexpr float kMaxCoordinate = 32000.0f;

// Font files are big-endian. None of these three readers checks bounds, so the caller must have
// shown that the bytes lie inside the file.
uint32_t U16(const unsigned char *p)
{
    return (static_cast<uint32_t>(p[0]) << 8) | p[1];
}

int S16(const unsigned char *p)
{
    // Going through the 16-bit types restores the sign: the bytes FF FE give 65534 and then -2.
    return static_cast<int16_t>(static_cast<uint16_t>(U16(p)));
}

uint32_t U32(const unsigned char *p)
{
    return (U16(p) << 16) | U16(p + 2);
}

// Kept in 64 bits so that the sum of two 32-bit file values cannot wrap when it is compared with
// the file size.
struct Table {
    uint64_t offset = 0;
    uint64_t length = 0;
    bool present = false;
};

// A glyph's vertex coordinates as stb_truetype makes them.
struct Box {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1; // empty while x1 < x0

    bool Empty() const { return x1 < x0; }
    void Add(int x, int y)
    {
        // The first point replaces the empty marker instead of being merged with it; otherwise the
        // initial 0 and -1 would count as coordinates.
        if (Empty()) {
            x0 = x1 = x;
            y0 = y1 = y;
            return;
        }
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
};

// The matrix holds the four scale terms in 0 to 3 and the x and y offsets in 4 and 5, in the order
// Resolve applies them.
struct Component {
    unsigned glyph;
    float matrix[6];
};

// Simple fills in vertices and box at once. A composite has only its component list until Resolve
// adds up its parts.
struct GlyphFacts {
    uint64_t vertices = 0; // stb_truetype's bound for a simple glyph
    Box box;
    std::vector<Component> components;
    bool composite = false;
    unsigned char state = 0; // composites: 0 not resolved, 1 being resolved, 2 resolved
};

// Everything stb_truetype will read of a font, checked up front.
class FontCheck {
public:
    FontCheck(const unsigned char *bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    // The order matters, and the first failure stops the chain. Header reads tables that Directory
    // located, Metrics needs the glyph count from Header, and Glyphs needs both that count and the
    // offset format.
    bool Run() { return Directory() && Header() && Metrics() && CharacterMap() && Kerning() && Glyphs(); }

    unsigned GlyphCount() const { return m_glyphs; }

private:
    bool Inside(const Table &table, uint64_t at, uint64_t bytes) const
    {
        // Subtracting after the first test avoids a sum that could wrap. In a table of 100 bytes,
        // 20 bytes at 90 fail because only 10 are left.
        return at <= table.length && bytes <= table.length - at;
    }

    // The first directory entry with the tag, as stb_truetype takes it; an
    // offset of 0 is no table to it.
    bool Directory()
    {
        // The upper limit keeps each offset in the file within a signed 32-bit int, the type
        // stb_truetype keeps table offsets in.
        if (m_size < 12 || m_size > 0x7fffffff) {
            return false;
        }
        // TrueType outlines only: "OTTO" (CFF) and collections are refused.
        if (U32(m_bytes) != 0x00010000u && std::memcmp(m_bytes, "true", 4) != 0) {
            return false;
        }
        const uint64_t count = U16(m_bytes + 4);
        // The header takes 12 bytes and each entry 16, so ten tables need 172 bytes before the
        // entries may be read.
        if (12 + 16 * count > m_size) {
            return false;
        }
        struct Wanted {
            const char *tag;
            Table *table;
        };
        const Wanted wanted[] = {{"cmap", &m_cmap}, {"loca", &m_loca}, {"head", &m_head}, {"glyf", &m_glyf},
                                 {"hhea", &m_hhea}, {"hmtx", &m_hmtx}, {"kern", &m_kern}, {"maxp", &m_maxp}};
        for (const Wanted &w : wanted) {
            for (uint64_t i = 0; i < count; ++i) {
                const unsigned char *entry = m_bytes + 12 + 16 * i;
                if (std::memcmp(entry, w.tag, 4) == 0) {
                    w.table->offset = U32(entry + 8);
                    w.table->length = U32(entry + 12);
                    w.table->present = w.table->offset != 0;
                    if (w.table->present && w.table->offset + w.table->length > m_size) {
                        return false;
                    }
                    // Stops at the first match even when its offset is 0, so a later duplicate is
                    // not considered.
                    break;
                }
            }
        }
        // The kern table is the only optional one; Kerning accepts a font without it.
        return m_cmap.present && m_loca.present && m_head.present && m_glyf.present && m_hhea.present &&
               m_hmtx.present && m_maxp.present;
    }

    bool Header()
    {
        // These lengths cover the fixed fields read below, up to byte 51 of head and byte 5 of
        // maxp.
        if (m_head.length < 54 || m_maxp.length < 6) {
            return false;
        }
        const unsigned char *head = m_bytes + m_head.offset;
        const uint32_t unitsPerEm = U16(head + 18);
        m_longOffsets = U16(head + 50) == 1;
        m_glyphs = U16(m_bytes + m_maxp.offset + 4);
        // The em size later divides the pixel size, so it must not be zero; its lower limit also
        // bounds the scale that Draw works with. The offset format must be 0 or 1.
        return unitsPerEm >= 16 && unitsPerEm <= 16384 && U16(head + 50) <= 1 && m_glyphs > 0;
    }

    bool Metrics()
    {
        if (m_hhea.length < 36) {
            return false;
        }
        // The first glyphs have four bytes each, advance and bearing, and the rest have only a
        // two-byte bearing and share the last advance. With 100 glyphs and one full entry the
        // table needs 4 + 198 = 202 bytes. Testing the count against m_glyphs first keeps the
        // subtraction from wrapping.
        const uint64_t longMetrics = U16(m_bytes + m_hhea.offset + 34);
        return longMetrics >= 1 && longMetrics <= m_glyphs &&
               Inside(m_hmtx, 0, 4 * longMetrics + 2 * (m_glyphs - longMetrics));
    }

    // The subtable stb_truetype picks: the last Unicode one.
    bool CharacterMap()
    {
        if (!Inside(m_cmap, 0, 4)) {
            return false;
        }
        const unsigned char *cmap = m_bytes + m_cmap.offset;
        const uint64_t records = U16(cmap + 2);
        if (!Inside(m_cmap, 4, 8 * records)) {
            return false;
        }
        uint64_t chosen = 0;
        bool found = false;
        for (uint64_t i = 0; i < records; ++i) {
            const unsigned char *record = cmap + 4 + 8 * i;
            const uint32_t platform = U16(record);
            const uint32_t encoding = U16(record + 2);
            if (platform == STBTT_PLATFORM_ID_UNICODE ||
                (platform == STBTT_PLATFORM_ID_MICROSOFT &&
                 (encoding == STBTT_MS_EID_UNICODE_BMP || encoding == STBTT_MS_EID_UNICODE_FULL))) {
                // A later match overwrites an earlier one. The offset counts from the start of the
                // cmap table and is checked only for the record finally chosen.
                chosen = U32(record + 4);
                found = true;
            }
        }
        if (!found || !Inside(m_cmap, chosen, 2)) {
            return false;
        }
        const unsigned char *map = cmap + chosen;
        // Room runs to the end of the whole cmap table; the subtable's own length field is not
        // relied on as a limit.
        const uint64_t room = m_cmap.length - chosen;
        switch (U16(map)) {
        case 0: {
            if (room < 4) {
                return false;
            }
            const uint64_t length = U16(map + 2);
            // The glyph bytes start at 6, so a length of 6 or less holds none and nothing further
            // is read. A length of 262 covers codes 0 to 255.
            return length <= 6 || length <= room;
        }
        case 4:
            return SegmentMap(map, room);
        case 6:
            return room >= 10 && 10 + 2 * static_cast<uint64_t>(U16(map + 8)) <= room;
        case 12:
        case 13:
            // Groups of 12 bytes follow a 16-byte header. The count is widened to 64 bits first,
            // since 12 times a large 32-bit count would wrap.
            return room >= 16 && 16 + 12 * static_cast<uint64_t>(U32(map + 12)) <= room;
        default:
            return false; // stb_truetype reads no other format
        }
    }

    // Format 4: the binary search's values must be the ones its segment
    // count gives, and every segment's glyph array must lie in the table.
    bool SegmentMap(const unsigned char *map, uint64_t room)
    {
        if (room < 14) {
            return false;
        }
        const uint64_t segments = U16(map + 6) >> 1;
        const uint64_t range = U16(map + 8) >> 1;
        const uint64_t selector = U16(map + 10);
        const uint64_t shift = U16(map + 12) >> 1;
        // Four arrays of two bytes per segment, plus 16 bytes of header and padding: 39 segments
        // need 328 bytes.
        if (segments == 0 || 16 + 8 * segments > room) {
            return false;
        }
        uint64_t power = 1;
        uint64_t log = 0;
        while (power * 2 <= segments) {
            power *= 2;
            ++log;
        }
        // Power is the largest power of two not above the segment count. For 39 segments the
        // values must be 32, 5 and 7. Other values could lead the search outside the segment
        // arrays.
        if (range != power || selector != log || shift != segments - power) {
            return false;
        }
        for (uint64_t i = 0; i < segments; ++i) {
            const uint64_t end = U16(map + 14 + 2 * i);
            const uint64_t start = U16(map + 16 + 2 * segments + 2 * i);
            const uint64_t rangeOffset = U16(map + 16 + 6 * segments + 2 * i);
            // With a range offset of 0 the glyph comes from the code and a delta, without an
            // array. A segment whose start lies above its end matches no code. Neither causes a
            // read to check.
            if (rangeOffset == 0 || start > end) {
                continue;
            }
            // The range offset counts from its own position in the table, and the end code gives
            // the furthest read. With 2 segments, the first covering 65 to 90 with offset 4, that
            // is 16 + 12 + 0 + 4 + 50 = 82, so room must be at least 84.
            const uint64_t last = 16 + 6 * segments + 2 * i + rangeOffset + 2 * (end - start);
            if (last + 2 > room) {
                return false;
            }
        }
        return true;
    }

    bool Kerning()
    {
        if (!m_kern.present) {
            return true;
        }
        if (!Inside(m_kern, 0, 4)) {
            return false;
        }
        const unsigned char *kern = m_bytes + m_kern.offset;
        if (U16(kern + 2) < 1) {
            return true;
        }
        if (!Inside(m_kern, 0, 12)) {
            return false;
        }
        // Pairs are only read from a first subtable whose coverage field is 1; for other values
        // lookups stop there. The pairs start at byte 18 and take 6 bytes each, so 100 of them
        // need 618 bytes.
        return U16(kern + 8) != 1 || Inside(m_kern, 0, 18 + 6 * static_cast<uint64_t>(U16(kern + 10)));
    }

    bool Glyphs()
    {
        // One more entry than there are glyphs, because a glyph ends where the next begins and
        // Location is called with g + 1.
        if (!Inside(m_loca, 0, (m_longOffsets ? 4 : 2) * (static_cast<uint64_t>(m_glyphs) + 1))) {
            return false;
        }
        m_facts.assign(m_glyphs, GlyphFacts());
        for (unsigned g = 0; g < m_glyphs; ++g) {
            if (!Glyph(g)) {
                return false;
            }
        }
        // A second pass, because a composite may refer to glyphs with higher numbers, whose facts
        // must be gathered first.
        for (unsigned g = 0; g < m_glyphs; ++g) {
            if (m_facts[g].composite && !Resolve(g, 0)) {
                return false;
            }
        }
        return true;
    }

    uint64_t Location(unsigned g) const
    {
        const unsigned char *loca = m_bytes + m_loca.offset;
        // The short format stores half the offset: a stored 150 means byte 300 of glyf.
        return m_longOffsets ? U32(loca + 4 * static_cast<uint64_t>(g)) : 2 * U16(loca + 2 * static_cast<uint64_t>(g));
    }

    bool Glyph(unsigned g)
    {
        const uint64_t first = Location(g);
        const uint64_t end = Location(g + 1);
        if (first > end || end > m_glyf.length) {
            return false;
        }
        if (first == end) {
            return true; // no outline
        }
        const uint64_t length = end - first;
        // Ten bytes are the glyph header: the contour count and four box coordinates.
        if (length < 10) {
            return false;
        }
        const unsigned char *glyph = m_bytes + m_glyf.offset + first;
        const int contours = S16(glyph);
        if (contours > 0) {
            return Simple(glyph, length, static_cast<uint64_t>(contours), m_facts[g]);
        }
        if (contours < 0) {
            return Composite(glyph, length, m_facts[g]);
        }
        return true;
    }

    bool Simple(const unsigned char *glyph, uint64_t length, uint64_t contours, GlyphFacts &facts)
    {
        // Makes sure of the contour end list and the two-byte instruction length behind it, both
        // of which are read below without further checks.
        if (10 + 2 * contours + 2 > length) {
            return false;
        }
        // Each contour ends after the one before it.
        int64_t previous = -1;
        for (uint64_t c = 0; c < contours; ++c) {
            const int64_t last = U16(glyph + 10 + 2 * c);
            // Strictly rising ends give each contour at least one point, so the last end plus one
            // is the number of points, at most 65536.
            if (last <= previous) {
                return false;
            }
            previous = last;
        }
        const uint64_t points = static_cast<uint64_t>(previous) + 1;
        uint64_t at = 10 + 2 * contours;
        // The instruction length may carry at past the glyph. There is at least one point, so the
        // flag loop tests at before its first read.
        at += 2 + U16(glyph + at); // the instructions
        std::vector<unsigned char> flags(points);
        unsigned char flag = 0;
        unsigned repeat = 0;
        for (uint64_t i = 0; i < points; ++i) {
            if (repeat == 0) {
                if (at >= length) {
                    return false;
                }
                flag = glyph[at++];
                if (flag & 8) {
                    if (at >= length) {
                        return false;
                    }
                    // The repeat count is for further points: a flag followed by 3 describes four
                    // points in all. Repeats left over after the last point are ignored.
                    repeat = glyph[at++];
                }
            } else {
                --repeat;
            }
            flags[i] = flag;
        }
        // A contour of one point that is off the curve makes stb_truetype
        // look at the point after it.
        int64_t start = 0;
        for (uint64_t c = 0; c < contours; ++c) {
            const int64_t last = U16(glyph + 10 + 2 * c);
            if (last == start && !(flags[static_cast<size_t>(start)] & 1)) {
                return false;
            }
            start = last + 1;
        }
        // The file stores all x values before all y values, so x is kept here until the second
        // pass can add whole points to the box.
        std::vector<int16_t> xs(points);
        for (int axis = 0; axis < 2; ++axis) {
            const unsigned char shortBit = axis == 0 ? 2 : 4;
            const unsigned char sameBit = axis == 0 ? 16 : 32;
            int32_t value = 0;
            for (uint64_t i = 0; i < points; ++i) {
                // A short delta is one unsigned byte whose sign is in sameBit: byte 40 with the
                // bit clear moves by -40. Without shortBit, a set sameBit means no change and no
                // bytes, and a clear one a signed 16-bit delta.
                if (flags[i] & shortBit) {
                    if (at >= length) {
                        return false;
                    }
                    const int32_t delta = glyph[at++];
                    value += (flags[i] & sameBit) ? delta : -delta;
                } else if (!(flags[i] & sameBit)) {
                    if (at + 2 > length) {
                        return false;
                    }
                    value += static_cast<int16_t>(static_cast<uint16_t>(U16(glyph + at)));
                    at += 2;
                }
                // The running sum is narrowed only here, matching the 16-bit coordinates
                // stb_truetype stores. At most 65536 points moving by at most 32768 each keep the
                // sum within int32_t.
                const int16_t stored = static_cast<int16_t>(value);
                if (axis == 0) {
                    xs[i] = stored;
                } else {
                    // Off-curve control points are added too. A curve stays within the hull of its
                    // points, so the box also covers whatever the curves reach.
                    facts.box.Add(xs[i], stored);
                }
            }
        }
        facts.vertices = points + 2 * contours;
        return true;
    }

    bool Composite(const unsigned char *glyph, uint64_t length, GlyphFacts &facts)
    {
        facts.composite = true;
        uint64_t at = 10;
        // Each pass moves at forward by at least six bytes and checks it against the length, so
        // the loop ends even if the bit for more parts is always set.
        for (bool more = true; more;) {
            if (at + 4 > length) {
                return false;
            }
            const uint32_t flags = U16(glyph + at);
            Component part = {U16(glyph + at + 2), {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}};
            at += 4;
            if (!(flags & 2)) {
                return false; // placed by matching points: stb_truetype cannot
            }
            const uint64_t words = (flags & 1) ? 2 : 1;
            // The order in which these bits are tested must match the branches below, or at would
            // advance by a different amount than was read.
            const uint64_t scales = (flags & 8) ? 1 : (flags & 64) ? 2 : (flags & 128) ? 4 : 0;
            if (at + 2 * words + 2 * scales > length) {
                return false;
            }
            if (flags & 1) {
                part.matrix[4] = static_cast<float>(S16(glyph + at));
                part.matrix[5] = static_cast<float>(S16(glyph + at + 2));
            } else {
                part.matrix[4] = static_cast<float>(static_cast<signed char>(glyph[at]));
                part.matrix[5] = static_cast<float>(static_cast<signed char>(glyph[at + 1]));
            }
            at += 2 * words;
            const unsigned char *scale = glyph + at;
            if (flags & 8) {
                // Scales are signed fixed-point numbers in which 16384 stands for 1, so 8192 gives
                // 0.5.
                part.matrix[0] = part.matrix[3] = static_cast<float>(S16(scale)) / 16384.0f;
            } else if (flags & 64) {
                part.matrix[0] = static_cast<float>(S16(scale)) / 16384.0f;
                part.matrix[3] = static_cast<float>(S16(scale + 2)) / 16384.0f;
            } else if (flags & 128) {
                for (int k = 0; k < 4; ++k) {
                    part.matrix[k] = static_cast<float>(S16(scale + 2 * k)) / 16384.0f;
                }
            }
            at += 2 * scales;
            facts.components.push_back(part);
            more = (flags & 32) != 0;
        }
        return true;
    }

    // Puts a composite's parts together as stb_truetype will: their vertex
    // count and the box of their moved coordinates.
    bool Resolve(unsigned g, unsigned depth)
    {
        // The reference stays valid through the recursion because m_facts is not resized after
        // Glyphs fills it.
        GlyphFacts &facts = m_facts[g];
        // Each composite is worked out once and its result reused, however many glyphs share it.
        if (facts.state == 2 || !facts.composite) {
            return true;
        }
        if (facts.state == 1 || depth > kMaxComponentDepth) {
            return false; // a part of itself, or nested too deep
        }
        facts.state = 1;
        for (const Component &part : facts.components) {
            if (part.glyph >= m_glyphs) {
                continue; // stb_truetype draws nothing for it
            }
            if (!Resolve(part.glyph, depth + 1)) {
                return false;
            }
            const GlyphFacts &child = m_facts[part.glyph];
            if (child.vertices == 0 || child.box.Empty()) {
                continue;
            }
            const float *m = part.matrix;
            // The lengths of the matrix columns multiply the offset and the already scaled
            // coordinates, as in stb_truetype. With a uniform scale of 0.5 and an x offset of 10,
            // x = 100 becomes 0.5 * (50 + 10) = 30.
            const float sx = std::sqrt(m[0] * m[0] + m[1] * m[1]);
            const float sy = std::sqrt(m[2] * m[2] + m[3] * m[3]);
            const int corners[4][2] = {{child.box.x0, child.box.y0},
                                       {child.box.x0, child.box.y1},
                                       {child.box.x1, child.box.y0},
                                       {child.box.x1, child.box.y1}};
            // The transform is linear apart from its offset, so the extremes of the moved box lie
            // at its corners and the glyph's own points need not be kept.
            for (const auto &corner : corners) {
                const float x = static_cast<float>(corner[0]);
                const float y = static_cast<float>(corner[1]);
                const float mx = sx * (m[0] * x + m[2] * y + m[4]);
                const float my = sy * (m[1] * x + m[3] * y + m[5]);
                // Written as a negated comparison so that a NaN is refused too. It must precede
                // the conversions to int below.
                if (!(std::fabs(mx) <= kMaxCoordinate && std::fabs(my) <= kMaxCoordinate)) {
                    return false;
                }
                // Rounding both ways keeps the box around the stored coordinate, whichever way the
                // fraction is dropped.
                facts.box.Add(static_cast<int>(std::floor(mx)), static_cast<int>(std::floor(my)));
                facts.box.Add(static_cast<int>(std::ceil(mx)), static_cast<int>(std::ceil(my)));
            }
            facts.vertices += child.vertices;
            // Tested after each part. Parts of 20000 vertices each pass up to the fifth, at
            // exactly 100000, and the sixth is refused.
            if (facts.vertices > kMaxGlyphVertices) {
                return false;
            }
        }
        facts.state = 2;
        return true;
    }

    const unsigned char *m_bytes;
    size_t m_size;
    Table m_cmap, m_loca, m_head, m_glyf, m_hhea, m_hmtx, m_kern, m_maxp;
    unsigned m_glyphs = 0;
    bool m_longOffsets = false;
    std::vector<GlyphFacts> m_facts;
};

// The face keeps no copy of the font: stb_truetype holds on to the pointer given to Open, so the
// bytes must outlive the face.
class StbFace final : public GlyphFace {
public:
    bool Open(const unsigned char *bytes, size_t size)
    {
        FontCheck check(bytes, size);
        // The constructor only stores the pointer, so testing it for null here, before Run, is
        // early enough.
        if (bytes == nullptr || !check.Run()) {
            return false;
        }
        // stb_truetype takes the bytes as writable but only reads them.
        if (stbtt_InitFont(&m_info, const_cast<unsigned char *>(bytes), 0) == 0) {
            return false;
        }
        // GPOS is not among the tables FontCheck looks at. With its offset at 0, stb_truetype does
        // not read it and falls back to kern.
        m_info.gpos = 0; // kerning from the "kern" table alone
        m_glyphs = check.GlyphCount();
        return true;
    }

    bool SetPixelSize(unsigned pixels) override
    {
        // A refused size leaves the previous scale in force. For an accepted one the scale is
        // pixels per font unit: 32 pixels with 2048 units per em give 0.015625.
        if (pixels == 0 || pixels > 4096) {
            return false;
        }
        m_scale = stbtt_ScaleForMappingEmToPixels(&m_info, static_cast<float>(pixels));
        return m_scale > 0.0f;
    }

    unsigned GlyphIndex(unsigned code) override
    {
        if (code > 0x10FFFF) {
            return 0;
        }
        const int index = stbtt_FindGlyphIndex(&m_info, static_cast<int>(code));
        // FontCheck bounds the character map's reads but not the glyph numbers stored in it, so an
        // index past the last glyph is turned into 0, the missing glyph.
        return index > 0 && static_cast<unsigned>(index) < m_glyphs ? static_cast<unsigned>(index) : 0;
    }

    bool Draw(unsigned index, int maxSide, GlyphBitmap &out) override
    {
        out = GlyphBitmap();
        // The scale is zero until SetPixelSize succeeds, so drawing before that fails.
        if (m_scale <= 0.0f || index >= m_glyphs) {
            return false;
        }
        const int glyph = static_cast<int>(index);
        int advance = 0;
        int bearing = 0;
        stbtt_GetGlyphHMetrics(&m_info, glyph, &advance, &bearing);
        // At a scale of 0.015625 an advance of 1139 units is 17.8 pixels and is reported as 18.
        out.advance = static_cast<float>(std::lround(static_cast<float>(advance) * m_scale));
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        // This box has y pointing down from the baseline, so y0 is usually negative. A glyph
        // without an outline gives zeros, skips rasterizing and still succeeds with its advance,
        // as a space should.
        stbtt_GetGlyphBitmapBox(&m_info, glyph, m_scale, m_scale, &x0, &y0, &x1, &y1);
        stbtt_vertex *vertices = nullptr;
        const int count = stbtt_GetGlyphShape(&m_info, glyph, &vertices);
        // The bitmap holds every vertex, also where a damaged glyph's points
        // leave the box its header gives (for a sound glyph they never do).
        for (int i = 0; i < count; ++i) {
            Widen(vertices[i].x, vertices[i].y, x0, y0, x1, y1);
            if (vertices[i].type == STBTT_vcurve) {
                Widen(vertices[i].cx, vertices[i].cy, x0, y0, x1, y1);
            }
        }
        // Coordinates are 16-bit and the scale is at most 4096 / 16 = 256, so an edge lies within
        // about 8.4 million and the difference fits in an int.
        const int width = x1 - x0;
        const int rows = y1 - y0;
        // The side limit is tested before the pixels are allocated, so a glyph whose points lie
        // far apart costs no memory for a bitmap.
        bool ok = width <= maxSide && rows <= maxSide;
        if (ok && width > 0 && rows > 0) {
            out.pixels.assign(static_cast<size_t>(width) * rows, 0);
            stbtt__bitmap bitmap = {width, rows, width, out.pixels.data()};
            // The stride equals the width, so rows are packed without gaps. The x0 and y0
            // arguments move the box's corner to pixel 0, and the 1 flips y so that the top row
            // comes first.
            stbtt_Rasterize(&bitmap, 0.35f, vertices, count, m_scale, m_scale, 0.0f, 0.0f, x0, y0, 1, nullptr);
            out.width = width;
            out.rows = rows;
        }
        STBTT_free(vertices, nullptr);
        out.left = x0;
        // Top counts upwards from the baseline: a y0 of -12 gives 12.
        out.top = -y0;
        return ok;
    }

    long Kerning(unsigned left, unsigned right) override
    {
        if (left >= m_glyphs || right >= m_glyphs) {
            return 0;
        }
        // The result is in font units and does not depend on SetPixelSize; the caller has to scale
        // it.
        return stbtt_GetGlyphKernAdvance(&m_info, static_cast<int>(left), static_cast<int>(right));
    }

private:
    void Widen(int x, int y, int &x0, int &y0, int &x1, int &y1) const
    {
        const float px = static_cast<float>(x) * m_scale;
        // Font y points up and bitmap y down, hence the minus. At a scale of 0.015625, y = 100
        // becomes -1.5625, so the box must span at least -2 to -1 to hold the partly covered
        // pixel.
        const float py = -static_cast<float>(y) * m_scale;
        x0 = std::min(x0, static_cast<int>(std::floor(px)));
        y0 = std::min(y0, static_cast<int>(std::floor(py)));
        x1 = std::max(x1, static_cast<int>(std::ceil(px)));
        y1 = std::max(y1, static_cast<int>(std::ceil(py)));
    }

    stbtt_fontinfo m_info{};
    unsigned m_glyphs = 0;
    float m_scale = 0.0f;
};

} // namespace

std::unique_ptr<GlyphFace> OpenStbGlyphFace(const unsigned char *bytes, size_t size)
{
    // A failed allocation of the face gives null instead of an exception, and is reported to the
    // caller in the same way as a refused font.
    std::unique_ptr<StbFace> face(new (std::nothrow) StbFace);
    if (face == nullptr || !face->Open(bytes, size)) {
        return nullptr;
    }
    return face;
}

} // namespace Tolva
