// Writes the crocodile's model files into the resource folder given as the
// only argument: snapmaw.obj with its material library and hierarchy file,
// and the flat shadow crocoshadow.obj with its own.
#include "Crocodile.h"
#include "ObjWriter.h"

#include <cstdio>
#include <string>

namespace {

bool WriteModel(const std::string &base, const ModelGen::ModelFiles &files)
{
    return ModelGen::WriteTextFile(base + ".obj", files.obj) && ModelGen::WriteTextFile(base + ".mtl", files.mtl) &&
           ModelGen::WriteTextFile(base + "_hir", files.hierarchy);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resource folder>\n", argc > 0 ? argv[0] : "modelgen");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const ModelGen::CrocodileModels models = ModelGen::BuildCrocodile("snapmaw.mtl", "crocoshadow.mtl");
    const struct {
        const char *name;
        const ModelGen::ModelFiles &files;
    } outputs[] = {{"snapmaw", models.crocodile}, {"crocoshadow", models.shadow}};
    for (const auto &output : outputs) {
        if (!WriteModel(folder + output.name, output.files)) {
            std::fprintf(stderr, "modelgen: cannot write %s%s\n", folder.c_str(), output.name);
            return 1;
        }
    }
    return 0;
}
