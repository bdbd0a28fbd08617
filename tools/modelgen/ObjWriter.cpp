/*
 * Gathers meshes as OBJ text in memory, and separately formats materials and writes finished text
 * to disk. Each Add appends one object and advances the running vertex counts, so the order of
 * calls is the order in the file and fixes the indices.
 */
#include "ObjWriter.h"

#include <cmath>
#include <cstdio>

namespace ModelGen {

namespace {

// "<keyword> x y z" with four decimals.
void AppendTriple(std::string &out, const char *keyword, double a, double b, double c)
{
    char line[160];
    std::snprintf(line, sizeof line, "%s %.4f %.4f %.4f\n", keyword, a, b, c);
    out += line;
}

// Rounded to four decimals, and zero instead of a negative zero, so that the
// files read the same everywhere.
double Tidy(double v)
{
    // -0.00003 rounds to -0, which equals 0.0 and so comes back as plain zero.
    const double r = std::round(v * 1e4) / 1e4;
    return r == 0.0 ? 0.0 : r;
}

} // namespace

void ObjWriter::Add(const Mesh &mesh)
{
    std::string &out = m_body;
    out += "o " + mesh.name + "\n";
    for (const Vector3 &p : mesh.positions) {
        AppendTriple(out, "v", Tidy(p.x), Tidy(p.y), Tidy(p.z));
    }
    for (const Vector3 &n : mesh.normals) {
        AppendTriple(out, "vn", Tidy(n.x), Tidy(n.y), Tidy(n.z));
    }
    out += "usemtl " + mesh.material + "\n";
    for (const auto &tri : mesh.triangles) {
        char line[256];
        // Mesh indices start at 0 for each mesh, OBJ indices at 1 for the whole file: after a mesh
        // of 100 vertices, index 0 is written as 101//101. The counts must therefore grow only
        // after the faces.
        std::snprintf(line, sizeof line, "f %ld//%ld %ld//%ld %ld//%ld\n", m_positions + tri[0] + 1,
                      m_normals + tri[0] + 1, m_positions + tri[1] + 1, m_normals + tri[1] + 1,
                      m_positions + tri[2] + 1, m_normals + tri[2] + 1);
        out += line;
    }
    m_positions += static_cast<long>(mesh.positions.size());
    m_normals += static_cast<long>(mesh.normals.size());
}

std::string ObjWriter::Text() const
{
    return "mtllib " + m_library + "\n" + m_body;
}

std::string MaterialLibraryText(const std::vector<MaterialSpec> &materials)
{
    std::string out;
    for (const MaterialSpec &m : materials) {
        out += "newmtl " + m.name + "\n";
        AppendTriple(out, "Kd", m.r, m.g, m.b);
        char line[64];
        std::snprintf(line, sizeof line, "Ns %.2f\n", m.ns);
        out += line;
    }
    return out;
}

bool WriteTextFile(const std::string &path, const std::string &text)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closing comes first so that the file is closed even after a short write; it also flushes, so
    // it can fail by itself.
    return std::fclose(file) == 0 && written;
}

} // namespace ModelGen
