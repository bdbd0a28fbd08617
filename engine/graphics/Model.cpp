#include "engine/graphics/Model.h"

#include "engine/core/Report.h"
#include "engine/data/FileData.h"
#include "engine/graphics/GLApi.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/WavefrontParser.h"


#include <algorithm>
#include <cstring>
#include <vector>

namespace Tolva {

Material::Material(NameHash id) : m_id(id) {}

void Material::SetDiffuse(float r, float g, float b)
{
    m_diffuse[0] = r;
    m_diffuse[1] = g;
    m_diffuse[2] = b;
}

void Material::Apply() const
{
    Renderer::SetMaterial(m_diffuse, m_specular, m_shininess);
    if (m_texture.IsSet()) {
        m_texture->Bind();
    } else {
        Renderer::SetTexture(0);
    }
}

Mesh::Mesh(NameHash id) : m_id(id) {}

Mesh::~Mesh()
{
    ReleaseBuffers();
    delete m_vertices;
}
void Mesh::ReleaseBuffers()
{
    // Buffers of a context that is gone went with it.
    if (m_generation == Renderer::Generation()) {
        Renderer::DeleteBuffer(m_vertexBuffer);
        Renderer::DeleteBuffer(m_indexBuffer);
    }
    m_vertexBuffer = 0;
    m_indexBuffer = 0;
}
bool Mesh::Upload()
{
    if (m_vertices == nullptr || m_vertices->Count() == 0 || m_indices.Count() == 0) {
        return false;
    }
    const bool current = m_vertexBuffer != 0 && m_indexBuffer != 0 && m_generation == Renderer::Generation() &&
                         m_uploadedVersion == m_vertices->Version() && m_uploadedIndexVersion == m_indices.Version() &&
                         m_uploadedIndexCount == m_indices.Count();
    if (current) {
        return true;
    }
    ReleaseBuffers();
    if (!Renderer::IsReady()) {
        return false;
    }
    // Indices past the vertices would read outside the buffer.
    const unsigned short *indices = m_indices.Indices();
    for (int i = 0; i < m_indices.Count(); ++i) {
        if (indices[i] >= m_vertices->Count()) {
            return false;
        }
    }
    m_generation = Renderer::Generation();
    const long vertexBytes = static_cast<long>(m_vertices->Count()) * m_vertices->Format().stride;
    m_vertexBuffer = Renderer::MakeBuffer(GL_ARRAY_BUFFER, m_vertices->Data(), vertexBytes);
    m_indexBuffer = Renderer::MakeBuffer(GL_ELEMENT_ARRAY_BUFFER, indices,
                                         static_cast<long>(m_indices.Count()) * static_cast<long>(sizeof(unsigned short)));
    m_uploadedVersion = m_vertices->Version();
    m_uploadedIndexVersion = m_indices.Version();
    m_uploadedIndexCount = m_indices.Count();
    if (m_vertexBuffer == 0 || m_indexBuffer == 0) {
        ReleaseBuffers();
        return false;
    }
    return true;
}

void Mesh::SetVertices(VertexListBase *vertices)
{
    if (vertices != m_vertices) {
        delete m_vertices;
        m_vertices = vertices;
    }
}

void Mesh::Draw()
{
    if (m_vertices == nullptr) {
        return;
    }
    if (m_material.IsSet()) {
        m_material->Apply();
    }
    DrawGeometry();
}
void Mesh::DrawGeometry()
{
    if (Upload()) {
        Renderer::DrawMesh(m_vertexBuffer, m_indexBuffer, m_vertices->Format(), m_indices.Count());
    }
}

Model::Model(NameHash id) : m_id(id) {}

void Model::ClearMeshes()
{
    m_meshes.Clear();
}

bool Model::LoadFromFile(const FileData &file)
{
    WavefrontParser parser;
    return LoadFromFile(file, parser);
}

bool Model::LoadFromFile(const FileData &file, WavefrontParser &parser)
{
    parser.Read(this, file.Text(), file.Path().CStr());
    // Part of a model is no model: it is refused as a missing one would be.
    if (parser.Failed()) {
        const WavefrontParser::Failure &failure = parser.FirstFailure();
        StringDyn subject(failure.path);
        subject.AppendFormat(":%d", failure.line);
        Report(subject.CStr(), "%s; the model is not used", failure.what.CStr());
        ClearMeshes();
        m_children.Clear();
        return false;
    }
    // A file that gave no mesh at all (no "o" object with faces) is no model.
    if (m_meshes.Count() == 0 && m_children.Count() == 0) {
        Report(file.Path().CStr(), "holds no shape that can be drawn (damaged?)");
        return false;
    }
    return true;
}

namespace {

// The meshes of one tree and where each is drawn, kept between frames so
// that drawing allocates nothing once the largest model was seen.
struct MeshAt {
    Mesh *mesh;
    const Model *node;
    Matrix4 modelView;
    unsigned order;
};

std::vector<MeshAt> &Collected()
{
    static std::vector<MeshAt> *list = new std::vector<MeshAt>;
    return *list;
}

// A merged vertex: position, normal, texture coordinates and part.
constexpr int kMergedFloats = 9;
constexpr int kMaxMergedVertices = 65536;

VertexFormat MergedFormat()
{
    VertexFormat f;
    f.stride = kMergedFloats * static_cast<int>(sizeof(float));
    f.positionSize = 3;
    f.positionOffset = 0;
    f.normalSize = 3;
    f.normalOffset = 3 * static_cast<int>(sizeof(float));
    f.texCoordSize = 2;
    f.texCoordOffset = 6 * static_cast<int>(sizeof(float));
    f.partOffset = 8 * static_cast<int>(sizeof(float));
    return f;
}

// Meshes whose vertices bring their own colours are drawn one by one.
bool Mergeable(const Mesh *mesh)
{
    const VertexListBase *v = mesh->Vertices();
    return v != nullptr && v->Count() > 0 && mesh->Indices().Count() > 0 && v->Format().colourSize == 0;
}

void ReadFloats(const unsigned char *at, int count, float *out, int room)
{
    for (int i = 0; i < room; ++i) {
        out[i] = 0.0f;
    }
    std::memcpy(out, at, sizeof(float) * static_cast<size_t>(count < room ? count : room));
}

// Meshes of one material drawn by one call, and the buffers they were merged into.
struct Merged {
    // What the buffers hold, mesh by mesh. The versions name the lists and
    // their contents (the mesh is only read from, never compared: another
    // mesh can be made where a freed one was).
    struct Source {
        const Mesh *mesh;
        int part;
        unsigned long long version;
        int vertexCount;
        unsigned long long indexVersion;
        int indexCount;
        bool operator==(const Source &o) const
        {
            return part == o.part && version == o.version && vertexCount == o.vertexCount &&
                   indexVersion == o.indexVersion && indexCount == o.indexCount;
        }
    };
    std::vector<Source> sources;
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    unsigned generation = 0;
    int indexCount = 0;

    void Release()
    {
        if (generation == Renderer::Generation()) {
            Renderer::DeleteBuffer(vertexBuffer);
            Renderer::DeleteBuffer(indexBuffer);
        }
        vertexBuffer = 0;
        indexBuffer = 0;
        indexCount = 0;
    }

    // Makes the buffers again when what they hold differs from `wanted`;
    // answers whether there is something to draw.
    bool Prepare(const std::vector<Source> &wanted)
    {
        const bool current = generation == Renderer::Generation() && vertexBuffer != 0 && sources == wanted;
        if (current) {
            return indexCount > 0;
        }
        Release();
        sources = wanted;
        generation = Renderer::Generation();
        if (!Renderer::IsReady()) {
            sources.clear();
            return false;
        }
        std::vector<float> vertices;
        std::vector<unsigned short> indices;
        for (const Source &source : sources) {
            const VertexListBase *list = source.mesh->Vertices();
            const int count = list->Count();
            const unsigned short *meshIndices = source.mesh->Indices().Indices();
            // A mesh with indices past its vertices is not drawn (as on its own).
            bool inside = true;
            for (int i = 0; i < source.indexCount && inside; ++i) {
                inside = meshIndices[i] < count;
            }
            if (!inside) {
                continue;
            }
            const int base = static_cast<int>(vertices.size() / kMergedFloats);
            const VertexFormat f = list->Format();
            const unsigned char *data = list->Data();
            for (int v = 0; v < count; ++v) {
                const unsigned char *vertex = data + static_cast<size_t>(v) * static_cast<size_t>(f.stride);
                float out[kMergedFloats];
                ReadFloats(vertex + f.positionOffset, f.positionSize, out, 3);
                if (f.normalSize > 0) {
                    ReadFloats(vertex + f.normalOffset, f.normalSize, out + 3, 3);
                } else {
                    out[3] = 0.0f;
                    out[4] = 0.0f;
                    out[5] = 1.0f;
                }
                ReadFloats(vertex + f.texCoordOffset, f.texCoordSize, out + 6, 2);
                out[8] = static_cast<float>(source.part);
                vertices.insert(vertices.end(), out, out + kMergedFloats);
            }
            for (int i = 0; i < source.indexCount; ++i) {
                indices.push_back(static_cast<unsigned short>(base + meshIndices[i]));
            }
        }
        if (indices.empty()) {
            return false;
        }
        vertexBuffer = Renderer::MakeBuffer(GL_ARRAY_BUFFER, vertices.data(),
                                            static_cast<long>(vertices.size() * sizeof(float)));
        indexBuffer = Renderer::MakeBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.data(),
                                           static_cast<long>(indices.size() * sizeof(unsigned short)));
        if (vertexBuffer == 0 || indexBuffer == 0) {
            Release();
            return false;
        }
        indexCount = static_cast<int>(indices.size());
        return true;
    }
};

// Applies the mesh's material (if any) and answers whether the renderer can
// draw parts with it.
bool PartsDrawable(const Mesh *mesh)
{
    if (mesh->GetMaterial() != nullptr) {
        mesh->GetMaterial()->Apply();
    }
    return Renderer::CanDrawMeshParts();
}

} // namespace

struct Model::Batches {
    std::vector<Merged> merged;
    std::vector<Merged::Source> wanted;

    ~Batches()
    {
        for (Merged &m : merged) {
            m.Release();
        }
    }
};

Model::~Model()
{
    delete m_batches;
}

void Model::Draw()
{
    std::vector<MeshAt> &list = Collected();
    list.clear();
    CollectAt(0);
    if (!Renderer::IsBlending()) {
        // Grouped by material, the materials in the order of their names (not
        // of their addresses, which vary from run to run: where two surfaces
        // meet at the same depth, the one drawn first shows, and should do so
        // every time), and in tree order within a material.
        std::sort(list.begin(), list.end(), [](const MeshAt &a, const MeshAt &b) {
            const Material *ma = a.mesh->GetMaterial();
            const Material *mb = b.mesh->GetMaterial();
            if (ma == mb) {
                return a.order < b.order;
            }
            const NameHash ia = ma != nullptr ? ma->Id() : 0;
            const NameHash ib = mb != nullptr ? mb->Id() : 0;
            return ia != ib ? ia < ib : ma < mb;
        });
    }
    if (m_batches == nullptr) {
        m_batches = new Batches;
    }
    static const VertexFormat kFormat = MergedFormat();
    Matrix4 modelViews[Renderer::kMaxMeshParts];
    const Model *nodes[Renderer::kMaxMeshParts];
    size_t used = 0;
    size_t i = 0;
    while (i < list.size()) {
        Mesh *first = list[i].mesh;
        // A mesh too large for one call, or any mesh when the renderer has
        // no program for parts, is drawn on its own.
        if (!Mergeable(first) || first->Vertices()->Count() > kMaxMergedVertices || !PartsDrawable(first)) {
            Renderer::PushMatrix();
            Renderer::LoadMatrix(list[i].modelView);
            first->Draw();
            Renderer::PopMatrix();
            ++i;
            continue;
        }
        // The run of meshes of this material that one call can take.
        std::vector<Merged::Source> &wanted = m_batches->wanted;
        wanted.clear();
        int parts = 0;
        int vertices = 0;
        for (; i < list.size(); ++i) {
            const MeshAt &at = list[i];
            if (at.mesh->GetMaterial() != first->GetMaterial() || !Mergeable(at.mesh)) {
                break;
            }
            const int count = at.mesh->Vertices()->Count();
            int part = 0;
            while (part < parts && nodes[part] != at.node) {
                ++part;
            }
            if (vertices + count > kMaxMergedVertices || (part == parts && parts == Renderer::kMaxMeshParts)) {
                break;
            }
            if (part == parts) {
                nodes[parts] = at.node;
                modelViews[parts] = at.modelView;
                ++parts;
            }
            vertices += count;
            const IndexList<unsigned short> &indices = at.mesh->Indices();
            wanted.push_back(Merged::Source{at.mesh, part, at.mesh->Vertices()->Version(), count, indices.Version(),
                                            indices.Count()});
        }
        if (used == m_batches->merged.size()) {
            m_batches->merged.emplace_back();
        }
        Merged &merged = m_batches->merged[used++];
        if (merged.Prepare(wanted)) {
            Renderer::DrawMeshParts(merged.vertexBuffer, merged.indexBuffer, kFormat, merged.indexCount, modelViews,
                                    parts);
        }
    }
    list.clear();
}

void Model::CollectAt(int depth)
{
    if (!m_shown) {
        return;
    }
    Renderer::PushMatrix();
    Renderer::MultMatrix(m_matrix);
    std::vector<MeshAt> &list = Collected();
    for (unsigned i = 0; i < m_meshes.Count(); ++i) {
        list.push_back(MeshAt{m_meshes[i], this, Renderer::ModelView(), static_cast<unsigned>(list.size())});
    }
    if (depth < kMaxDepth) {
        for (unsigned i = 0; i < m_children.Count(); ++i) {
            m_children[i]->CollectAt(depth + 1);
        }
    }
    Renderer::PopMatrix();
}

Model *Model::FindPart(NameHash id)
{
    return FindPartAt(id, 0);
}

Model *Model::FindPartAt(NameHash id, int depth)
{
    for (unsigned i = 0; i < m_children.Count(); ++i) {
        if (m_children[i]->Id() == id) {
            return m_children[i];
        }
    }
    if (depth >= kMaxDepth) {
        return nullptr;
    }
    for (unsigned i = 0; i < m_children.Count(); ++i) {
        Model *found = m_children[i]->FindPartAt(id, depth + 1);
        if (found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

Mesh *Model::FindMesh(NameHash id) const
{
    for (unsigned i = 0; i < m_meshes.Count(); ++i) {
        if (m_meshes[i]->Id() == id) {
            return m_meshes[i];
        }
    }
    return nullptr;
}

void Model::AddMesh(Mesh *mesh)
{
    if (mesh == nullptr) {
        return;
    }
    mesh->AddRef();
    if (m_meshes.Add(mesh) == 0) {
        mesh->Release();
    }
}

bool Model::RemoveMesh(Mesh *mesh)
{
    for (unsigned i = 0; i < m_meshes.Count(); ++i) {
        if (m_meshes[i] == mesh) {
            m_meshes.RemoveAt(i);
            return true;
        }
    }
    return false;
}

bool Model::AddChild(Model *child)
{
    if (child == nullptr || child == this) {
        return false;
    }
    child->AddRef();
    if (m_children.Add(child) == 0) {
        child->Release();
        return false;
    }
    return true;
}

} // namespace Tolva
