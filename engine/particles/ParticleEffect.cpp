/*
 * Runs particle effects from birth to drawing. A combination passes time to its effects; each
 * effect ages its particles, emits new ones into a fixed pool and moves them, and drawing turns
 * the live ones into quads in one batch shared by the whole program. Live particles fill the front
 * of the pool without gaps, so the live count is also the index of the next free slot. An effect
 * must be prepared before it can emit, since without a pool its run-time flags stay off. Because
 * the batch is shared, blend mode and texture have to be set before an effect's quads go in, and
 * the batch flushed before the next effect.
 */
#include "engine/particles/ParticleEffect.h"

#include "engine/core/Random.h"
#include "engine/core/Report.h"
#include "engine/data/FileData.h"
#include "engine/data/PathBuilder.h"
#include "engine/data/Resources.h"

#include "engine/graphics/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

namespace Tolva {

namespace {

constexpr float kByteToUnit = 0.003921569f;
constexpr float kEndlessEmitterLife = 0.01f;

unsigned char ToByte(float unit)
{
    const float value = unit * 255.0f;
    // Written as a negated test so that a value that is not a number also ends here; converting
    // it, or one outside the byte range, would be undefined.
    if (!(value > 0.0f)) {
        return 0; // also a value that is not a number
    }
    if (value >= 255.0f) {
        return 255;
    }
    return static_cast<unsigned char>(value);
}

void ToUnit(const ParticleColour &colour, float (&out)[4])
{
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<float>(colour.c[i]) * kByteToUnit;
    }
}

// lower + (upper - lower) * r per channel, with one r for all four.
void Pick(const ParticleRange<ParticleColour> &range, float (&out)[4])
{
    // A single draw keeps the result on the straight line between the two colours: red to blue
    // with r = 0.5 gives half red and half blue, never full red together with full blue.
    const float r = RandomFloat();
    for (int i = 0; i < 4; ++i) {
        const float lower = static_cast<float>(range.lower.c[i]);
        const float upper = static_cast<float>(range.upper.c[i]);
        out[i] = (lower + (upper - lower) * r) * kByteToUnit;
    }
}

// One r per component.
Vector3 Pick(const ParticleRange<Vector3> &range)
{
    // Separate statements fix the order of the draws as x, y, z; inside one argument list the
    // order would be up to the compiler.
    const float rx = RandomFloat();
    const float x = range.lower.x + (range.upper.x - range.lower.x) * rx;
    const float ry = RandomFloat();
    const float y = range.lower.y + (range.upper.y - range.lower.y) * ry;
    const float rz = RandomFloat();
    const float z = range.lower.z + (range.upper.z - range.lower.z) * rz;
    return Vector3(x, y, z);
}

float Pick(const ParticleRange<float> &range)
{
    return range.lower + (range.upper - range.lower) * RandomFloat();
}

// A life that is not above 0 gets the inverse 0: the particle shows its end
// state for the one frame it is drawn and goes at the next ageing.
float InverseLife(float life)
{
    return life > 0.0f ? 1.0f / life : 0.0f;
}

// The 3 x 3 part of m applied to v (row vector times matrix).
Vector3 Rotate(const Matrix4 &m, const Vector3 &v)
{
    // Only the turning part is read, so a translation held in the matrix has no effect. Callers
    // that place a point add the owner's position themselves, while velocities and accelerations
    // need the turn alone.
    const float *e = m.m;
    return Vector3(e[0] * v.x + e[4] * v.y + e[8] * v.z, e[1] * v.x + e[5] * v.y + e[9] * v.z,
                   e[2] * v.x + e[6] * v.y + e[10] * v.z);
}

// The weight f belongs to a and g to b. The callers pass g = 1 - f, so f = 1 gives exactly the
// start value.
Vector3 Lerp(const Vector3 &a, const Vector3 &b, float f, float g)
{
    return Vector3(a.x * f + b.x * g, a.y * f + b.y * g, a.z * f + b.z * g);
}

void ScaleVector(Vector3 &v, float factor)
{
    v.Set(v.x * factor, v.y * factor, v.z * factor);
}

} // namespace

// ---- The shared batch ----

ParticleBatch &ParticleBatch::Instance()
{
    // Created on first use and never deleted, so it remains usable during static destruction.
    static ParticleBatch *batch = new ParticleBatch();
    return *batch;
}

// The indices are written once and never change, so adding a quad only has to fill four vertices.
// Quad 1, for example, gets 4, 5, 6 and 6, 5, 7.
ParticleBatch::ParticleBatch()
{
    std::memset(m_vertices, 0, sizeof m_vertices);
    for (int k = 0; k < kQuads; ++k) {
        const unsigned short base = static_cast<unsigned short>(4 * k);
        unsigned short *quad = m_indices + 6 * k;
        quad[0] = base;
        quad[1] = static_cast<unsigned short>(base + 1);
        quad[2] = static_cast<unsigned short>(base + 2);
        quad[3] = static_cast<unsigned short>(base + 2);
        quad[4] = static_cast<unsigned short>(base + 1);
        quad[5] = static_cast<unsigned short>(base + 3);
    }
}

// Builds a square around p in a plane of constant z, so it does not turn towards a camera. At 0
// degrees the corners lie at plus and minus size, which makes size half the edge: size 1 covers 2
// units. Growing angles turn it clockwise with x to the right and y up; at 90 degrees the upper
// left corner has moved to the upper right. A quad offered to a full batch is dropped, so callers
// flush first.
void ParticleBatch::AppendQuad(const Vector3 &p, float size, float degrees, const float (&colour)[4])
{
    if (IsFull()) {
        return;
    }
    const float radians = degrees * kDegToRad;
    const float c = size * std::cos(radians);
    const float s = size * std::sin(radians);
    ParticleVertex *v = m_vertices + m_vertexCount;
    v[0].x = p.x + s - c;
    v[0].y = p.y + c + s;
    v[0].s = 0.0f;
    v[0].t = 1.0f;
    v[1].x = p.x - c - s;
    v[1].y = p.y + s - c;
    v[1].s = 0.0f;
    v[1].t = 0.0f;
    v[2].x = p.x + c + s;
    v[2].y = p.y + c - s;
    v[2].s = 1.0f;
    v[2].t = 1.0f;
    v[3].x = p.x + c - s;
    v[3].y = p.y - c - s;
    v[3].s = 1.0f;
    v[3].t = 0.0f;
    for (int i = 0; i < 4; ++i) {
        v[i].z = p.z;
    }
    // Flat shading takes each triangle's colour from its last vertex, and the
    // triangles (0, 1, 2) and (2, 1, 3) end on vertices 2 and 3.
    for (int i = 0; i < 4; ++i) {
        const unsigned char byte = ToByte(colour[i]);
        v[2].rgba[i] = byte;
        v[3].rgba[i] = byte;
    }
    m_vertexCount += 4;
    m_indexCount += 6;
}

// Expands the indexed quads into separate triangles, six output vertices for each quad, because
// vertices shared by two triangles could not carry a flat colour for both. If the renderer gives
// no room, the quads are lost, but the batch is still emptied and can be filled again.
void ParticleBatch::Flush()
{
    StreamVertex *out = m_indexCount != 0 ? Renderer::Stream(m_indexCount) : nullptr;
    if (out != nullptr) {
        // Each triangle takes the colour of its last vertex, as flat shading does.
        constexpr float kByte = 1.0f / 255.0f;
        for (int i = 0; i < m_indexCount; i += 3) {
            const unsigned char *rgba = m_vertices[m_indices[i + 2]].rgba;
            const float r = rgba[0] * kByte;
            const float g = rgba[1] * kByte;
            const float b = rgba[2] * kByte;
            const float a = rgba[3] * kByte;
            for (int k = 0; k < 3; ++k) {
                const ParticleVertex &v = m_vertices[m_indices[i + k]];
                out[i + k] = StreamVertex{v.x, v.y, v.z, v.s, v.t, r, g, b, a};
            }
        }
    }
    Clear();
}

// ---- One effect ----

ParticleEffect::~ParticleEffect()
{
    FreePool();
}

// Setting the live count to 0 along with the pointer keeps later loops from indexing a pool that
// is gone. Freeing a null pool does nothing, so repeated calls do no harm.
void ParticleEffect::FreePool()
{
    std::free(m_pool);
    m_pool = nullptr;
    m_liveCount = 0;
}

// Builds the pool and starts the effect, but fetches no texture. The settings are prepared before
// the allocation because that step may lower the particle maximum. On failure both run-time flags
// are off and there is no pool.
bool ParticleEffect::PreparePool()
{
    FreePool();
    m_texture.Reset();
    m_config.Prepare();

    // The additional slot keeps the request above zero bytes even for a maximum of 0, so a null
    // result can only mean that memory ran out.
    const size_t count = static_cast<size_t>(m_config.maxParticles) + 1;
    m_pool = static_cast<Particle *>(std::calloc(count, sizeof(Particle)));
    if (m_pool == nullptr) {
        m_config.Set(ParticleFlag_Emitting | ParticleFlag_Alive, false);
        return false;
    }
    const ParticleConfiguration &c = m_config;
    // Every slot gets the lower ends now, because Spawn writes most values only where a range flag
    // is set and otherwise relies on what the slot already holds.
    for (size_t i = 0; i < count; ++i) {
        Particle &p = m_pool[i];
        ToUnit(c.startColour.lower, p.startColour);
        ToUnit(c.endColour.lower, p.endColour);
        p.startAcceleration = c.startAcceleration.lower;
        p.endAcceleration = c.endAcceleration.lower;
        p.startVelocity = c.startVelocity.lower;
        p.endVelocity = c.endVelocity.lower;
        p.startSize = c.startSize.lower;
        p.endSize = c.endSize.lower;
        p.angle = c.initialAngle.lower;
        p.startSpin = c.startSpin.lower;
        p.endSpin = c.endSpin.lower;
        p.life = c.life.lower;
        p.inverseLife = InverseLife(p.life);
    }
    Reset();
    return true;
}

// The pool alone is not enough here: without its texture the effect gives the pool back and turns
// off the flags that PreparePool had just set. With no pool, later calls to Reset, Trigger or
// SetEmitting cannot revive it.
bool ParticleEffect::Prepare()
{
    if (!PreparePool()) {
        return false;
    }
    const char *name = m_config.textureName.CStr();
    m_texture = Resources::Instance()->Get<Texture2D>(HashUntil(name, 0, '.'));
    if (!m_texture.IsSet()) {
        FreePool();
        m_config.Set(ParticleFlag_Emitting | ParticleFlag_Alive, false);
        return false;
    }
    return true;
}

// Drops the live particles at once and starts over, including the delay. The clock begins at minus
// the delay and Update holds back emission until it has passed 0.
void ParticleEffect::Reset()
{
    m_liveCount = 0;
    m_serialCounter = 0;
    m_frameCount = 0;
    m_accumulator = 0.0f;
    m_clock = -m_config.emitterDelay;
    // An effect without a pool has nothing to emit into and stays dead.
    m_config.Set(ParticleFlag_Emitting | ParticleFlag_Alive, m_pool != nullptr);
}

// Starts emission without waiting for the delay and without removing particles that are still
// alive. The full accumulator makes the next running Update owe at least one particle, and the
// clock starts where a steady emitter would have produced its first: 0.01 for a rate of 100.
void ParticleEffect::Trigger()
{
    m_accumulator = 1.0f;
    m_serialCounter = 0;
    m_frameCount = 0;
    m_clock = 1.0f / m_config.emissionRate;
    m_config.Set(ParticleFlag_Emitting | ParticleFlag_Alive, m_pool != nullptr);
}

void ParticleEffect::SetEmitting(bool on)
{
    if (on) {
        m_config.Set(ParticleFlag_Emitting | ParticleFlag_Alive, m_pool != nullptr);
    } else {
        // Alive stays on so that the remaining particles can live out their time; Update clears it
        // once the last one is gone.
        m_config.Set(ParticleFlag_Emitting, false);
    }
}

// Takes time from each live particle and closes the gaps left by the dead. With KeepOrder the
// later ones shift down, which costs a move of the tail for each death; otherwise the last live
// particle fills the hole.
void ParticleEffect::Age(float t)
{
    const bool keepOrder = m_config.Has(ParticleFlag_KeepOrder);
    // Going backwards matters for the swap: the particle brought in from the end has already been
    // aged in this pass. Going forwards, it would land in a slot already visited and miss its
    // ageing.
    for (int i = m_liveCount - 1; i >= 0; --i) {
        Particle &p = m_pool[i];
        p.lifeLeft -= t;
        if (p.lifeLeft <= 0.0f) {
            --m_liveCount;
            if (keepOrder) {
                // With five alive and index 2 dying, the count is already 4, so the two particles
                // at 3 and 4 move down to 2 and 3.
                std::memmove(static_cast<void *>(m_pool + i), m_pool + i + 1,
                             sizeof(Particle) * static_cast<size_t>(m_liveCount - i));
            } else if (i != m_liveCount) {
                m_pool[i] = m_pool[m_liveCount];
            }
        }
    }
}

// Advances the effect by one step and returns the number of live particles. Ageing comes first so
// that places freed now can be refilled in the same step, and so that newborn particles lose no
// life in the step of their birth.
int ParticleEffect::Update(float dt)
{
    if (!IsAlive() || m_pool == nullptr) {
        return m_liveCount;
    }
    const float t = dt * m_config.timeScale;
    // While the delay runs, nothing is aged, emitted or moved. A delay of 0 starts the clock at
    // negative zero, which is not below 0, so such an effect runs from its first step.
    if (m_clock < 0.0f) {
        m_clock += t;
        if (m_clock <= 0.0f) {
            return m_liveCount;
        }
    } else {
        m_clock += t;
    }

    const int maxParticles = static_cast<int>(m_config.maxParticles);
    if (m_liveCount > maxParticles) {
        m_liveCount = maxParticles;
    }
    Age(t);

    if (IsEmitting()) {
        // Clears the flag only after the emission branch has been entered, so the step in which
        // the emitter's life ends still emits its share.
        if (m_config.emitterLife > kEndlessEmitterLife && m_config.emitterLife <= m_clock) {
            m_config.Set(ParticleFlag_Emitting, false);
        }
        // The fraction carries over between steps: a rate of 100 with steps of 0.016 reaches 1.6,
        // which emits one and keeps 0.6, and the next step reaches 2.2 and emits two.
        m_accumulator += t * m_config.emissionRate;
        int spawn = 0;
        if (m_accumulator >= 1.0f) {
            // Counted in double: a huge rate or step owes more particles than
            // an int holds; the pool's room bounds what is made.
            const double owed = std::trunc(static_cast<double>(m_accumulator));
            // An infinite accumulator restarts at 0; subtracting infinity from it would leave a
            // value that is not a number, and no later comparison with 1 would succeed.
            m_accumulator = std::isfinite(m_accumulator) ? m_accumulator - static_cast<float>(owed) : 0.0f;
            // What the pool still has room for is counted in integers: a
            // difference of huge doubles is not exact and could overshoot it.
            const int room = maxParticles > m_liveCount ? maxParticles - m_liveCount : 0;
            // With a maximum of 100, 98 alive and 5 owed, two are made now and the other three are
            // not carried over. With KillRandom, up to three of the 98 are picked to make room.
            if (owed > static_cast<double>(room)) {
                const double excess = owed - static_cast<double>(room);
                if (m_config.Has(ParticleFlag_KillRandom) && m_liveCount > 0) {
                    // Beyond one pick per pool place more picks change little and
                    // would only cost time.
                    const double picks = excess < maxParticles + 1.0 ? excess : maxParticles + 1.0;
                    const uint32_t live = static_cast<uint32_t>(m_liveCount);
                    for (int k = 0; k < static_cast<int>(picks); ++k) {
                        // The picked particle keeps its slot until the next ageing removes it, so
                        // the room appears one step later. One particle may be picked twice, in
                        // which case fewer die.
                        m_pool[RandomInt() % live].lifeLeft = 0.0f;
                    }
                }
                spawn = room;
            } else {
                spawn = owed > 0.0 ? static_cast<int>(owed) : 0;
            }
        }
        for (int k = 0; k < spawn; ++k) {
            // The slot just past the live ones is free, and the count grows only after it has been
            // filled.
            Particle &p = m_pool[m_liveCount];
            Spawn(p);
            p.serial = ++m_serialCounter;
            ++m_liveCount;
        }
    }

    // A dead effect skips Update and Draw until Reset, Trigger or SetEmitting(true) wakes it.
    if (!IsEmitting() && m_liveCount == 0) {
        m_config.Set(ParticleFlag_Alive, false);
    }

    // New particles must be moved too: Spawn leaves the current colour alone, so without this pass
    // they would be drawn with whatever colour the slot last held.
    for (int i = m_liveCount - 1; i >= 0; --i) {
        Move(m_pool[i], t);
    }
    return m_liveCount;
}

// Fills one slot for a new life. Values with a real range are drawn afresh, and the others keep
// what the slot holds unless a later move or rotation changes them in place, in which case they
// are set again here.
void ParticleEffect::Spawn(Particle &p)
{
    const ParticleConfiguration &c = m_config;
    switch (c.emitterType) {
    case ParticleEmitter_Box:
    case ParticleEmitter_Shell: {
        const float rx = RandomFloat();
        const float ry = RandomFloat();
        const float rz = RandomFloat();
        // Offsets are taken from the centre: a draw of 0.25 gives 0.25, which a box of size 4
        // turns into 1 unit. The shell first brings the offset to length 1, so there the size acts
        // as the half-axis of the ellipsoid. An offset of length 0 cannot be stretched and stays
        // at the centre.
        Vector3 v(0.5f - rx, 0.5f - ry, 0.5f - rz);
        if (c.emitterType == ParticleEmitter_Shell) {
            const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            if (length > 0.0f) {
                ScaleVector(v, 1.0f / length);
            }
        }
        p.position.Set(v.x * c.emitterSize.x + c.emitterPosition.x, v.y * c.emitterSize.y + c.emitterPosition.y,
                       v.z * c.emitterSize.z + c.emitterPosition.z);
        break;
    }
    default:
        p.position = c.emitterPosition;
        break;
    }

    if (c.Has(ParticleFlag_StartColourRange)) {
        Pick(c.startColour, p.startColour);
    }
    if (c.Has(ParticleFlag_EndColourRange)) {
        Pick(c.endColour, p.endColour);
    }
    if (c.Has(ParticleFlag_StartAccelerationRange)) {
        p.startAcceleration = Pick(c.startAcceleration);
    }
    if (c.Has(ParticleFlag_EndAccelerationRange)) {
        p.endAcceleration = Pick(c.endAcceleration);
    }
    if (c.Has(ParticleFlag_StartVelocityRange)) {
        p.startVelocity = Pick(c.startVelocity);
    }
    if (c.Has(ParticleFlag_EndVelocityRange)) {
        p.endVelocity = Pick(c.endVelocity);
    }
    if (c.Has(ParticleFlag_StartSizeRange)) {
        p.startSize = Pick(c.startSize);
    }
    if (c.Has(ParticleFlag_EndSizeRange)) {
        p.endSize = Pick(c.endSize);
    }
    // Written for every birth, with or without a range, because Move adds the spin to the angle in
    // place and a reused slot would start from the old particle's last angle.
    p.angle = c.Has(ParticleFlag_AngleRange) ? Pick(c.initialAngle) : c.initialAngle.lower;
    if (c.Has(ParticleFlag_StartSpinRange)) {
        p.startSpin = Pick(c.startSpin);
    }
    if (c.Has(ParticleFlag_EndSpinRange)) {
        p.endSpin = Pick(c.endSpin);
    }
    if (c.Has(ParticleFlag_LifeRange)) {
        p.life = Pick(c.life);
        p.inverseLife = InverseLife(p.life);
    }
    p.lifeLeft = p.life;

    // Outside local space the particle is turned and shifted once, at birth, and no longer follows
    // its owner. In local space this step is skipped and FillBatch applies the owner's placement
    // at each draw.
    if (!c.Has(ParticleFlag_LocalSpace)) {
        // The rotation below works on the vectors in place, so those without
        // a range start again from the configuration: a reused slot must not
        // turn an already turned vector once more.
        if (!c.Has(ParticleFlag_StartVelocityRange)) {
            p.startVelocity = c.startVelocity.lower;
        }
        if (!c.Has(ParticleFlag_EndVelocityRange)) {
            p.endVelocity = c.endVelocity.lower;
        }
        if (!c.Has(ParticleFlag_StartAccelerationRange)) {
            p.startAcceleration = c.startAcceleration.lower;
        }
        if (!c.Has(ParticleFlag_EndAccelerationRange)) {
            p.endAcceleration = c.endAcceleration.lower;
        }
        static const Matrix4 kIdentity;
        const Matrix4 &r = m_owner != nullptr ? m_owner->Orientation() : kIdentity;
        const Vector3 offset = m_owner != nullptr ? m_owner->Position() : Vector3();
        const Vector3 at = Rotate(r, p.position);
        p.position.Set(at.x + offset.x, at.y + offset.y, at.z + offset.z);
        p.startVelocity = Rotate(r, p.startVelocity);
        p.endVelocity = Rotate(r, p.endVelocity);
        p.startAcceleration = Rotate(r, p.startAcceleration);
        p.endAcceleration = Rotate(r, p.endAcceleration);
    }

    // Move rewrites velocity and size only when their over-life flags are set; otherwise these
    // starting values last the whole life.
    p.velocity = p.startVelocity;
    p.gainedVelocity = p.startAcceleration;
    p.size = p.startSize;
}

void ParticleEffect::Move(Particle &p, float t) const
{
    const ParticleConfiguration &c = m_config;
    // The share of life left: with a life of 2 and 0.5 remaining, f is 0.25 and g is 0.75, so the
    // particle is three quarters of the way to its end state.
    const float f = p.lifeLeft * p.inverseLife;
    const float g = 1.0f - f;

    if (c.Has(ParticleFlag_SizeOverLife)) {
        p.size = p.startSize * f + p.endSize * g;
    }
    if (c.Has(ParticleFlag_ColourOverLife)) {
        for (int i = 0; i < 4; ++i) {
            p.colour[i] = p.startColour[i] * f + p.endColour[i] * g;
        }
    } else {
        // The copy is needed on each step even for a constant colour, because the fade below
        // multiplies the alpha in place and would otherwise compound from step to step.
        std::memcpy(p.colour, p.startColour, sizeof p.colour);
    }
    if (c.Has(ParticleFlag_VelocityOverLife)) {
        p.velocity = Lerp(p.startVelocity, p.endVelocity, f, g);
    }
    if (c.Has(ParticleFlag_HasAcceleration)) {
        const Vector3 a = c.Has(ParticleFlag_AccelerationOverLife)
                              ? Lerp(p.startAcceleration, p.endAcceleration, f, g)
                              : p.startAcceleration;
        // Speed gained from acceleration is kept apart from the particle's own velocity, which may
        // be interpolated anew each step and would wipe out the gain. It is updated before the
        // position, so the new value already counts in this step.
        p.gainedVelocity.Set(p.gainedVelocity.x + a.x * t, p.gainedVelocity.y + a.y * t,
                             p.gainedVelocity.z + a.z * t);
        p.position.Set(p.position.x + (p.velocity.x + p.gainedVelocity.x) * t,
                       p.position.y + (p.velocity.y + p.gainedVelocity.y) * t,
                       p.position.z + (p.velocity.z + p.gainedVelocity.z) * t);
    } else {
        p.position.Set(p.position.x + p.velocity.x * t, p.position.y + p.velocity.y * t,
                       p.position.z + p.velocity.z * t);
    }
    if (c.Has(ParticleFlag_HasSpin)) {
        p.angle += t * (c.Has(ParticleFlag_SpinOverLife) ? p.startSpin * f + p.endSpin * g : p.startSpin);
    }
    if (c.Has(ParticleFlag_AnyFade)) {
        const float age = p.life - p.lifeLeft;
        // Where both fades overlap, only the fade-in applies. With a fade-in of 0.05 the inverse
        // is 20, so at age 0.02 the alpha is multiplied by 0.4, and a newborn particle starts at
        // 0.
        if (c.Has(ParticleFlag_FadeIn) && age < c.fadeInTime) {
            p.colour[3] *= age * c.inverseFadeIn;
        } else if (c.Has(ParticleFlag_FadeOut) && p.lifeLeft < c.fadeOutTime) {
            p.colour[3] *= p.lifeLeft * c.inverseFadeOut;
        }
    }
}

// Writes the visible particles as quads and returns how many were written, not counting those the
// flicker hides. It may flush on the way, and the last, partly filled batch is left for the caller
// to flush.
int ParticleEffect::FillBatch()
{
    ParticleBatch &batch = ParticleBatch::Instance();
    // Counted without overflow: the count only feeds the flicker mask.
    m_frameCount = static_cast<int>(static_cast<uint32_t>(m_frameCount) + 1u);
    const uint32_t mask = static_cast<uint32_t>(m_config.flicker);
    const uint32_t frame = static_cast<uint32_t>(m_frameCount);
    const bool local = m_config.Has(ParticleFlag_LocalSpace) && m_owner != nullptr;
    int written = 0;
    for (int i = m_liveCount - 1; i >= 0; --i) {
        const Particle &p = m_pool[i];
        // A particle shows only on frames whose masked bits match those of its serial number. With
        // flicker 1, odd serials appear on odd frames and even ones on even frames; with 3, each
        // particle appears on one frame in four.
        if (mask != 0 && (mask & frame) != (mask & p.serial)) {
            continue;
        }
        Vector3 at = p.position;
        if (local) {
            const Vector3 turned = Rotate(m_owner->Orientation(), at);
            const Vector3 &offset = m_owner->Position();
            at.Set(turned.x + offset.x, turned.y + offset.y, turned.z + offset.z);
        }
        // More particles than one batch holds are drawn in several batches.
        if (batch.IsFull()) {
            batch.Flush();
        }
        batch.AppendQuad(at, p.size, p.angle, p.colour);
        ++written;
    }
    return written;
}

void ParticleEffect::Draw()
{
    if (!IsAlive() || m_liveCount == 0 || m_pool == nullptr) {
        return;
    }
    // Blend mode and texture must be in force before FillBatch, which flushes by itself when the
    // batch fills up. Other mode values leave the renderer's current blending in place.
    if (m_config.blendMode == 0) {
        Renderer::SetBlendMode(Blend_Additive);
    } else if (m_config.blendMode == 1) {
        Renderer::SetBlendMode(Blend_Alpha);
    }
    if (m_texture.IsSet()) {
        m_texture->Bind();
    }
    FillBatch();
    ParticleBatch::Instance().Flush();
}

// ---- Combinations ----

namespace {

// Every combination alive, so that a saved .pfx file can reach the ones read
// from it. Never freed: combinations owned by objects that live until the
// program ends unregister during static destruction.
std::vector<ParticleEffect_Combi *> &LiveCombis()
{
    static std::vector<ParticleEffect_Combi *> *live = new std::vector<ParticleEffect_Combi *>;
    return *live;
}

} // namespace

ParticleEffect_Combi::ParticleEffect_Combi(const char *fileName)
{
    SkipBlankText(true);
    // Creates the shared batch now, if this is the first use, rather than in the middle of a draw.
    ParticleBatch::Instance();
    LiveCombis().push_back(this);
    if (fileName != nullptr) {
        LoadFile(fileName);
    }
}

ParticleEffect_Combi::~ParticleEffect_Combi()
{
    std::vector<ParticleEffect_Combi *> &live = LiveCombis();
    // ReloadFile walks this list, so a combination must leave it before its memory goes.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Reads the file again for each live combination that came from it and returns how many were
// reloaded, whether or not their preparation succeeded. Live particles are lost. A null name
// matches nothing.
unsigned ParticleEffect_Combi::ReloadFile(const char *fileName)
{
    unsigned count = 0;
    for (ParticleEffect_Combi *combi : LiveCombis()) {
        if (fileName == nullptr || combi->m_fileName.Length() == 0 ||
            std::strcmp(combi->m_fileName.CStr(), fileName) != 0) {
            continue;
        }
        // Prepare puts the placement back to the origin and starts every effect it can, so
        // position, orientation and emission are saved here and restored afterwards.
        const Vector3 position = combi->m_position;
        const Matrix4 orientation = combi->m_orientation;
        bool emitting = false;
        for (unsigned i = 0; i < combi->m_effects.Count(); ++i) {
            // One emitting effect is enough: the combined state is later applied to all effects of
            // the combination.
            emitting = emitting || combi->m_effects[i]->Configuration().Has(ParticleFlag_Emitting);
        }
        combi->m_effects.Clear();
        combi->m_liveTotal = 0;
        combi->LoadFile(fileName);
        combi->Prepare();
        combi->m_position = position;
        combi->m_orientation = orientation;
        combi->SetEmitting(emitting);
        ++count;
    }
    return count;
}

// Prepares every effect even after one has failed, and returns false if any did. The placement is
// reset as well, so callers set position and orientation after this call.
bool ParticleEffect_Combi::Prepare()
{
    m_position = Vector3();
    m_orientation.Identity();
    m_blendSummary = -1;
    m_capacity = 0;
    bool all = true;
    for (unsigned i = 0; i < m_effects.Count(); ++i) {
        ParticleEffect *effect = m_effects[i];
        const int blend = effect->Configuration().blendMode;
        // The summary is -1 without effects, the shared mode while all agree and 2 once they
        // differ: modes 0, 0, 1 end at 2.
        if (m_blendSummary == -1) {
            m_blendSummary = blend;
        } else if (m_blendSummary != blend) {
            m_blendSummary = 2;
        }
        if (!effect->Prepare()) {
            all = false;
        }
        // Read after the effect's own preparation, which may have lowered its maximum. An effect
        // that failed is still counted.
        m_capacity += static_cast<int>(effect->Configuration().maxParticles);
    }
    return all;
}

void ParticleEffect_Combi::Reset()
{
    for (unsigned i = 0; i < m_effects.Count(); ++i) {
        m_effects[i]->Reset();
    }
}

void ParticleEffect_Combi::SetEmitting(bool on)
{
    for (unsigned i = 0; i < m_effects.Count(); ++i) {
        m_effects[i]->SetEmitting(on);
    }
}

void ParticleEffect_Combi::Trigger()
{
    for (unsigned i = 0; i < m_effects.Count(); ++i) {
        m_effects[i]->Trigger();
    }
}

// Moves the combination and drops any earlier orientation. Particles already born in world space
// stay where they are, since they never look at the placement again.
void ParticleEffect_Combi::TriggerAt(const Vector3 &point)
{
    m_position = point;
    m_orientation.Identity();
    Trigger();
}

void ParticleEffect_Combi::Update(float dt)
{
    // Allows the next Draw to put out quads again.
    m_drawn = false;
    int total = 0;
    for (unsigned i = 0; i < m_effects.Count(); ++i) {
        // The time scales multiply: a step of 0.02 with 2 here and 0.5 in the effect advances it
        // by 0.02.
        total += m_effects[i]->Update(dt * m_timeScale);
    }
    m_liveTotal = total;
}

// Draws the effects at most once per Update; a second call before the next Update changes only
// render states. Depth writing and culling are on afterwards whatever they were before, while
// blending and lighting keep what is set here.
void ParticleEffect_Combi::Draw()
{
    Renderer::SetCulling(false);
    // Without depth writes, the transparent quads do not hide one another.
    Renderer::SetDepthWrite(false);
    Renderer::SetBlend(true);
    Renderer::SetLighting(false);
    if (!m_drawn) {
        m_drawn = true;
        ParticleBatch &batch = ParticleBatch::Instance();
        for (unsigned i = 0; i < m_effects.Count(); ++i) {
            // Discards quads left in the shared batch, which would otherwise be drawn with this
            // effect's texture and blending.
            batch.Clear();
            m_effects[i]->Draw();
        }
    }
    Renderer::SetDepthWrite(true);
    Renderer::SetCulling(true);
}

} // namespace Tolva
