// The markup and model readers against the libraries people would otherwise
// reach for, in one run on the same inputs:
//   XML: SimpleXML against pugixml, rapidxml, expat and tinyxml2 on the
//        game's own layouts, res.xml and particle files, on a 10 MB synthetic
//        layout and on 10 MB of long attribute values and text;
//   OBJ: WavefrontParser against tinyobjloader followed by the same welding
//        of corners into shared vertices, on the generated crocodile and on a
//        synthetic mesh of about a million triangles.
// Every benchmark reports bytes per second and the peak heap one parse takes.
// Run with repetitions and random interleaving (scripts/bench.sh does), the
// summary at the end gives, per input and per round, our speed divided by
// the best peer's, and the median of those ratios.
//
// The peers are benchmark-only dependencies; the game links none of them.
#include "engine/data/SimpleXML.h"
#include "engine/graphics/Model.h"
#include "engine/graphics/WavefrontParser.h"

#include <benchmark/benchmark.h>
#include <expat.h>
#include <pugixml.hpp>
#include <rapidxml/rapidxml.hpp>
#include <tiny_obj_loader.h>
#include <tinyxml2.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Heap accounting: every allocation of the process goes through these while a
// measurement is on, so the peak covers the libraries' heaps as well as ours.

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void __libc_free(void *pointer);
}

namespace {
bool g_tracking = false;
long long g_heapNow = 0;
long long g_heapPeak = 0;

void Took(void *pointer)
{
    if (pointer != nullptr && g_tracking) {
        g_heapNow += static_cast<long long>(malloc_usable_size(pointer));
        g_heapPeak = std::max(g_heapPeak, g_heapNow);
    }
}

void Gave(void *pointer)
{
    if (pointer != nullptr && g_tracking) {
        g_heapNow -= static_cast<long long>(malloc_usable_size(pointer));
    }
}
} // namespace

extern "C" {
void *malloc(size_t size)
{
    void *p = __libc_malloc(size);
    Took(p);
    return p;
}
void *calloc(size_t count, size_t size)
{
    void *p = __libc_calloc(count, size);
    Took(p);
    return p;
}
void *realloc(void *pointer, size_t size)
{
    Gave(pointer);
    void *p = __libc_realloc(pointer, size);
    Took(p != nullptr ? p : (size != 0 ? pointer : nullptr));
    return p;
}
void free(void *pointer)
{
    Gave(pointer);
    __libc_free(pointer);
}
}

namespace {

// The peak heap, in bytes, that running `work` once takes beyond what was in use before.
template <class Work>
double PeakHeap(Work &&work)
{
    g_heapNow = 0;
    g_heapPeak = 0;
    g_tracking = true;
    work();
    g_tracking = false;
    return static_cast<double>(g_heapPeak);
}

// ---------------------------------------------------------------------------
// Inputs

std::string ReadWhole(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game's own markup: every layout, the resource list and the particle files.
const std::vector<std::string> &GameFiles()
{
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        const std::filesystem::path assets = SNAPMAW_ASSETS_DIR;
        std::vector<std::filesystem::path> paths = {assets / "res.xml"};
        for (const char *folder : {"layouts", "particles"}) {
            for (const auto &entry : std::filesystem::directory_iterator(assets / folder)) {
                paths.push_back(entry.path());
            }
        }
        std::sort(paths.begin(), paths.end());
        for (const auto &path : paths) {
            out.push_back(ReadWhole(path));
        }
        return out;
    }();
    return files;
}

// A layout of about 10 MB: items with a handful of one-attribute children,
// indented, with a comment now and then.
const std::vector<std::string> &SyntheticLayout()
{
    static const std::vector<std::string> files = [] {
        std::string text = "<?xml version=\"1.0\"?>\n<layout>\n  <coords value=\"0,0,640,960\"/>\n";
        char line[512];
        for (int i = 0; text.size() < (10u << 20); ++i) {
            if (i % 16 == 0) {
                text += "  <!-- group " + std::to_string(i / 16) + ": buttons and their labels -->\n";
            }
            std::snprintf(line, sizeof(line),
                          "  <item id=\"button_%d\">\n"
                          "    <picture value=\"button\"/>\n"
                          "    <size value=\"300,96\"/>\n"
                          "    <anchor value=\"150,48\"/>\n"
                          "    <position value=\"%d,%d\"/>\n"
                          "    <color value=\"#ffd84a\"/>\n"
                          "    <text value=\"Label %d\"/>\n"
                          "    <key value=\"0.5\"><alpha value=\"1\"/><scale value=\"1.18\"/></key>\n"
                          "  </item>\n",
                          i, 100 + i % 400, 200 + i % 700, i);
            text += line;
        }
        text += "</layout>\n";
        return std::vector<std::string>{text};
    }();
    return files;
}

// About 10 MB of long attribute values and long text between tags.
const std::vector<std::string> &LongValues()
{
    static const std::vector<std::string> files = [] {
        static const char *const words[] = {"crocodile", "tooth",  "bite", "player", "chip",   "turn",
                                            "risk",      "double", "or",   "nothing", "jaw",   "open",
                                            "the",       "a",      "of",   "and",     "snaps", "wins"};
        unsigned seed = 12345;
        auto sentence = [&](size_t length) {
            std::string out;
            while (out.size() < length) {
                seed = seed * 1103515245u + 12345u;
                out += words[(seed >> 16) % (sizeof(words) / sizeof(words[0]))];
                out += ((seed >> 8) % 13 == 0) ? "\n" : " ";
            }
            return out;
        };
        std::string text = "<?xml version=\"1.0\"?>\n<notes>\n";
        for (int i = 0; text.size() < (10u << 20); ++i) {
            text += "  <note id=\"n" + std::to_string(i) + "\" title=\"" + sentence(80) + "\" summary=\"" +
                    sentence(400) + "\">" + sentence(1500) + "</note>\n";
        }
        text += "</notes>\n";
        return std::vector<std::string>{text};
    }();
    return files;
}

size_t TotalBytes(const std::vector<std::string> &files)
{
    size_t total = 0;
    for (const auto &f : files) {
        total += f.size();
    }
    return total;
}

// The crocodile as the build generates it.
const std::string &Crocodile()
{
    static const std::string text = ReadWhole(std::filesystem::path(SNAPMAW_RES_DIR) / "snapmaw.obj");
    return text;
}

// About a million triangles with positions, texture coordinates and normals,
// in objects of 180 x 180 grid cells (so each fits 16-bit indices).
const std::string &MillionTriangles()
{
    static const std::string text = [] {
        constexpr int kCells = 180;
        constexpr int kObjects = 16;
        std::string out = "# synthetic grid\n";
        char line[256];
        int base = 1;
        for (int o = 0; o < kObjects; ++o) {
            out += "o Grid" + std::to_string(o) + "\n";
            const int side = kCells + 1;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    std::snprintf(line, sizeof(line), "v %.6f %.6f %.6f\n", x * 0.1f + o, y * 0.1f,
                                  0.05f * static_cast<float>((x * 7 + y * 3) % 11));
                    out += line;
                }
            }
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    std::snprintf(line, sizeof(line), "vt %.6f %.6f\n", x / float(kCells), y / float(kCells));
                    out += line;
                }
            }
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    std::snprintf(line, sizeof(line), "vn %.4f %.4f %.4f\n", 0.1f * (x % 3), 0.1f * (y % 3), 0.9f);
                    out += line;
                }
            }
            for (int y = 0; y < kCells; ++y) {
                for (int x = 0; x < kCells; ++x) {
                    const int a = base + y * side + x;
                    const int b = a + 1;
                    const int c = a + side;
                    const int d = c + 1;
                    std::snprintf(line, sizeof(line), "f %d/%d/%d %d/%d/%d %d/%d/%d\nf %d/%d/%d %d/%d/%d %d/%d/%d\n",
                                  a, a, a, b, b, b, d, d, d, a, a, a, d, d, d, c, c, c);
                    out += line;
                }
            }
            base += side * side;
        }
        return out;
    }();
    return text;
}

// ---------------------------------------------------------------------------
// XML readers, each reading every file of the input once.

// What each reader does with a document:
//   ours:     one pass over the text; every element start, end and run of text
//             reaches a callback, which here looks at the name and at every
//             attribute's name and value (entities decoded, blanks turned into
//             spaces) and at the text, as the game's readers do; nothing is kept.
//             Like the game's readers it asks for no text of blanks only
//             (the indentation between tags), which pugixml drops by default too.
//   pugixml:  load_buffer copies the text and builds the whole tree in place
//             (names and values decoded, zero-terminated), the default options.
//   rapidxml: builds the tree in place in a copy of the text, default flags.
//   expat:    one pass with start, end and character-data handlers that count.
//   tinyxml2: builds the whole tree.
// Every reader reads every file of the input once per iteration.
class CountingReader : public Tolva::SimpleXML {
public:
    CountingReader() { SkipBlankText(true); }
    bool OnElementStart(Tolva::StringView name, const Tolva::StringPairs &attributes) override
    {
        elements += 1 + attributes.Count();
        bytes += name.Length();
        for (unsigned i = 0; i < attributes.Count(); ++i) {
            bytes += attributes[i]->name.Length() + attributes[i]->value.Length();
        }
        return true;
    }
    bool OnElementEnd(Tolva::StringView name) override
    {
        bytes += name.Length();
        return true;
    }
    bool OnText(Tolva::StringView text) override
    {
        bytes += text.Length();
        return true;
    }
    long elements = 0;
    long bytes = 0;
};

long ParseOurs(const std::vector<std::string> &files)
{
    CountingReader reader;
    for (const auto &f : files) {
        reader.Parse(f.c_str());
    }
    return reader.elements + reader.bytes;
}

long ParsePugi(const std::vector<std::string> &files)
{
    long n = 0;
    for (const auto &f : files) {
        pugi::xml_document doc;
        n += doc.load_buffer(f.data(), f.size()) ? 1 : 0;
    }
    return n;
}

long ParseRapid(const std::vector<std::string> &files)
{
    long n = 0;
    std::vector<char> copy;
    for (const auto &f : files) {
        // rapidxml reads in place: it needs its own writable, terminated copy.
        copy.assign(f.c_str(), f.c_str() + f.size() + 1);
        rapidxml::xml_document<> doc;
        try {
            doc.parse<0>(copy.data());
            n += doc.first_node() != nullptr ? 1 : 0;
        } catch (const rapidxml::parse_error &) {
        }
    }
    return n;
}

void XMLCALL ExpatStart(void *user, const XML_Char *, const XML_Char **attributes)
{
    long &n = *static_cast<long *>(user);
    ++n;
    for (; *attributes != nullptr; attributes += 2) {
        ++n;
    }
}
void XMLCALL ExpatEnd(void *, const XML_Char *) {}
void XMLCALL ExpatText(void *, const XML_Char *, int) {}

long ParseExpat(const std::vector<std::string> &files)
{
    long n = 0;
    for (const auto &f : files) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &n);
        XML_SetElementHandler(parser, ExpatStart, ExpatEnd);
        XML_SetCharacterDataHandler(parser, ExpatText);
        XML_Parse(parser, f.data(), static_cast<int>(f.size()), 1);
        XML_ParserFree(parser);
    }
    return n;
}

long ParseTinyXML2(const std::vector<std::string> &files)
{
    long n = 0;
    for (const auto &f : files) {
        tinyxml2::XMLDocument doc;
        n += doc.Parse(f.data(), f.size()) == tinyxml2::XML_SUCCESS ? 1 : 0;
    }
    return n;
}

using XMLInput = const std::vector<std::string> &(*)();
using XMLParser = long (*)(const std::vector<std::string> &);

void RunXML(benchmark::State &state, XMLInput input, XMLParser parse)
{
    const auto &files = input();
    for (auto _ : state) {
        benchmark::DoNotOptimize(parse(files));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TotalBytes(files)));
    state.counters["peak_heap_KB"] = PeakHeap([&] { parse(files); }) / 1024.0;
}

// ---------------------------------------------------------------------------
// OBJ readers: parse and weld into one vertex list and one index list per object.

bool NoFiles(const char *, Tolva::StringDyn &, void *)
{
    return false;
}

long LoadOurs(const std::string &text)
{
    Tolva::Model *model = new Tolva::Model(1);
    Tolva::WavefrontParser parser(NoFiles, nullptr);
    parser.Read(model, text.c_str(), "bench/model.obj");
    long triangles = 0;
    for (unsigned i = 0; i < model->Meshes().Count(); ++i) {
        triangles += model->Meshes()[i]->Indices().Count() / 3;
    }
    model->Release();
    return triangles;
}

struct WeldedMesh {
    std::vector<float> vertices; // position, texture coordinates, normal
    std::vector<uint32_t> indices;
};

// The welding our reader does, on tinyobjloader's output: one vertex per
// distinct (position, texture, normal) triple of a shape, numbered in order
// of first use, through an open-addressing table.
long WeldTinyObj(const tinyobj::attrib_t &attrib, const std::vector<tinyobj::shape_t> &shapes)
{
    long triangles = 0;
    std::vector<uint32_t> slots;
    std::vector<uint64_t> keys;
    for (const auto &shape : shapes) {
        const auto &corners = shape.mesh.indices;
        size_t size = 16;
        while (size < corners.size() * 2) {
            size *= 2;
        }
        slots.assign(size, 0);
        keys.clear();
        WeldedMesh mesh;
        mesh.indices.reserve(corners.size());
        for (const auto &c : corners) {
            const uint64_t key = uint64_t(uint32_t(c.vertex_index)) | (uint64_t(uint32_t(c.normal_index) & 0xFFFFF) << 24) |
                                 (uint64_t(uint32_t(c.texcoord_index) & 0xFFFFF) << 44);
            size_t slot = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (size - 1);
            uint32_t number = 0;
            for (;;) {
                if (slots[slot] == 0) {
                    keys.push_back(key);
                    slots[slot] = static_cast<uint32_t>(keys.size());
                    number = slots[slot] - 1;
                    const float *p = &attrib.vertices[3 * static_cast<size_t>(c.vertex_index)];
                    const float t0 = c.texcoord_index >= 0 ? attrib.texcoords[2 * static_cast<size_t>(c.texcoord_index)] : 0.0f;
                    const float t1 = c.texcoord_index >= 0 ? attrib.texcoords[2 * static_cast<size_t>(c.texcoord_index) + 1] : 0.0f;
                    const float *n = c.normal_index >= 0 ? &attrib.normals[3 * static_cast<size_t>(c.normal_index)] : nullptr;
                    mesh.vertices.insert(mesh.vertices.end(), {p[0], p[1], p[2], t0, t1, n != nullptr ? n[0] : 0.0f,
                                                               n != nullptr ? n[1] : 0.0f, n != nullptr ? n[2] : 0.0f});
                    break;
                }
                if (keys[slots[slot] - 1] == key) {
                    number = slots[slot] - 1;
                    break;
                }
                slot = (slot + 1) & (size - 1);
            }
            mesh.indices.push_back(number);
        }
        triangles += static_cast<long>(mesh.indices.size() / 3);
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
    return triangles;
}

long LoadTinyObj(const std::string &text)
{
    tinyobj::ObjReader reader;
    tinyobj::ObjReaderConfig config;
    config.triangulate = true;
    if (!reader.ParseFromString(text, "", config)) {
        return 0;
    }
    return WeldTinyObj(reader.GetAttrib(), reader.GetShapes());
}

using OBJInput = const std::string &(*)();
using OBJLoader = long (*)(const std::string &);

void RunOBJ(benchmark::State &state, OBJInput input, OBJLoader load)
{
    const std::string &text = input();
    long triangles = 0;
    for (auto _ : state) {
        triangles = load(text);
        benchmark::DoNotOptimize(triangles);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["peak_heap_KB"] = PeakHeap([&] { load(text); }) / 1024.0;
}

// ---------------------------------------------------------------------------
// The summary: our speed over the best peer's, per input and per round.

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) {
                continue;
            }
            const std::string name = run.run_name.function_name;
            const size_t slash = name.find('/');
            const auto found = run.counters.find("bytes_per_second");
            if (slash == std::string::npos || found == run.counters.end()) {
                continue;
            }
            const long round = run.repetition_index < 0 ? 0 : static_cast<long>(run.repetition_index);
            m_speeds[name.substr(0, slash)][name.substr(slash + 1)][round] = found->second.value / 1e6;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nSummary: MB/s per round; ratio = ours / best peer\n");
        for (const auto &[input, readers] : m_speeds) {
            const auto ours = readers.find("ours");
            if (ours == readers.end()) {
                continue;
            }
            std::printf("%s\n", input.c_str());
            std::vector<double> ratios;
            for (const auto &[round, speed] : ours->second) {
                std::string best = "-";
                double bestSpeed = 0.0;
                std::string line;
                for (const auto &[reader, speeds] : readers) {
                    const auto at = speeds.find(round);
                    if (reader == "ours" || at == speeds.end()) {
                        continue;
                    }
                    char part[64];
                    std::snprintf(part, sizeof(part), " %s %.0f", reader.c_str(), at->second);
                    line += part;
                    if (at->second > bestSpeed) {
                        bestSpeed = at->second;
                        best = reader;
                    }
                }
                const double ratio = bestSpeed > 0.0 ? speed / bestSpeed : 0.0;
                ratios.push_back(ratio);
                std::printf("  round %ld: ours %.0f |%s | ours/%s %.2f\n", round + 1, speed, line.c_str(),
                            best.c_str(), ratio);
            }
            std::sort(ratios.begin(), ratios.end());
            if (!ratios.empty()) {
                std::printf("  median ratio %.2f\n", ratios[ratios.size() / 2]);
            }
        }
    }

private:
    std::map<std::string, std::map<std::string, std::map<long, double> > > m_speeds;
};

void Register()
{
    struct XMLCase {
        const char *name;
        XMLInput input;
    };
    const XMLCase inputs[] = {{"xml_game_files", GameFiles}, {"xml_synthetic_layout", SyntheticLayout},
                              {"xml_long_values", LongValues}};
    struct XMLReader {
        const char *name;
        XMLParser parse;
    };
    const XMLReader readers[] = {{"ours", ParseOurs},
                                 {"pugixml", ParsePugi},
                                 {"rapidxml", ParseRapid},
                                 {"expat", ParseExpat},
                                 {"tinyxml2", ParseTinyXML2}};
    for (const auto &input : inputs) {
        for (const auto &reader : readers) {
            const std::string name = std::string(input.name) + "/" + reader.name;
            benchmark::RegisterBenchmark(name.c_str(), RunXML, input.input, reader.parse)->Unit(benchmark::kMillisecond);
        }
    }

    struct OBJCase {
        const char *name;
        OBJInput input;
    };
    const OBJCase models[] = {{"obj_crocodile", Crocodile}, {"obj_million_triangles", MillionTriangles}};
    struct OBJReader {
        const char *name;
        OBJLoader load;
    };
    const OBJReader loaders[] = {{"ours", LoadOurs}, {"tinyobjloader", LoadTinyObj}};
    for (const auto &model : models) {
        for (const auto &loader : loaders) {
            const std::string name = std::string(model.name) + "/" + loader.name;
            benchmark::RegisterBenchmark(name.c_str(), RunOBJ, model.input, loader.load)->Unit(benchmark::kMillisecond);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
