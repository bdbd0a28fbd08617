// The settings of one particle effect: what a .pfx file sets, with its
// defaults, and the preparation that turns them into the ranges, scaled
// velocities and derived switches that the per-particle code reads.
#pragma once

#include "engine/core/Hash.h"
#include "engine/core/String.h"
#include "engine/core/Vector.h"

#include <cstdint>

namespace Tolva {

// The switches of one effect: four read from the file, two of run-time
// state and the rest derived by preparation.
enum ParticleFlag : uint32_t {
    ParticleFlag_Extra = 0x1,          // file: read and kept, no effect
    ParticleFlag_KeepOrder = 0x2,      // file: a dying particle is removed keeping the order of the others
    ParticleFlag_KillRandom = 0x4,     // file: a full pool makes room by killing random particles
    ParticleFlag_LocalSpace = 0x8,     // file: particles live in the combination's own space
    ParticleFlag_Emitting = 0x10,      // run time
    ParticleFlag_Alive = 0x20,         // run time: updated and drawn
    ParticleFlag_StartColourRange = 0x40,
    ParticleFlag_EndColourRange = 0x80,
    ParticleFlag_StartAccelerationRange = 0x100,
    ParticleFlag_EndAccelerationRange = 0x200,
    ParticleFlag_StartVelocityRange = 0x400,
    ParticleFlag_EndVelocityRange = 0x800,
    ParticleFlag_StartSizeRange = 0x1000,
    ParticleFlag_EndSizeRange = 0x2000,
    ParticleFlag_StartSpinRange = 0x4000,
    ParticleFlag_EndSpinRange = 0x8000,
    ParticleFlag_AngleRange = 0x10000,
    ParticleFlag_LifeRange = 0x20000,
    ParticleFlag_ColourOverLife = 0x80000,
    ParticleFlag_AccelerationOverLife = 0x100000,
    ParticleFlag_VelocityOverLife = 0x200000,
    ParticleFlag_SizeOverLife = 0x400000,
    ParticleFlag_SpinOverLife = 0x800000,
    ParticleFlag_HasAcceleration = 0x1000000,
    ParticleFlag_HasSpin = 0x2000000,
    ParticleFlag_FadeIn = 0x4000000,
    ParticleFlag_FadeOut = 0x8000000,
    ParticleFlag_AnyFade = 0x10000000,
};

// Everything preparation derives; cleared and set again by each preparation.
constexpr uint32_t kParticleDerivedFlags = 0x1FFFFFC0u;
// The switches set by the file.
constexpr uint32_t kParticleFileFlags = 0xFu;

// The most particles one effect's pool holds, whatever a file asks for.
constexpr uint32_t kMaxParticlesPerEffect = 8192;

enum ParticleEmitter {
    ParticleEmitter_Box = 0,
    ParticleEmitter_Shell = 1, // the surface of an ellipsoid
    ParticleEmitter_Point = 2,
};

// Red, green, blue, alpha.
struct ParticleColour {
    unsigned char c[4] = {255, 255, 255, 255};

    bool operator==(const ParticleColour &o) const
    {
        return c[0] == o.c[0] && c[1] == o.c[1] && c[2] == o.c[2] && c[3] == o.c[3];
    }
    bool operator!=(const ParticleColour &o) const { return !(*this == o); }
};

// A range from which each new particle draws its own value.
template <class T>
struct ParticleRange {
    T lower;
    T upper;
};

struct ParticleConfiguration {
    uint32_t maxParticles = 100;
    int32_t extraValue = 0;
    float timeScale = 1.0f;
    uint32_t flags = 0;
    float emissionRate = 100.0f;
    float emitterDelay = 0.0f;
    float emitterLife = 0.0f; // 0.01 or less: endless
    int32_t emitterType = ParticleEmitter_Shell;
    Vector3 emitterPosition;
    Vector3 emitterSize;
    Vector3 emitterDirection{0.0f, 1.0f, 0.0f};
    ParticleRange<float> life{1.0f, 1.0f};
    float fadeInTime = 0.05f;
    float fadeOutTime = 0.0f;
    ParticleRange<float> startSize{1.0f, 1.0f};
    ParticleRange<float> endSize{1.0f, 1.0f};
    ParticleRange<float> initialAngle{0.0f, 360.0f};
    ParticleRange<Vector3> startVelocity{Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f)};
    ParticleRange<Vector3> endVelocity{Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f)};
    ParticleRange<Vector3> startAcceleration{Vector3(), Vector3()};
    ParticleRange<Vector3> endAcceleration{Vector3(), Vector3()};
    ParticleRange<float> startSpeed{1.0f, 1.0f};
    ParticleRange<float> endSpeed{1.0f, 1.0f};
    ParticleRange<float> startSpin{0.0f, 0.0f};
    ParticleRange<float> endSpin{0.0f, 0.0f};
    int32_t blendMode = 0; // 0 additive, 1 alpha blending, other: left as it is
    StringDyn textureName;
    ParticleRange<ParticleColour> startColour{ParticleColour(), ParticleColour()};
    ParticleRange<ParticleColour> endColour{ParticleColour{{255, 255, 255, 0}}, ParticleColour{{255, 255, 255, 0}}};
    int32_t flicker = 0;
    float inverseFadeIn = 0.0f;
    float inverseFadeOut = 0.0f;

    bool Has(uint32_t flag) const { return (flags & flag) != 0; }
    void Set(uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }

    // Limits the pool, scales the velocities by the speeds (again on every
    // call), derives the switches, turns a tiny emitter into a point and
    // applies the flicker boost to the alphas.
    void Prepare();
};

// The element names of a .pfx file. Five elements were only ever known by
// their hashes; each is recognised by that hash and by a readable name of ours.
namespace ParticleElement {
constexpr NameHash kSubEffect = HashName("sub_fx");
constexpr NameHash kAnimSpeed = HashName("anim_speed");
constexpr NameHash kEmitterPosition = HashName("emitter_position");
constexpr NameHash kScaleAll = HashName("scale_all");
constexpr NameHash kScaleAxis = HashName("scale_axis");
constexpr NameHash kSwapAxis = HashName("swap_axis");
constexpr NameHash kMaxParticles = HashName("max_particles");
constexpr NameHash kExtraValue = HashName("extra_value");
constexpr NameHash kExtraValueOld = 0x8982c4bcu;
constexpr NameHash kExtraFlag = HashName("extra_flag");
constexpr NameHash kExtraFlagOld = 0xb7079576u;
constexpr NameHash kKeepOrder = HashName("keep_order");
constexpr NameHash kKeepOrderOld = 0x22b923d6u;
constexpr NameHash kKillRandomWhenFull = HashName("kill_random_when_full");
constexpr NameHash kKillRandomWhenFullOld = 0x009c5ef3u;
constexpr NameHash kLocalSpace = HashName("local_space");
constexpr NameHash kLocalSpaceOld = 0xea036649u;
constexpr NameHash kRate = HashName("emitter_particles_per_second");
constexpr NameHash kEmitterDelay = HashName("emitter_delay");
constexpr NameHash kEmitterLife = HashName("emitter_life_time");
constexpr NameHash kEmitterType = HashName("emitter_type");
constexpr NameHash kEmitterSize = HashName("emitter_size");
constexpr NameHash kEmitterDirection = HashName("emitter_direction");
constexpr NameHash kLifeTime = HashName("life_time");
constexpr NameHash kFadeIn = HashName("fade_in_duration");
constexpr NameHash kFadeOut = HashName("fade_out_duration");
constexpr NameHash kStartSize = HashName("start_size");
constexpr NameHash kEndSize = HashName("end_size");
constexpr NameHash kInitialAngle = HashName("initial_angle");
constexpr NameHash kStartDirection = HashName("start_direction");
constexpr NameHash kEndDirection = HashName("end_direction");
constexpr NameHash kStartAcceleration = HashName("start_acceleration");
constexpr NameHash kEndAcceleration = HashName("end_acceleration");
constexpr NameHash kStartSpeed = HashName("start_speed");
constexpr NameHash kEndSpeed = HashName("end_speed");
constexpr NameHash kStartRotation = HashName("start_rotation");
constexpr NameHash kEndRotation = HashName("end_rotation");
constexpr NameHash kBlendMode = HashName("blend_mode");
constexpr NameHash kTextureFileName = HashName("texture_file_name");
constexpr NameHash kStartColour = HashName("start_color");
constexpr NameHash kEndColour = HashName("end_color");
constexpr NameHash kFlicker = HashName("flicker");
} // namespace ParticleElement

// Value readers of the .pfx format.
namespace ParticleValue {
// Leading digits with an optional sign, otherwise 0; clamped to the range of long.
long Integer(const char *text);
// A decimal or hexadecimal float; empty or malformed text gives 0.
float Float(const char *text);
// "x,y,z": components that cannot be read keep their value.
void ReadVector(const char *text, Vector3 &v);
// "#rrggbbaa": channels that cannot be read become 255.
ParticleColour Colour(const char *text);
} // namespace ParticleValue

} // namespace Tolva
