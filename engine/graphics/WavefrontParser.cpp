#include "engine/graphics/WavefrontParser.h"

#include "engine/core/NumberText.h"
#include "engine/core/Util.h"
#include "engine/data/FileData.h"
#include "engine/data/Resources.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/VertexList.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Tolva {

namespace {

// A keyword's code: the sum of its bytes.
constexpr uint32_t Code(const char *keyword)
{
    uint32_t sum = 0;
    for (; *keyword != 0; ++keyword) {
        sum += static_cast<unsigned char>(*keyword);
    }
    return sum;
}

constexpr uint32_t kObject = Code("o");
constexpr uint32_t kPosition = Code("v");
constexpr uint32_t kNormal = Code("vn");
constexpr uint32_t kTexCoord = Code("vt");
constexpr uint32_t kFace = Code("f");
constexpr uint32_t kUseMaterial = Code("usemtl");
constexpr uint32_t kLibrary = Code("mtllib");
constexpr uint32_t kNewMaterial = Code("newmtl");
constexpr uint32_t kDiffuse = Code("Kd");
constexpr uint32_t kShininess = Code("Ns");
constexpr uint32_t kDiffuseMap = Code("map_Kd");
constexpr uint32_t kAttach = Code("-");
constexpr uint32_t kDelete = Code("del");
constexpr uint32_t kRoot = Code("root");
constexpr uint32_t kParent = Code("parent");

static_assert(kObject == 111 && kNormal == 228 && kTexCoord == 234 && kUseMaterial == 666 &&
                  kLibrary == 644 && kNewMaterial == 663 && kDiffuseMap == 588 && kParent == 650,
              "keyword codes are byte sums");

enum Kind { Kind_Position = 0, Kind_Normal = 1, Kind_TexCoord = 2 };

// Why a face is refused when one of its indices lies outside its object's data.
constexpr const char *kOutsideObject = "dropped a face with an index outside its object";

bool ReadFromDisk(const char *path, StringDyn &text, void *)
{
    return text.LoadFromFile(path);
}

// Separates numbers and face corners inside a line.
bool IsSeparator(char c)
{
    return c == ' ' || c == '\t';
}

// A byte that belongs to a number or a face corner.
bool IsWordByte(char c)
{
    return static_cast<unsigned char>(c) > 32;
}

// A float value as GL will take it: finite values beyond the float range are
// held at its ends, and a value that is not a number becomes 0.
float ToFloat(double value)
{
    if (value != value) {
        return 0.0f;
    }
    if (value > FLT_MAX) {
        return FLT_MAX;
    }
    if (value < -FLT_MAX) {
        return -FLT_MAX;
    }
    return static_cast<float>(value);
}

// What std::from_chars answers for a double (no leading space, no plus, no
// hexadecimal; the end of the number read and range errors), through strtod
// on a zero-ended copy of the word, so that it is the same with every C++
// library (the browser's has no floating-point from_chars). strtod stops at
// the first blank or control byte, so the word is all it can read.
std::from_chars_result FromChars(const char *start, const char *end, double &value)
{
    const char *p = start;
    if (p < end && *p == '-') {
        ++p;
    }
    if (p >= end || std::isspace(static_cast<unsigned char>(*p)) || *p == '+' || *p == '-') {
        return {start, std::errc::invalid_argument};
    }
    const char *wordEnd = p;
    if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        wordEnd = p + 1; // "0x..." reads as the 0 alone
    } else {
        while (wordEnd < end && IsWordByte(*wordEnd)) {
            ++wordEnd;
        }
    }
    std::string text(start, wordEnd);
    char *stop = nullptr;
    errno = 0;
    const double read = std::strtod(text.c_str(), &stop);
    if (stop == text.c_str()) {
        return {start, std::errc::invalid_argument};
    }
    const char *last = start + (stop - text.c_str());
    if (errno == ERANGE) {
        return {last, std::errc::result_out_of_range};
    }
    value = read;
    return {last, std::errc()};
}

// One number that starts at p, read as the C library's strtod reads a decimal
// one: answers where it ends, or null when there is no number. Beyond the
// range of a double it is infinite, or zero for a tiny one (as strtod has it).
const char *ReadNumber(const char *p, const char *end, float &out)
{
    // The common case, plain decimals, read exactly (engine/core/NumberText.h).
    double plain = 0.0;
    if (const char *stop = ReadPlainDecimal(p, end, plain)) {
        out = ToFloat(plain);
        return stop;
    }
    const char *start = (*p == '+' && p + 1 < end && p[1] != '+' && p[1] != '-') ? p + 1 : p;
    double value = 0.0;
    const std::from_chars_result read = FromChars(start, end, value);
    if (read.ec == std::errc::invalid_argument) {
        return nullptr;
    }
    if (read.ec == std::errc::result_out_of_range) {
        bool tiny = false;
        for (const char *e = start; e < read.ptr; ++e) {
            if (*e == 'e' || *e == 'E') {
                tiny = e + 1 < read.ptr && e[1] == '-';
                break;
            }
        }
        value = tiny ? 0.0 : HUGE_VAL;
        if (*start == '-') {
            value = -value;
        }
    }
    out = ToFloat(value);
    return read.ptr;
}

// Reads `count` numbers from [p, end): each starts at the next non-blank byte,
// and the next one is looked for after the following blank. Answers false when
// one is missing.
bool ReadFloats(const char *p, const char *end, float *out, int count)
{
    for (int i = 0; i < count; ++i) {
        while (p < end && IsSeparator(*p)) {
            ++p;
        }
        // Start only on a number's own byte, never on a line end.
        if (p >= end || !IsWordByte(*p)) {
            return false;
        }
        p = ReadNumber(p, end, out[i]);
        if (p == nullptr) {
            return false;
        }
        while (p < end && IsWordByte(*p)) {
            ++p;
        }
    }
    return true;
}

// A line that holds nothing but blanks, or a "#" comment: not a keyword line.
bool IsEmptyOrComment(const char *p, const char *end)
{
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) {
        ++p;
    }
    return p >= end || *p == '#';
}

// The length of the text up to its carriage return, line feed or end.
unsigned RestOfLine(const char *p)
{
    unsigned n = 0;
    while (p[n] != 0 && p[n] != '\r' && p[n] != '\n') {
        ++n;
    }
    return n;
}

// Open-addressing table from a corner's three indices to its vertex number.
class WeldTable {
public:
    explicit WeldTable(int corners)
    {
        const unsigned expected = static_cast<unsigned>(corners < WavefrontParser::kMaxVertices
                                                            ? corners
                                                            : WavefrontParser::kMaxVertices);
        m_size = NextPowerOfTwo(expected * 2 + 16);
        m_slots = static_cast<uint32_t *>(std::calloc(m_size, sizeof(uint32_t)));
        m_keys = static_cast<uint64_t *>(std::malloc((expected + 1) * sizeof(uint64_t)));
        m_keyCapacity = expected;
    }
    ~WeldTable()
    {
        std::free(m_slots);
        std::free(m_keys);
    }
    WeldTable(const WeldTable &) = delete;
    WeldTable &operator=(const WeldTable &) = delete;

    bool Ok() const { return m_slots != nullptr && m_keys != nullptr; }
    int Count() const { return static_cast<int>(m_count); }
    uint64_t Key(int i) const { return m_keys[i]; }

    // The vertex number of this key, made the next one when the key is new;
    // -1 when the table is full.
    int Find(uint64_t key)
    {
        unsigned slot = static_cast<unsigned>((key * 0x9E3779B97F4A7C15ull) >> 32) & (m_size - 1);
        while (m_slots[slot] != 0) {
            const unsigned number = m_slots[slot] - 1;
            if (m_keys[number] == key) {
                return static_cast<int>(number);
            }
            slot = (slot + 1) & (m_size - 1);
        }
        if (m_count >= m_keyCapacity) {
            return -1;
        }
        m_keys[m_count] = key;
        m_slots[slot] = ++m_count;
        return static_cast<int>(m_count - 1);
    }

private:
    uint32_t *m_slots = nullptr;
    uint64_t *m_keys = nullptr;
    unsigned m_size = 0;
    unsigned m_count = 0;
    unsigned m_keyCapacity = 0;
};

} // namespace

WavefrontParser::WavefrontParser() : WavefrontParser(ReadFromDisk, nullptr) {}

WavefrontParser::WavefrontParser(TextReader reader, void *user)
    : m_reader(reader != nullptr ? reader : ReadFromDisk), m_user(user), m_limits(&m_ownLimits)
{
}

WavefrontParser::WavefrontParser(const WavefrontParser &parent, bool hierarchy)
    : m_reader(parent.m_reader),
      m_user(parent.m_user),
      m_limits(parent.m_limits),
      m_nesting(parent.m_nesting + 1),
      m_hierarchy(hierarchy),
      m_noticeHandler(parent.m_noticeHandler),
      m_noticeUser(parent.m_noticeUser)
{
}

void WavefrontParser::SetNoticeHandler(NoticeHandler handler, void *user)
{
    m_noticeHandler = handler;
    m_noticeUser = user;
}

void WavefrontParser::Note(const char *what)
{
    if (m_noticeHandler != nullptr) {
        m_noticeHandler(Notice{m_path, m_lineNumber, what}, m_noticeUser);
        return;
    }
    if (!m_noted) {
        m_noted = true;
        std::fprintf(stderr, "snapmaw: %s:%d: %s\n", m_path, m_lineNumber, what);
    }
}

void WavefrontParser::Fail(const char *what)
{
    Failure &failure = m_limits->failure;
    if (failure.what.IsEmpty()) {
        failure.path.Assign(m_path);
        failure.line = m_lineNumber;
        failure.what.Assign(what);
    }
    if (m_noticeHandler != nullptr) {
        Notice notice{m_path, m_lineNumber, what};
        notice.partial = true;
        m_noticeHandler(notice, m_noticeUser);
    }
}

const char *WavefrontParser::NameOf(const Line &line)
{
    if (*line.args == ' ' || *line.args == '\t') {
        Note("a name after more than one space is read as empty (outside the supported subset)");
    }
    return line.args;
}

WavefrontParser::~WavefrontParser()
{
    if (m_mesh != nullptr) {
        m_mesh->Release();
    }
    FreeObjectData();
}

WavefrontParser::Line WavefrontParser::SplitLine(const char *cursor, const char *textEnd)
{
    Line line;
    uint32_t code = 0;
    const char *p = cursor;
    while (p < textEnd && *p != ' ' && *p != '\n') {
        code += static_cast<unsigned char>(*p);
        ++p;
    }
    line.code = code;
    line.keyword = cursor;
    line.keywordLength = static_cast<unsigned>(p - cursor);
    // Arguments start after the one space that ends the keyword; a keyword that
    // ends the line has none (an empty name).
    line.args = (p < textEnd && *p == ' ') ? p + 1 : p;
    const void *feed =
        line.args < textEnd ? std::memchr(line.args, '\n', static_cast<size_t>(textEnd - line.args)) : nullptr;
    line.end = feed != nullptr ? static_cast<const char *>(feed) : textEnd;
    return line;
}

void WavefrontParser::Read(Model *model, const char *text, const char *path)
{
    if (model == nullptr || text == nullptr) {
        return;
    }
    m_path = path != nullptr ? path : "";
    m_materials.Clear();
    m_material = nullptr;
    m_root = model;
    m_targets[0] = model;
    m_depth = 0;
    if (m_mesh != nullptr) {
        m_mesh->Release();
        m_mesh = nullptr;
    }
    FreeObjectData();
    for (int i = 0; i < 3; ++i) {
        m_counts[i] = 0;
        m_bases[i] = 1;
    }
    m_lineNumber = 0;
    m_noted = false;

    bool first = true;
    uint32_t previous = 0;
    const char *cursor = text;
    const char *textEnd = text + std::strlen(text);
    m_textEnd = textEnd;
    while (cursor < textEnd) {
        const Line line = SplitLine(cursor, textEnd);
        cursor = line.end < textEnd ? line.end + 1 : textEnd;
        ++m_lineNumber;
        if (IsEmptyOrComment(line.keyword, line.end)) {
            continue;
        }
        if (!first && line.code != previous) {
            if (previous == kFace) {
                BuildMesh();
                // Remembered for telling why later faces of this object are dropped.
                unsigned n = 0;
                for (; n < line.keywordLength && n + 1 < sizeof(m_runBreaker); ++n) {
                    const char c = line.keyword[n];
                    m_runBreaker[n] = (c > 32 && c < 127) ? c : '?';
                }
                m_runBreaker[n] = 0;
            }
        }
        Act(line);
        first = false;
        previous = line.code;
    }
    // An object with data whose faces never came: the text was cut before them.
    if (m_mesh != nullptr && !m_sawFace && m_counts[Kind_Position] > 0) {
        Fail("the file ends before the faces of its last object (cut short?)");
    }
    if ((!first && previous == kFace) || m_mesh != nullptr) {
        BuildMesh();
    }
    FreeObjectData();

    if (!m_hierarchy) {
        // The path without its extension; a dot in a folder name (as in "./res/") is not one.
        StringDyn hierarchy(m_path);
        const char *dot = std::strrchr(m_path, '.');
        const char *slash = std::strrchr(m_path, '/');
        const char *backslash = std::strrchr(m_path, '\\');
        if (dot != nullptr && (slash == nullptr || dot > slash) && (backslash == nullptr || dot > backslash)) {
            hierarchy.Truncate(static_cast<unsigned>(dot - m_path));
        }
        hierarchy.Append("_hir");
        if (!hierarchy.EqualsNoCase(m_path, static_cast<unsigned>(std::strlen(m_path)))) {
            ReadHierarchy(hierarchy.CStr());
        }
    }
}

void WavefrontParser::Act(const Line &line)
{
    switch (line.code) {
    case kObject:
        StartObject(line);
        break;
    case kPosition:
    case kNormal:
    case kTexCoord:
        AddVertexData(line);
        break;
    case kFace:
        AddFace(line);
        break;
    case kUseMaterial:
        UseMaterial(NameOf(line));
        break;
    case kLibrary:
        ReadLibrary(line);
        break;
    case kNewMaterial:
        NewMaterial(NameOf(line));
        break;
    case kDiffuse:
        SetDiffuse(line);
        break;
    case kShininess:
        SetShininess(line);
        break;
    case kDiffuseMap:
        SetTexture(NameOf(line));
        break;
    case kAttach:
        AttachMesh(NameOf(line));
        break;
    case kDelete:
        DeleteMesh(NameOf(line));
        break;
    case kRoot:
        m_depth = 0;
        break;
    case kParent:
        EnterPart(NameOf(line));
        break;
    default:
        break;
    }
}

void WavefrontParser::StartObject(const Line &line)
{
    // An object that ended without faces was never built: it is dropped.
    if (m_mesh != nullptr) {
        m_mesh->Release();
        m_mesh = nullptr;
    }
    FreeObjectData();
    m_mesh = new Mesh(HashToken(NameOf(line)));
    m_triangles = 0;
    m_sawFace = false;
    for (int i = 0; i < 3; ++i) {
        m_bases[i] += m_counts[i];
        m_counts[i] = 0;
    }
    m_inObject = true;
}

void WavefrontParser::AddVertexData(const Line &line)
{
    if (!m_inObject) {
        Note("dropped vertex data before the first 'o' object (outside the supported subset)");
        return;
    }
    int kind = Kind_Position;
    int width = 3;
    if (line.code == kNormal) {
        kind = Kind_Normal;
    } else if (line.code == kTexCoord) {
        kind = Kind_TexCoord;
        width = 2;
    }
    // Every line counts in the numbering of later objects, used or not.
    ++m_counts[kind];
    if (m_formFixed) {
        Note("vertex data after the object's faces is not used (outside the supported subset)");
        return;
    }
    if (m_written[kind] == m_room[kind]) {
        // Entries beyond what a 16-bit corner can address are never used.
        const int room = m_room[kind] == 0 ? 1024 : (m_room[kind] < kMaxVertices / 2 ? m_room[kind] * 2 : kMaxVertices);
        void *grown = m_room[kind] < kMaxVertices
                          ? std::realloc(m_arrays[kind], static_cast<size_t>(room) * width * sizeof(float))
                          : nullptr;
        if (grown == nullptr) {
            Note("dropped vertex data beyond 65535 entries of one kind in an object");
            return;
        }
        m_arrays[kind] = static_cast<float *>(grown);
        m_room[kind] = room;
    }
    float *at = m_arrays[kind] + static_cast<size_t>(m_written[kind]) * width;
    ++m_written[kind];
    // A line with a missing number keeps its place, so later vertices keep
    // their numbers, but holds zeros.
    if (!ReadFloats(line.args, line.end, at, width)) {
        at[0] = at[1] = 0.0f;
        at[width - 1] = 0.0f;
        Note("a vertex line with a missing or malformed number is read as zeros");
    }
}

const char *WavefrontParser::ReadCorner(const char *&p, const char *end, Corner &corner, bool &extra) const
{
    // Up to three fields separated by '/': position, texture, normal. Each is
    // read where it stands ([sign] digits, the rest of the field ignored), in
    // one pass over the corner, which ends at a blank or the line's end.
    const bool wanted[3] = {true, m_hasTexture, m_hasNormals};
    static constexpr int kKinds[3] = {Kind_Position, Kind_TexCoord, Kind_Normal};
    static const char *const kForm =
        "dropped a face whose corners do not match the object's data (p, p/t, p//n or p/t/n)";
    uint16_t relative[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (p >= end || *p != '/') {
                // Fewer fields than the object's data asks for.
                if (wanted[i] || (i == 1 && wanted[2])) {
                    return kForm;
                }
                break;
            }
            ++p; // the '/'
        }
        const char *field = p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) {
            ++p;
        }
        const char *digits = p;
        int64_t index = 0;
        for (; p < end && *p >= '0' && *p <= '9'; ++p) {
            if (index < (int64_t(1) << 40)) {
                index = index * 10 + (*p - '0');
            }
        }
        const bool read = p > digits;
        while (p < end && *p != '/' && IsWordByte(*p)) {
            ++p;
        }
        if (!wanted[i]) {
            // An index the object has no data for is not used.
            extra = extra || p > field;
            continue;
        }
        if (!read) {
            return kForm;
        }
        if (negative) {
            return "dropped a face with a relative (negative) index (outside the supported subset)";
        }
        const int kind = kKinds[i];
        // Counted from the start of the file: the object's own are base .. base + count - 1.
        const int64_t own = index - m_bases[kind];
        if (own < 0 || own >= m_written[kind] || index < 1) {
            return kOutsideObject;
        }
        relative[i] = static_cast<uint16_t>(own);
    }
    while (p < end && IsWordByte(*p)) {
        ++p; // a fourth field and beyond
    }
    corner.position = relative[0];
    corner.texture = relative[1];
    corner.normal = relative[2];
    return nullptr;
}

void WavefrontParser::AddFace(const Line &line)
{
    if (m_mesh == nullptr) {
        if (!m_inObject) {
            Note("dropped faces before the first 'o' object (outside the supported subset)");
        } else {
            char what[96];
            std::snprintf(what, sizeof(what), "dropped faces after '%s' (outside the supported subset)", m_runBreaker);
            Note(what);
        }
        return;
    }
    m_sawFace = true;
    FixForm();

    // Corners 0, 1, 2 make a triangle; a quad is stored as (1, 2, 0) and
    // (0, 2, 3); a larger polygon as the fan (0, k - 1, k).
    Corner first[4];
    int count = 0;
    int at = m_triangles * 3;
    bool extra = false;
    const char *p = line.args;
    for (;;) {
        while (p < line.end && !IsWordByte(*p)) {
            ++p;
        }
        if (p >= line.end) {
            break;
        }
        Corner corner;
        if (const char *why = ReadCorner(p, line.end, corner, extra)) {
            if (why == kOutsideObject) {
                Fail(why);
            } else if (line.end == m_textEnd) {
                // The text stops in the middle of this face: cut short.
                Fail("the file ends inside a face (cut short?)");
            } else {
                Note(why);
            }
            return; // the whole face is refused
        }
        if (count < 4) {
            first[count] = corner;
        }
        ++count;
        if (count == 5) {
            // Beyond a quad: the fan's first three triangles replace the quad's two.
            if (!RoomForCorners(at + 9)) {
                Note("dropped faces beyond the object's limit");
                return;
            }
            const Corner fan[9] = {first[0], first[1], first[2], first[0], first[2], first[3], first[0], first[3], corner};
            std::memcpy(m_corners + at, fan, sizeof fan);
            at += 9;
        } else if (count > 5) {
            if (!RoomForCorners(at + 3)) {
                Note("dropped faces beyond the object's limit");
                return;
            }
            const Corner triangle[3] = {m_corners[at - 3], m_corners[at - 1], corner};
            std::memcpy(m_corners + at, triangle, sizeof triangle);
            at += 3;
        }
    }
    if (count < 3) {
        if (line.end == m_textEnd) {
            Fail("the file ends inside a face (cut short?)");
        } else {
            Note("dropped a face with fewer than three corners");
        }
        return;
    }
    if (count <= 4) {
        static constexpr int kTriangle[3] = {0, 1, 2};
        static constexpr int kQuad[6] = {1, 2, 0, 0, 2, 3};
        const int *order = count == 4 ? kQuad : kTriangle;
        const int stored = count == 4 ? 6 : 3;
        if (!RoomForCorners(at + stored)) {
            Note("dropped faces beyond the object's limit");
            return;
        }
        for (int i = 0; i < stored; ++i) {
            m_corners[at + i] = first[order[i]];
        }
        at += stored;
    }
    if (extra) {
        Note("texture or normal indices the object has no data for are not used");
    }
    m_triangles = at / 3;
}

void WavefrontParser::FixForm()
{
    if (!m_formFixed) {
        // Which indices the corners give, by the data read so far.
        m_formFixed = true;
        m_hasNormals = m_counts[Kind_Normal] > 0;
        m_hasTexture = m_counts[Kind_TexCoord] > 0;
    }
}

bool WavefrontParser::RoomForCorners(int corners)
{
    if (corners <= m_cornerCapacity) {
        return true;
    }
    if (corners > kMaxTriangles * 3) {
        return false;
    }
    int capacity = m_cornerCapacity < 3072 ? 3072 : m_cornerCapacity;
    while (capacity < corners) {
        capacity = capacity < kMaxTriangles * 3 / 2 ? capacity * 2 : kMaxTriangles * 3;
    }
    void *grown = std::realloc(m_corners, static_cast<size_t>(capacity) * sizeof(Corner));
    if (grown == nullptr) {
        return false;
    }
    m_corners = static_cast<Corner *>(grown);
    m_cornerCapacity = capacity;
    return true;
}

void WavefrontParser::BuildMesh()
{
    Mesh *mesh = m_mesh;
    if (mesh == nullptr) {
        return;
    }
    m_mesh = nullptr;
    if (m_limits->meshesLeft <= 0) {
        mesh->Release();
        return;
    }
    FixForm(); // an object without faces
    const int corners = m_triangles * 3;
    const bool built = (m_hasNormals || m_hasTexture) ? BuildWelded(mesh, corners) : BuildPositions(mesh, corners);
    if (!built || m_root->Meshes().Add(mesh) == 0) {
        mesh->Release();
        return;
    }
    --m_limits->meshesLeft;
}

namespace {

// Fills a list of the given layout with the welded vertices in number order;
// the calls name the list's own class, so no vertex goes through a virtual call.
template <class List>
VertexListBase *FillWelded(const WeldTable &table, const float *positions, const float *normals,
                           const float *texCoords)
{
    const int vertices = table.Count();
    List *list = new List();
    list->Allocate(vertices);
    if (list->Capacity() < vertices) {
        delete list;
        return nullptr;
    }
    static const float kNone[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < vertices; ++i) {
        const uint64_t key = table.Key(i);
        const float *p = positions + 3 * (key & 0xFFFF);
        const float *n = normals != nullptr ? normals + 3 * ((key >> 16) & 0xFFFF) : kNone;
        const float *t = texCoords != nullptr ? texCoords + 2 * ((key >> 32) & 0xFFFF) : kNone;
        list->List::AddVertex(p[0], p[1], p[2], t[0], t[1], n[0], n[1], n[2]);
    }
    return list;
}

} // namespace

bool WavefrontParser::BuildWelded(Mesh *mesh, int corners)
{
    WeldTable table(corners);
    if (!table.Ok()) {
        return false;
    }
    IndexList<unsigned short> &indices = mesh->Indices();
    indices.Resize(corners);
    if (indices.Count() != corners) {
        return false;
    }
    unsigned short *out = indices.Indices();
    for (int i = 0; i < corners; ++i) {
        const Corner &c = m_corners[i];
        const uint64_t key = uint64_t(c.position) | (uint64_t(c.normal) << 16) | (uint64_t(c.texture) << 32);
        const int number = table.Find(key);
        if (number < 0) {
            indices.Resize(0);
            return false; // more vertices than 16-bit indices reach
        }
        out[i] = static_cast<unsigned short>(number);
    }

    const float *positions = m_arrays[Kind_Position];
    const float *normals = m_hasNormals ? m_arrays[Kind_Normal] : nullptr;
    const float *texCoords = m_hasTexture ? m_arrays[Kind_TexCoord] : nullptr;
    VertexListBase *list = nullptr;
    if (m_hasNormals && m_hasTexture) {
        list = FillWelded<VertexList3DTN>(table, positions, normals, texCoords);
    } else if (m_hasTexture) {
        list = FillWelded<VertexList3DT>(table, positions, normals, texCoords);
    } else {
        list = FillWelded<VertexList3DN>(table, positions, normals, texCoords);
    }
    if (list == nullptr) {
        indices.Resize(0);
        return false;
    }
    mesh->SetVertices(list);
    return true;
}

bool WavefrontParser::BuildPositions(Mesh *mesh, int corners)
{
    // Every position of the object read so far, in file order; the indices
    // are the corners' own position numbers.
    if (m_counts[Kind_Position] > kMaxVertices) {
        return false;
    }
    const int vertices = m_written[Kind_Position];
    VertexList3D *list = new VertexList3D();
    list->Allocate(vertices);
    if (list->Capacity() < vertices) {
        delete list;
        return false;
    }
    const float *positions = m_arrays[Kind_Position];
    for (int i = 0; i < vertices; ++i) {
        const float *p = positions + 3 * i;
        list->VertexList3D::AddPosition(p[0], p[1], p[2]);
    }
    IndexList<unsigned short> &indices = mesh->Indices();
    indices.Resize(corners);
    if (indices.Count() != corners) {
        delete list;
        return false;
    }
    for (int i = 0; i < corners; ++i) {
        indices.Indices()[i] = m_corners[i].position;
    }
    mesh->SetVertices(list);
    return true;
}

void WavefrontParser::FreeObjectData()
{
    for (int i = 0; i < 3; ++i) {
        std::free(m_arrays[i]);
        m_arrays[i] = nullptr;
        m_written[i] = 0;
        m_room[i] = 0;
    }
    std::free(m_corners);
    m_corners = nullptr;
    m_cornerCapacity = 0;
    m_inObject = false;
    m_formFixed = false;
}

void WavefrontParser::UseMaterial(const char *name)
{
    if (m_mesh == nullptr) {
        return;
    }
    const NameHash id = HashToken(name);
    Material *found = nullptr;
    for (unsigned i = 0; i < m_materials.Count(); ++i) {
        if (m_materials[i]->Id() == id) {
            found = m_materials[i];
            break;
        }
    }
    m_mesh->SetMaterial(found);
}

void WavefrontParser::NewMaterial(const char *name)
{
    if (m_materials.Count() >= kMaxMaterials) {
        m_material = nullptr;
        return;
    }
    Material *material = new Material(HashToken(name));
    if (m_materials.Add(material) == 0) {
        material->Release();
        m_material = nullptr;
        return;
    }
    m_material = material;
}

void WavefrontParser::SetDiffuse(const Line &line)
{
    float rgb[3];
    if (m_material != nullptr && ReadFloats(line.args, line.end, rgb, 3)) {
        m_material->SetDiffuse(rgb[0], rgb[1], rgb[2]);
    }
}

void WavefrontParser::SetShininess(const Line &line)
{
    float n = 0.0f;
    if (m_material == nullptr || !ReadFloats(line.args, line.end, &n, 1)) {
        return;
    }
    if (!(n > 0.0f)) {
        n = 0.0f;
    } else if (n > 1000.0f) {
        n = 1000.0f;
    }
    m_material->SetShininess(n * 0.01f * 128.0f);
}

void WavefrontParser::SetTexture(const char *name)
{
    if (m_material == nullptr) {
        return;
    }
    m_material->SetTexture(Resources::Instance()->Get<Texture2D>(HashUntil(name, 0, '.')));
}

void WavefrontParser::ReadLibrary(const Line &line)
{
    StringDyn path(m_path);
    StripFileName(path);
    path.Append(line.args, RestOfLine(line.args));
    StringDyn text;
    if (!FetchText(path.CStr(), text)) {
        return;
    }
    WavefrontParser library(*this, false);
    library.Read(m_root, text.CStr(), path.CStr());
    const MaterialArray &made = library.Materials();
    for (unsigned i = 0; i < made.Count() && m_materials.Count() < kMaxMaterials; ++i) {
        made[i]->AddRef();
        if (m_materials.Add(made[i]) == 0) {
            made[i]->Release();
        }
    }
}

void WavefrontParser::ReadHierarchy(const char *path)
{
    StringDyn text;
    if (!FetchText(path, text)) {
        return;
    }
    // The model's meshes pass to the pool; commands attach them again.
    WavefrontParser hierarchy(*this, true);
    MeshArray &meshes = m_root->Meshes();
    for (unsigned i = 0; i < meshes.Count(); ++i) {
        meshes[i]->AddRef();
        if (hierarchy.m_pool.Add(meshes[i]) == 0) {
            meshes[i]->Release();
        }
    }
    m_root->ClearMeshes();
    hierarchy.Read(m_root, text.CStr(), path);
    hierarchy.m_pool.Clear();
}

bool WavefrontParser::FetchText(const char *path, StringDyn &text)
{
    if (m_nesting >= kMaxNesting || m_limits->textsLeft <= 0) {
        return false;
    }
    --m_limits->textsLeft;
    return m_reader(path, text, m_user);
}

int WavefrontParser::PoolIndex(NameHash id) const
{
    for (unsigned i = 0; i < m_pool.Count(); ++i) {
        if (m_pool[i]->Id() == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void WavefrontParser::MissingMesh(const char *name)
{
    // Only the model's own hierarchy file counts (a material library's reading
    // also looks for one, before the model has any mesh). An empty name was
    // noted already, and a mesh the hierarchy itself forgot ("del") is no fault.
    if (m_nesting != 1 || *name == ' ' || *name == '\t' || *name == '\n' || *name == '\r' || *name == 0) {
        return;
    }
    const NameHash id = HashToken(name);
    for (NameHash deleted : m_deleted) {
        if (deleted == id) {
            return;
        }
    }
    const unsigned length = RestOfLine(name);
    char what[160];
    std::snprintf(what, sizeof what, "names a mesh '%.*s' that the model does not have (cut short?)",
                  static_cast<int>(length < 64 ? length : 64), name);
    Fail(what);
}

void WavefrontParser::AttachMesh(const char *name)
{
    const int at = PoolIndex(HashToken(name));
    if (at < 0) {
        MissingMesh(name);
    }
    Model *target = m_targets[m_depth];
    if (at >= 0 && target->Meshes().Count() < kMaxNodeMeshes) {
        target->AddMesh(m_pool[static_cast<unsigned>(at)]);
    }
}

void WavefrontParser::DeleteMesh(const char *name)
{
    const int at = PoolIndex(HashToken(name));
    if (at >= 0) {
        m_pool.RemoveAt(static_cast<unsigned>(at));
        if (m_deleted.size() < kMaxMeshes) {
            m_deleted.push_back(HashToken(name));
        }
    }
}

void WavefrontParser::EnterPart(const char *name)
{
    const NameHash id = HashToken(name);
    const int at = PoolIndex(id);
    if (at < 0) {
        MissingMesh(name);
        return;
    }
    // A part cannot be made inside itself or inside one of its own parts,
    // and trees stop at a fixed depth.
    for (int i = 1; i <= m_depth; ++i) {
        if (m_targets[i]->Id() == id) {
            return;
        }
    }
    if (m_depth >= Model::kMaxDepth) {
        return;
    }
    Model *target = m_targets[m_depth];
    ModelArray &children = target->Children();
    for (unsigned i = 0; i < children.Count(); ++i) {
        if (children[i]->Id() == id) {
            m_targets[++m_depth] = children[i];
            return;
        }
    }
    Mesh *mesh = m_pool[static_cast<unsigned>(at)];
    Model *part = new Model(id);
    part->AddMesh(mesh);
    const bool added = target->AddChild(part);
    part->Release(); // the target's reference keeps it
    if (!added) {
        return;
    }
    target->RemoveMesh(mesh);
    m_targets[++m_depth] = part;
}

} // namespace Tolva
