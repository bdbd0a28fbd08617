// 3D content: materials, meshes (one welded vertex list and its triangle
// indices each, copied into buffer objects before they are first drawn) and
// models, trees of movable parts drawn on the renderer's matrix stack.
// Models are read from Wavefront OBJ text by WavefrontParser.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/Hash.h"
#include "engine/core/RefCounting.h"
#include "engine/core/Vector.h"
#include "engine/data/Resources.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/VertexList.h"

namespace Tolva {

class WavefrontParser;

class FileData;

// Surface colours and an optional texture, set on the GL state before a mesh
// is drawn.
class Material : public RefCounting {
public:
    explicit Material(NameHash id);

    NameHash Id() const { return m_id; }
    const float *Diffuse() const { return m_diffuse; }
    const float *Specular() const { return m_specular; }
    float Shininess() const { return m_shininess; }
    Texture *GetTexture() const { return m_texture.Get(); }

    // Red, green and blue; alpha stays as it is.
    void SetDiffuse(float r, float g, float b);
    void SetShininess(float shininess) { m_shininess = shininess; }
    void SetTexture(Texture *texture) { m_texture = texture; }

    // Makes this the renderer's material, with its texture or none.
    void Apply() const;

private:
    NameHash m_id;
    float m_diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_shininess = 128.0f;
    SmartPointer<Texture> m_texture;
};

// One object of a model file: a vertex list, 16-bit triangle indices into it
// and a material.
class Mesh : public RefCounting {
public:
    explicit Mesh(NameHash id);
    ~Mesh() override;

    NameHash Id() const { return m_id; }
    // Null until the mesh is built.
    VertexListBase *Vertices() const { return m_vertices; }
    // Takes ownership of the list (the old one is destroyed).
    void SetVertices(VertexListBase *vertices);
    IndexList<unsigned short> &Indices() { return m_indices; }
    const IndexList<unsigned short> &Indices() const { return m_indices; }
    Material *GetMaterial() const { return m_material.Get(); }
    void SetMaterial(Material *material) { m_material = material; }

    // Nothing without a vertex list; otherwise applies the material (if any)
    // and draws the triangles from the mesh's buffers, which are made (or
    // made again, after the vertices changed) first.
    void Draw();
    // Draws the triangles with the renderer's state as it is (no material).
    void DrawGeometry();

private:
    // Copies the lists into buffer objects when they are missing or stale;
    // answers whether there is something to draw.
    bool Upload();
    void ReleaseBuffers();

    NameHash m_id;
    VertexListBase *m_vertices = nullptr;
    IndexList<unsigned short> m_indices;
    SmartPointer<Material> m_material;
    unsigned m_vertexBuffer = 0;
    unsigned m_indexBuffer = 0;
    unsigned m_generation = 0;      // the renderer's context the buffers belong to
    unsigned long long m_uploadedVersion = 0;      // the vertex list's version in the buffer
    unsigned long long m_uploadedIndexVersion = 0; // the index list's
    int m_uploadedIndexCount = 0;
};

using MeshArray = Array<Mesh *, DeletePolicy_Release, UniquePolicy_UniqueDontCare, AllocPolicy_Malloc<Mesh *, 32> >;
class Model;
using ModelArray = Array<Model *, DeletePolicy_Release, UniquePolicy_UniqueDontCare, AllocPolicy_Malloc<Model *, 32> >;

// A node of a model tree: its own meshes, its child parts and a local matrix.
// A model made by the resource registry carries the resource id; a part made
// by a hierarchy file carries the name hash of its mesh; 0 for one made empty
// by game code.
class Model : public RefCounting {
public:
    // How deep part trees go: the hierarchy reader makes none deeper, and
    // drawing and searching stop there, so no tree can exhaust the stack or
    // the renderer's matrix stack (32 entries).
    static constexpr int kMaxDepth = 24;

    explicit Model(NameHash id = 0);
    ~Model() override;
    Model(const Model &) = delete;
    Model &operator=(const Model &) = delete;

    // Releases every mesh of this node and empties its list (children keep theirs).
    virtual void ClearMeshes();

    // Reads a model file (OBJ text, its material libraries and its hierarchy
    // file, found beside it by the file's full path) into this model. Content
    // the reader cannot use is skipped (and told on the standard error); the
    // answer is false only when the file gave no mesh at all.
    bool LoadFromFile(const FileData &file);
    // The same with a reader the caller has set up (e.g. with a handler for
    // the lines outside the reader's subset).
    bool LoadFromFile(const FileData &file, WavefrontParser &parser);

    // The resource registry's way in: models take no parameters, and
    // invalidating one releases its meshes.
    void SetParams(const ResourceParam (&)[kResourceParams]) {}
    bool Load(const FileData &file) { return LoadFromFile(file); }
    void Invalidate() { ClearMeshes(); }

    // Draws the meshes and then the children, inside this node's matrix (a
    // part not shown is left out, with its children). When
    // nothing is blended the order does not show, and the meshes of the whole
    // tree are drawn grouped by material; while blending, the tree's order is
    // kept. Meshes of one material that follow each other are drawn by one
    // call (up to Renderer::kMaxMeshParts nodes and 65536 vertices a call),
    // from buffers this model keeps and makes again when a mesh changes.
    void Draw();

    // A direct child with this id; else the first found in each child's
    // subtree, child by child; null when none.
    Model *FindPart(NameHash id);
    // The first of this node's own meshes with this id, or null.
    Mesh *FindMesh(NameHash id) const;

    // Appends with a reference of this model's own.
    void AddMesh(Mesh *mesh);
    // Removes the first entry of this mesh, releasing this model's
    // reference; answers whether it was there.
    bool RemoveMesh(Mesh *mesh);
    // Appends with a reference of this model's own; a model cannot be its
    // own child.
    bool AddChild(Model *child);

    NameHash Id() const { return m_id; }
    MeshArray &Meshes() { return m_meshes; }
    const MeshArray &Meshes() const { return m_meshes; }
    ModelArray &Children() { return m_children; }
    const ModelArray &Children() const { return m_children; }
    // Whether the part is drawn (it is, until told otherwise). Hiding a part
    // whose triangles cannot show at the moment spares the renderer them.
    bool Shown() const { return m_shown; }
    void SetShown(bool shown) { m_shown = shown; }
    // The local transform (translation in elements 12 to 14).
    Matrix4 &LocalMatrix() { return m_matrix; }
    const Matrix4 &LocalMatrix() const { return m_matrix; }

private:
    struct Batches;

    void CollectAt(int depth);
    Model *FindPartAt(NameHash id, int depth);

    NameHash m_id;
    MeshArray m_meshes;
    ModelArray m_children;
    Matrix4 m_matrix;
    bool m_shown = true;
    Batches *m_batches = nullptr; // the merged meshes of the tree drawn from this node
};

} // namespace Tolva
