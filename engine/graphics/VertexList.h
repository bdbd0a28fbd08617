// Vertex data on our side: interleaved vertices whose layout is fixed by
// template parameters, and 16-bit index lists. Meshes send them to buffer
// objects (see Mesh); the format tells the renderer where each attribute lies.
#pragma once

#include "engine/core/Vector.h"
#include "engine/graphics/Renderer.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace Tolva {

// One count for every vertex and index list of the process: a version names
// one state of one list, never repeated by another list or a later state, so
// a copy made from a list can tell it is out of date whatever was freed and
// made again at the same address since.
inline unsigned long long NextDataVersion()
{
    static std::atomic<unsigned long long> s_counter{0};
    return s_counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

class VertexListBase {
public:
    // With `storage`, the list writes into memory its creator owns and never frees it.
    explicit VertexListBase(unsigned char *storage = nullptr)
        : m_data(storage), m_external(storage != nullptr)
    {
    }
    virtual ~VertexListBase() = default;
    VertexListBase(const VertexListBase &) = delete;
    VertexListBase &operator=(const VertexListBase &) = delete;

    // Makes room for n vertices (zeroed); count and write offset stay.
    virtual void Allocate(int n) = 0;
    // Where the attributes lie in a vertex.
    virtual VertexFormat Format() const = 0;
    virtual void AddPosition(float x, float y, float z) = 0;
    virtual void AddVertex(float x, float y, float z, float s, float t, float nx, float ny, float nz) = 0;
    virtual void ScaleNormals(const Vector3 &v) = 0;
    virtual void FlipNormals() = 0;
    virtual Vector3 Position(int i) const = 0;

    void Clear()
    {
        m_count = 0;
        m_writeOffset = 0;
        m_version = NextDataVersion();
    }
    // Changes with every change of the vertices, so that a copy in a
    // buffer object can tell it is out of date (see NextDataVersion).
    unsigned long long Version() const { return m_version; }
    int Count() const { return m_count; }
    // How many vertices the storage holds; adds beyond it are dropped.
    int Capacity() const { return m_capacity; }
    bool IsFull() const { return m_count >= m_capacity; }
    const unsigned char *Data() const { return m_data; }

protected:
    unsigned char *m_data;
    int m_count = 0;
    int m_writeOffset = 0;
    unsigned long long m_version = NextDataVersion();
    bool m_external;
    int m_capacity = 0;
};

// P/PN position type and count, T/TN texture coordinates, C/CN colour, N/NN
// normal; a count of 0 leaves the attribute out. A vertex holds them in that
// order.
template <class P, int PN, class T, int TN, class C, int CN, class N, int NN>
class VertexList : public VertexListBase {
public:
    static constexpr int kPositionOffset = 0;
    static constexpr int kTexCoordOffset = PN * static_cast<int>(sizeof(P));
    static constexpr int kColourOffset = kTexCoordOffset + TN * static_cast<int>(sizeof(T));
    static constexpr int kNormalOffset = kColourOffset + CN * static_cast<int>(sizeof(C));
    static constexpr int kStride = kNormalOffset + NN * static_cast<int>(sizeof(N));

    // A list that allocates its own storage (see Allocate).
    VertexList() = default;
    // A list over the caller's storage, which must hold `capacity` vertices.
    // The capacity has no default: a list without one would drop every vertex.
    VertexList(unsigned char *storage, int capacity) : VertexListBase(storage)
    {
        if (storage != nullptr) {
            m_capacity = capacity;
        }
    }
    ~VertexList() override { FreeStorage(); }

    void Allocate(int n) override
    {
        FreeStorage();
        m_external = false;
        m_data = n > 0 ? static_cast<unsigned char *>(std::calloc(static_cast<size_t>(n), kStride)) : nullptr;
        m_capacity = m_data != nullptr ? n : 0;
        m_version = NextDataVersion();
    }

    VertexFormat Format() const override
    {
        VertexFormat f;
        f.stride = kStride;
        f.positionSize = PN;
        f.positionOffset = kPositionOffset;
        f.texCoordSize = TN;
        f.texCoordOffset = kTexCoordOffset;
        f.colourSize = CN;
        f.colourOffset = kColourOffset;
        f.colourBytes = sizeof(C) == 1;
        f.normalSize = NN;
        f.normalOffset = kNormalOffset;
        return f;
    }

    void AddPosition(float x, float y, float z) override
    {
        if (IsFull()) {
            return;
        }
        WritePosition(x, y, z);
        Advance();
    }

    void AddVertex(float x, float y, float z, float s, float t, float nx, float ny, float nz) override
    {
        if (IsFull()) {
            return;
        }
        WritePosition(x, y, z);
        if (TN > 0) {
            const float st[2] = {s, t};
            std::memcpy(Here() + kTexCoordOffset, st, sizeof st);
        }
        if (NN > 0) {
            const float normal[3] = {nx, ny, nz};
            std::memcpy(Here() + kNormalOffset, normal, sizeof normal);
        }
        Advance();
    }

    void ScaleNormals(const Vector3 &v) override
    {
        if (NN == 0) {
            return;
        }
        for (int i = 0; i < m_count; ++i) {
            float *n = Normal(i);
            n[0] *= v.x;
            n[1] *= v.y;
            n[2] *= v.z;
        }
        m_version = NextDataVersion();
    }

    void FlipNormals() override { ScaleNormals(Vector3(-1.0f, -1.0f, -1.0f)); }

    Vector3 Position(int i) const override
    {
        float p[3] = {0.0f, 0.0f, 0.0f};
        std::memcpy(p, m_data + static_cast<size_t>(i) * kStride, sizeof(float) * (PN < 3 ? PN : 3));
        return Vector3(p[0], p[1], p[2]);
    }

    // Two-dimensional textured vertex.
    void AddVertex(float x, float y, float s, float t)
    {
        static_assert(PN == 2 && TN == 2, "a 2D textured list");
        if (IsFull()) {
            return;
        }
        const float v[4] = {x, y, s, t};
        std::memcpy(Here(), v, sizeof v);
        Advance();
    }

    // Two-dimensional textured and coloured vertex.
    void AddVertex(float x, float y, float s, float t, const float (&colour)[4])
    {
        static_assert(PN == 2 && TN == 2 && CN == 4, "a 2D textured, coloured list");
        if (IsFull()) {
            return;
        }
        const float v[8] = {x, y, s, t, colour[0], colour[1], colour[2], colour[3]};
        std::memcpy(Here(), v, sizeof v);
        Advance();
    }

    // Two triangles from the corners top-left, top-right, bottom-right,
    // bottom-left and the texture rectangle (s0, t0, s1, t1).
    void AddQuad(const Vector2 (&corners)[4], const float (&rect)[4])
    {
        static_assert(PN == 2 && TN == 2 && CN == 0, "a 2D textured list");
        AddVertex(corners[3].x, corners[3].y, rect[0], rect[3]);
        AddVertex(corners[2].x, corners[2].y, rect[2], rect[3]);
        AddVertex(corners[0].x, corners[0].y, rect[0], rect[1]);
        AddVertex(corners[0].x, corners[0].y, rect[0], rect[1]);
        AddVertex(corners[2].x, corners[2].y, rect[2], rect[3]);
        AddVertex(corners[1].x, corners[1].y, rect[2], rect[1]);
    }

private:
    unsigned char *Here() { return m_data + m_writeOffset; }

    // Writes the three position floats the way every layout does; in a 2D
    // layout the third lands where the texture coordinates follow.
    void WritePosition(float x, float y, float z)
    {
        const float p[3] = {x, y, z};
        const size_t room = static_cast<size_t>(kStride);
        std::memcpy(Here(), p, room < sizeof p ? room : sizeof p);
    }

    float *Normal(int i) { return reinterpret_cast<float *>(m_data + static_cast<size_t>(i) * kStride + kNormalOffset); }

    void Advance()
    {
        ++m_count;
        m_writeOffset += kStride;
        m_version = NextDataVersion();
    }

    void FreeStorage()
    {
        if (!m_external) {
            std::free(m_data);
        }
        m_data = nullptr;
        m_capacity = 0;
    }
};

using VertexList2DT = VertexList<float, 2, float, 2, unsigned char, 0, float, 0>;
using VertexList2DTC = VertexList<float, 2, float, 2, float, 4, float, 0>;
using VertexList3DTN = VertexList<float, 3, float, 2, unsigned char, 0, float, 3>;
using VertexList3DT = VertexList<float, 3, float, 2, unsigned char, 0, float, 0>;
using VertexList3DN = VertexList<float, 3, float, 0, unsigned char, 0, float, 3>;
using VertexList3D = VertexList<float, 3, float, 0, unsigned char, 0, float, 0>;

template <class I>
class IndexList {
public:
    IndexList() = default;
    ~IndexList() { std::free(m_indices); }
    IndexList(const IndexList &) = delete;
    IndexList &operator=(const IndexList &) = delete;

    // n indices, not cleared.
    void Resize(int n)
    {
        std::free(m_indices);
        m_indices = n > 0 ? static_cast<I *>(std::malloc(static_cast<size_t>(n) * sizeof(I))) : nullptr;
        m_count = m_indices != nullptr ? n : 0;
        m_version = NextDataVersion();
    }
    // Changes with every Resize (the indices are written after it), as
    // VertexListBase::Version does.
    unsigned long long Version() const { return m_version; }
    I *Indices() { return m_indices; }
    const I *Indices() const { return m_indices; }
    int Count() const { return m_count; }

private:
    I *m_indices = nullptr;
    int m_count = 0;
    unsigned long long m_version = NextDataVersion();
};

} // namespace Tolva
