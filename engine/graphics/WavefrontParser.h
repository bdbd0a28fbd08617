// Reads the engine's subset of Wavefront OBJ and MTL text, and its hierarchy
// files, into a Model.
//
// A line's keyword runs up to the first space or line feed and is told apart by
// the sum of its bytes. The text is read in one pass. Objects ("o") become
// meshes; an object's "f" lines must form one unbroken run, which comes after
// the "v", "vn" and "vt" lines it uses (the object's corner form is fixed by
// the data read before its first face), and its mesh is built when that run
// ends. Face corners give 1-based indices counted from the start of the file,
// in the form the object's own data decides ("p", "p/t", "p//n" or "p/t/n").
// Numbers are read as the C library reads decimals, whatever the locale.
// "mtllib" reads a material library beside the file; "newmtl", "Kd", "Ns" and
// "map_Kd" describe materials that "usemtl" hands to the current object.
//
// After every text, the file of the same name with its extension replaced by
// "_hir" is read as a hierarchy file, if there is one: it arranges the meshes
// read so far into parts. "parent NAME" makes (or enters) a part holding that
// mesh, "- NAME" attaches a mesh to the current part, "root" returns to the top
// and "del NAME" forgets a mesh. Meshes no command attached are dropped.
//
// Blank lines and "#" comments are not keywords: they never break a run. Faces
// with more than four corners are cut into a fan of triangles from their first
// corner.
//
// Hostile input is survived rather than trusted: every index is checked against
// its object, malformed lines are skipped, a mesh never gets more vertices than
// 16-bit indices reach, and nesting of files and parts is bounded. A line whose
// content is dropped, or read otherwise than written, is never passed over in
// silence: it is told to the notice handler, or else the first one of each
// file is written to the standard error.
//
// Some faults mean that the model is only part of what its files describe:
// a face that points outside its object's data, a text that ends inside a
// face or before the faces of its last object, and a hierarchy file that
// names a mesh the model does not have. Reading goes on, but the first such
// fault is kept (Failure) and the model that loads it fails; the notice
// handler hears it marked as such, the standard error does not.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Hash.h"
#include "engine/core/String.h"
#include "engine/graphics/Model.h"

#include <cstdint>
#include <vector>

namespace Tolva {

using MaterialArray =
    Array<Material *, DeletePolicy_Release, UniquePolicy_UniqueDontCare, AllocPolicy_Malloc<Material *, 32> >;

class WavefrontParser {
public:
    // Fetches the whole text of a file that a model file names (a material
    // library or a hierarchy file); answers false when there is none.
    using TextReader = bool (*)(const char *path, StringDyn &text, void *user);

    // A line outside the supported subset: the file's path, the line's number
    // (from 1) and what was dropped or read otherwise. Valid during the call.
    struct Notice {
        const char *path;
        int line;
        const char *what;
        bool partial = false; // the fault makes the model partial
    };
    // The first fault that makes the model partial, of this reading and of the
    // files it read; `what` is empty when there was none.
    struct Failure {
        StringDyn path;
        int line = 0;
        StringDyn what;
    };
    using NoticeHandler = void (*)(const Notice &notice, void *user);

    // Files named from inside a text may themselves name files; beyond this
    // depth they are not read.
    static constexpr int kMaxNesting = 4;
    // How many further files one reading may open in all.
    static constexpr int kMaxTexts = 32;
    // Triangles of one object beyond this number are dropped.
    static constexpr int kMaxTriangles = 1 << 21;
    // Vertices one mesh may have: 16-bit indices, with 0xFFFF kept free.
    static constexpr int kMaxVertices = 65535;
    // Meshes one reading builds, materials one reader knows and meshes one
    // hierarchy command may attach to a node: further ones are dropped, so
    // that every name look-up scans a short list.
    static constexpr int kMaxMeshes = 1024;
    static constexpr unsigned kMaxMaterials = 256;
    static constexpr unsigned kMaxNodeMeshes = 1024;

    // Reads named files from the disk.
    WavefrontParser();
    // Reads named files through `reader`.
    WavefrontParser(TextReader reader, void *user);
    ~WavefrontParser();
    WavefrontParser(const WavefrontParser &) = delete;
    WavefrontParser &operator=(const WavefrontParser &) = delete;

    // Reads the zero-terminated `text`, whose full path is `path`, into the
    // model, then the hierarchy file that belongs to that path.
    void Read(Model *model, const char *text, const char *path);

    // Hands every notice of this reading and of the files it reads to
    // `handler`. Without a handler, the first notice of each file is written
    // to the standard error as "snapmaw: <path>:<line>: <what>".
    void SetNoticeHandler(NoticeHandler handler, void *user);

    // Whether the model read is only part of what its files describe.
    bool Failed() const { return !m_limits->failure.what.IsEmpty(); }
    const Failure &FirstFailure() const { return m_limits->failure; }

    // The materials this reading made or took from its libraries.
    const MaterialArray &Materials() const { return m_materials; }

private:
    struct Corner {
        uint16_t position;
        uint16_t normal;
        uint16_t texture;
    };
    // One line: its keyword's code, where its arguments start and where it
    // ends (at its line feed or the terminating zero).
    struct Line {
        uint32_t code;
        const char *keyword;
        unsigned keywordLength;
        const char *args;
        const char *end;
    };
    // Shared by a reading and every reading it starts.
    struct Limits {
        int textsLeft = kMaxTexts;
        int meshesLeft = kMaxMeshes;
        Failure failure;
    };

    // A reading started from inside another one (a library or a hierarchy file).
    WavefrontParser(const WavefrontParser &parent, bool hierarchy);

    static Line SplitLine(const char *cursor, const char *textEnd);

    void Act(const Line &line);
    void StartObject(const Line &line);
    void AddVertexData(const Line &line);
    void AddFace(const Line &line);
    // Reads the corner that starts at p and moves p past it. Answers nothing
    // when the corner was read; otherwise why the face is dropped.
    const char *ReadCorner(const char *&p, const char *end, Corner &corner, bool &extra) const;
    // Fixes the object's corner form, at its first face or when it is built.
    void FixForm();
    // Makes the corner storage hold this many corners; false beyond the limit.
    bool RoomForCorners(int corners);
    void BuildMesh();
    bool BuildWelded(Mesh *mesh, int corners);
    bool BuildPositions(Mesh *mesh, int corners);
    void FreeObjectData();

    // Tells the notice handler (or the standard error) about the current line.
    void Note(const char *what);
    // Records a fault that makes the model partial, at the current line.
    void Fail(const char *what);
    // The name argument of a line; notes one written after more than one space.
    const char *NameOf(const Line &line);

    void UseMaterial(const char *name);
    void NewMaterial(const char *name);
    void SetDiffuse(const Line &line);
    void SetShininess(const Line &line);
    void SetTexture(const char *name);
    void ReadLibrary(const Line &line);
    void ReadHierarchy(const char *path);

    void AttachMesh(const char *name);
    // Records that the hierarchy names a mesh that is not there.
    void MissingMesh(const char *name);
    void DeleteMesh(const char *name);
    void EnterPart(const char *name);
    int PoolIndex(NameHash id) const;

    // Fetches a named file's text when the limits allow one more.
    bool FetchText(const char *path, StringDyn &text);

    TextReader m_reader;
    void *m_user;
    Limits m_ownLimits;
    Limits *m_limits;
    int m_nesting = 0;
    bool m_hierarchy = false;

    const char *m_path = "";
    NoticeHandler m_noticeHandler = nullptr;
    void *m_noticeUser = nullptr;
    int m_lineNumber = 0;
    bool m_noted = false;
    // The keyword of the line that ended the current object's face run.
    char m_runBreaker[16] = {};
    Mesh *m_mesh = nullptr;
    bool m_inObject = false;
    // The object's corner form, fixed at its first face.
    bool m_formFixed = false;
    bool m_hasNormals = false;
    bool m_hasTexture = false;
    int m_triangles = 0;
    // Lines of the current object ("v", "vn", "vt") and the file-wide number
    // of the object's first one of each.
    int64_t m_counts[3] = {0, 0, 0};
    int64_t m_bases[3] = {1, 1, 1};
    // The object's positions (3 floats each), normals (3) and texture
    // coordinates (2): entries read and entries the storage holds.
    float *m_arrays[3] = {nullptr, nullptr, nullptr};
    int m_written[3] = {0, 0, 0};
    int m_room[3] = {0, 0, 0};
    Corner *m_corners = nullptr;
    int m_cornerCapacity = 0;

    Material *m_material = nullptr;
    MaterialArray m_materials;
    MeshArray m_pool;

    Model *m_root = nullptr;
    // The end of the text being read, and the meshes "del" forgot.
    const char *m_textEnd = nullptr;
    bool m_sawFace = false; // the current object has a face line
    std::vector<NameHash> m_deleted;
    // The parts from the root down to the one hierarchy commands act on.
    Model *m_targets[Model::kMaxDepth + 1] = {};
    int m_depth = 0;
};

} // namespace Tolva
