#include "engine/graphics/Model.h"

#include "engine/core/Report.h"
#include "engine/data/FileData.h"
#include "engine/graphics/WavefrontParser.h"

#include <GL/glew.h>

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
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m_diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m_specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m_shininess);
    if (m_texture.IsSet()) {
        glEnable(GL_TEXTURE_2D);
        m_texture->Bind();
    } else {
        glDisable(GL_TEXTURE_2D);
    }
}

Mesh::Mesh(NameHash id) : m_id(id) {}

Mesh::~Mesh()
{
    delete m_vertices;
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
    m_vertices->Apply();
    m_indices.Draw();
}

Model::Model(NameHash id) : m_id(id) {}

void Model::ClearMeshes()
{
    m_meshes.Clear();
}

bool Model::LoadFromFile(const FileData &file)
{
    WavefrontParser parser;
    parser.Read(this, file.Text(), file.Path().CStr());
    // A file that gave no mesh at all (no "o" object with faces) is no model.
    if (m_meshes.Count() == 0 && m_children.Count() == 0) {
        Report(file.Path().CStr(), "holds no shape that can be drawn (damaged?)");
        return false;
    }
    return true;
}

void Model::Draw()
{
    DrawAt(0);
}

void Model::DrawAt(int depth)
{
    glPushMatrix();
    glMultMatrixf(m_matrix.Data());
    for (unsigned i = 0; i < m_meshes.Count(); ++i) {
        m_meshes[i]->Draw();
    }
    if (depth < kMaxDepth) {
        for (unsigned i = 0; i < m_children.Count(); ++i) {
            m_children[i]->DrawAt(depth + 1);
        }
    }
    glPopMatrix();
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
