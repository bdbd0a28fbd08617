// Particle effects: one emitter with its pool of particles, simulated on the
// CPU and drawn as flat textured squares, and combinations of effects loaded
// from one .pfx file and placed, updated and drawn as a whole.
#pragma once

#include <cstddef>
#include <cstring>

#include "engine/core/Array.h"
#include "engine/core/RefCounting.h"
#include "engine/core/Vector.h"
#include "engine/core/Diagnostics.h"
#include "engine/data/SimpleXML.h"
#include "engine/graphics/Texture.h"
#include "engine/particles/ParticleConfiguration.h"

#include <cstdint>

namespace Tolva {

class ParticleEffect_Combi;

// One particle, kept by value in its effect's pool.
struct Particle {
    Vector3 position;
    float colour[4];
    Vector3 velocity;
    Vector3 gainedVelocity; // from acceleration
    float size;
    float angle; // degrees
    float lifeLeft;
    float life;
    float inverseLife;
    float startColour[4];
    float endColour[4];
    Vector3 startVelocity;
    Vector3 endVelocity;
    Vector3 startAcceleration;
    Vector3 endAcceleration;
    float startSize;
    float endSize;
    float startSpin; // degrees per second
    float endSpin;
    uint32_t serial; // from 1 since the last reset or trigger
};

// One vertex of the shared batch: 24 bytes.
struct ParticleVertex {
    float x, y, z;
    unsigned char rgba[4];
    float s, t;
};

// The vertex and index buffer that every effect draws through, made once and
// kept to program end. Its index pattern is fixed: two triangles per quad.
class ParticleBatch {
public:
    static constexpr int kQuads = 2048;
    static constexpr int kVertices = kQuads * 4;
    static constexpr int kIndices = kQuads * 6;

    static ParticleBatch &Instance();

    void Clear()
    {
        m_vertexCount = 0;
        m_indexCount = 0;
    }
    bool IsFull() const { return m_vertexCount >= kVertices; }
    int VertexCount() const { return m_vertexCount; }
    int IndexCount() const { return m_indexCount; }
    const ParticleVertex *Vertices() const { return m_vertices; }
    const unsigned short *Indices() const { return m_indices; }

    // Appends the square of half edge `size` turned by `degrees` about p; the
    // colour goes to the two vertices that flat shading reads. Ignored when full.
    void AppendQuad(const Vector3 &p, float size, float degrees, const float (&colour)[4]);
    // Draws what the batch holds, then empties it.
    void Flush();

private:
    ParticleBatch();

    ParticleVertex m_vertices[kVertices];
    unsigned short m_indices[kIndices];
    int m_vertexCount = 0;
    int m_indexCount = 0;
};

class ParticleEffect {
public:
    explicit ParticleEffect(ParticleEffect_Combi *owner = nullptr) : m_owner(owner) {}
    ~ParticleEffect();
    ParticleEffect(const ParticleEffect &) = delete;
    ParticleEffect &operator=(const ParticleEffect &) = delete;

    // Readies the configuration, the pool and the texture, then resets the
    // effect; answers false (leaving it dead) when the texture is missing.
    bool Prepare();
    // Readies the configuration and the pool only, and resets the effect:
    // for simulating without drawing. Answers false when memory is short.
    bool PreparePool();
    void Reset();
    void Trigger();
    void SetEmitting(bool on);
    // Advances by dt seconds; answers the live count.
    int Update(float dt);
    void Draw();
    // Writes this frame's quads into the shared batch, drawing it whenever it
    // fills; answers how many quads were written. Counts a frame.
    int FillBatch();

    ParticleConfiguration &Configuration() { return m_config; }
    const ParticleConfiguration &Configuration() const { return m_config; }
    int LiveCount() const { return m_liveCount; }
    const Particle *Particles() const { return m_pool; }
    int FrameCount() const { return m_frameCount; }
    int SerialCount() const { return static_cast<int>(m_serialCounter); }
    float Clock() const { return m_clock; }
    bool IsAlive() const { return m_config.Has(ParticleFlag_Alive); }
    bool IsEmitting() const { return m_config.Has(ParticleFlag_Emitting); }
    Texture *GetTexture() const { return m_texture.Get(); }

private:
    void FreePool();
    void Spawn(Particle &p);
    void Age(float t);
    void Move(Particle &p, float t) const;

    Particle *m_pool = nullptr;
    int m_liveCount = 0;
    float m_accumulator = 0.0f;
    float m_clock = 0.0f;
    uint32_t m_serialCounter = 0; // wraps around instead of overflowing
    int m_frameCount = 0;
    SmartPointer<Texture> m_texture;
    ParticleEffect_Combi *m_owner;
    ParticleConfiguration m_config;
};

using ParticleEffectArray = Array<ParticleEffect *, DeletePolicy_Delete, UniquePolicy_UniqueDontCare,
                                  AllocPolicy_Malloc<ParticleEffect *, 32> >;

class ParticleEffect_Combi : public SimpleXML {
public:
    // The most effects one file may define; further "sub_fx" are ignored.
    static constexpr unsigned kMaxEffects = 64;

    explicit ParticleEffect_Combi(const char *fileName = nullptr);
    ~ParticleEffect_Combi() override;

    // Reads the .pfx file again into every combination that was loaded from
    // it, keeping each one's place, orientation and whether it emits; the
    // particles in flight start afresh. Answers how many were read again.
    static unsigned ReloadFile(const char *fileName);

    // Reads a .pfx file from the resource folder; answers whether it was parsed.
    bool LoadFile(const char *fileName);
    // Reads .pfx text already in memory (`length` bytes followed by a zero);
    // answers whether it was a whole document. A broken one keeps the effects
    // read before the fault and is told to the check, or reported naming `path`.
    bool LoadText(const char *text, size_t length, const char *path = nullptr);
    // The same for a zero-terminated text.
    bool LoadText(const char *text) { return LoadText(text, text != nullptr ? std::strlen(text) : 0); }
    // Readies every effect; answers true when every effect found its texture.
    bool Prepare();
    void Reset();
    void SetEmitting(bool on);
    void Trigger();
    void TriggerAt(const Vector3 &point);
    void SetPosition(const Vector3 &point) { m_position = point; }
    void Update(float dt);
    void Draw();

    bool OnElementStart(StringView name, const StringPairs &attributes) override;
    bool OnElementEnd(StringView name) override;

    // Readings after this one tell `check` (null: nobody) about every problem
    // at its line, and about the textures the file names.
    void SetCheck(Diagnostics *check) { m_check = check; }

    unsigned EffectCount() const { return m_effects.Count(); }
    ParticleEffect *Effect(unsigned i) const { return i < m_effects.Count() ? m_effects[i] : nullptr; }
    float TimeScale() const { return m_timeScale; }
    const Vector3 &Position() const { return m_position; }
    Matrix4 &Orientation() { return m_orientation; }
    const Matrix4 &Orientation() const { return m_orientation; }
    int BlendSummary() const { return m_blendSummary; }
    int Capacity() const { return m_capacity; }
    int LiveTotal() const { return m_liveTotal; }

private:
    // Judges an element before it is read (ParticleCheck.cpp).
    void CheckElement(NameHash hash, const StringDyn &name, const StringPairs &attributes);
    void ReadEffectElement(NameHash hash, const StringPairs &attributes);
    void ReadTopElement(NameHash hash, const StringPairs &attributes);

    ParticleEffectArray m_effects;
    float m_timeScale = 1.0f;
    ParticleEffect *m_current = nullptr;
    Vector3 m_offset;
    Vector3 m_position;
    Matrix4 m_orientation;
    int m_blendSummary = -1;
    int m_capacity = 0;
    bool m_drawn = false;
    bool m_skipping = false; // inside a "sub_fx" beyond the limit
    Diagnostics *m_check = nullptr;
    StringDyn m_fileName; // the .pfx file LoadFile read last, for ReloadFile
    int m_depth = 0;
    int m_liveTotal = 0;
};

} // namespace Tolva
