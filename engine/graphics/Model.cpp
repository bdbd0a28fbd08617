#include "engine/graphics/Model.h"

#include "engine/core/Report.h"
#include "engine/data/FileData.h"
#include "engine/graphics/Renderer.h"
#include "engine/graphics/WavefrontParser.h"

#include <GL/glew.h>

#include <algorithm>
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
                         m_uploadedVersion == m_vertices->Version() && m_uploadedIndices == m_indices.Indices() &&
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
    m_uploadedIndices = indices;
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
    Matrix4 modelView;
    unsigned order;
};

std::vector<MeshAt> &Collected()
{
    static std::vector<MeshAt> *list = new std::vector<MeshAt>;
    return *list;
}

} // namespace

void Model::Draw()
{
    if (Renderer::IsBlending()) {
        DrawAt(0);
        return;
    }
    std::vector<MeshAt> &list = Collected();
    list.clear();
    CollectAt(0);
    // Grouped by material, and in tree order within a material.
    std::sort(list.begin(), list.end(), [](const MeshAt &a, const MeshAt &b) {
        const Material *ma = a.mesh->GetMaterial();
        const Material *mb = b.mesh->GetMaterial();
        return ma != mb ? ma < mb : a.order < b.order;
    });
    Renderer::PushMatrix();
    for (const MeshAt &entry : list) {
        Renderer::LoadMatrix(entry.modelView);
        entry.mesh->Draw();
    }
    Renderer::PopMatrix();
    list.clear();
}

void Model::CollectAt(int depth)
{
    Renderer::PushMatrix();
    Renderer::MultMatrix(m_matrix);
    std::vector<MeshAt> &list = Collected();
    for (unsigned i = 0; i < m_meshes.Count(); ++i) {
        list.push_back(MeshAt{m_meshes[i], Renderer::ModelView(), static_cast<unsigned>(list.size())});
    }
    if (depth < kMaxDepth) {
        for (unsigned i = 0; i < m_children.Count(); ++i) {
            m_children[i]->CollectAt(depth + 1);
        }
    }
    Renderer::PopMatrix();
}

void Model::DrawAt(int depth)
{
    Renderer::PushMatrix();
    Renderer::MultMatrix(m_matrix);
    for (unsigned i = 0; i < m_meshes.Count(); ++i) {
        m_meshes[i]->Draw();
    }
    if (depth < kMaxDepth) {
        for (unsigned i = 0; i < m_children.Count(); ++i) {
            m_children[i]->DrawAt(depth + 1);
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
