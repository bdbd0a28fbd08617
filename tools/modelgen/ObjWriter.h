// Writes meshes in the subset of Wavefront OBJ/MTL that the engine reads: one
// object per mesh, its positions and then its normals each in one unbroken
// run, then its material and its faces ("p//n"). Indices count from the start
// of the file.
#pragma once

#include "Mesh.h"

#include <string>
#include <vector>

namespace ModelGen {

struct MaterialSpec {
    std::string name;
    double r = 1.0, g = 1.0, b = 1.0;
    // 0..100 as in MTL files (the engine scales it to GL's 0..128).
    double ns = 50.0;
};

class ObjWriter {
public:
    explicit ObjWriter(std::string materialLibrary) : m_library(std::move(materialLibrary)) {}
    void Add(const Mesh &mesh);
    // The whole file text.
    std::string Text() const;

private:
    std::string m_library;
    std::string m_body;
    long m_positions = 0;
    long m_normals = 0;
};

std::string MaterialLibraryText(const std::vector<MaterialSpec> &materials);

// Writes text to a file; answers false on failure.
bool WriteTextFile(const std::string &path, const std::string &text);

} // namespace ModelGen
