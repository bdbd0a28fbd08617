// Feeds any bytes to the model reader as three files at once: the input is cut
// at its first two zero bytes into the model text, the material library and
// the hierarchy file ("obj \0 mtl \0 hir"; a missing part is an absent file).
// Lines outside the supported subset must be told with a file and a line.
// Every library the model names is served the library part, and every
// hierarchy file the hierarchy part. The model built must only index vertices
// its meshes have.
#include "engine/graphics/Model.h"
#include "engine/graphics/WavefrontParser.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct Parts {
    std::string texts[3];
    bool present[3] = {false, false, false};
};

bool Serve(const char *path, Tolva::StringDyn &text, void *user)
{
    const Parts *parts = static_cast<const Parts *>(user);
    const size_t length = std::strlen(path);
    const int which = (length >= 4 && std::strcmp(path + length - 4, "_hir") == 0) ? 2 : 1;
    if (!parts->present[which]) {
        return false;
    }
    text.Assign(parts->texts[which].c_str());
    return true;
}

// Walks the tree as drawing does and stops the run on an index beyond a
// mesh's vertices.
void Check(const Tolva::Model *model, int depth)
{
    const Tolva::MeshArray &meshes = model->Meshes();
    for (unsigned i = 0; i < meshes.Count(); ++i) {
        const Tolva::Mesh *mesh = meshes[i];
        const int count = mesh->Vertices() != nullptr ? mesh->Vertices()->Count() : 0;
        const Tolva::IndexList<unsigned short> &indices = mesh->Indices();
        for (int k = 0; k < indices.Count(); ++k) {
            if (const_cast<Tolva::IndexList<unsigned short> &>(indices).Indices()[k] >= count) {
                __builtin_trap();
            }
        }
    }
    if (depth > Tolva::Model::kMaxDepth + 1) {
        __builtin_trap();
    }
    for (unsigned i = 0; i < model->Children().Count(); ++i) {
        Check(model->Children()[i], depth + 1);
    }
}

// Every line told as dropped names its file and a line that exists.
void CheckNotice(const Tolva::WavefrontParser::Notice &notice, void *)
{
    if (notice.path == nullptr || notice.what == nullptr || notice.line < 1 || notice.what[0] == 0) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Parts parts;
    const char *bytes = reinterpret_cast<const char *>(data);
    size_t start = 0;
    for (int part = 0; part < 3 && start <= size; ++part) {
        const void *zero = std::memchr(bytes + start, 0, size - start);
        const size_t end = zero != nullptr ? static_cast<size_t>(static_cast<const char *>(zero) - bytes) : size;
        parts.texts[part].assign(bytes + start, end - start);
        parts.present[part] = true;
        start = end + 1;
    }

    Tolva::Model *model = new Tolva::Model(1);
    Tolva::WavefrontParser parser(Serve, &parts);
    parser.SetNoticeHandler(CheckNotice, nullptr);
    parser.Read(model, parts.texts[0].c_str(), "fuzz/model.obj");
    Check(model, 0);
    model->FindPart(Tolva::HashName("Kopf"));
    model->Release();
    return 0;
}
