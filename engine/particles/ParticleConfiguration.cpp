/*
 * Turns the settings of one particle effect into the form the per-particle code reads, and
 * converts text values into numbers, vectors and colours. Preparation limits the pool, multiplies
 * directions by speeds, and only then tests which ranges are real, because the scaling itself can
 * create one. The resulting flags decide what is drawn at random at birth and what is recomputed
 * on each move. Velocities and alphas are changed in place, so preparing the same settings twice
 * scales and boosts them twice. The text readers hold no state and give the caller no sign of
 * malformed input.
 */
#include "engine/particles/ParticleConfiguration.h"

#include "engine/core/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Tolva {

namespace {

constexpr float kRangeTolerance = 0.01f;
constexpr float kFadeTolerance = 0.001f;

float AbsSum(const Vector3 &v)
{
    return std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z);
}

bool IsRange(const ParticleRange<float> &r)
{
    return std::fabs(r.upper - r.lower) > kRangeTolerance;
}

bool IsRange(const ParticleRange<Vector3> &r)
{
    // The three differences are summed before the test, so 0.004 on each axis makes 0.012 and
    // counts as a range, though no single axis would.
    return std::fabs(r.upper.x - r.lower.x) + std::fabs(r.upper.y - r.lower.y) + std::fabs(r.upper.z - r.lower.z) >
           kRangeTolerance;
}

bool IsRange(const ParticleRange<ParticleColour> &r)
{
    return r.lower != r.upper;
}

// Lower goes with lower and upper with upper: direction (0, 1, 0) at both ends with speeds 2 to 5
// becomes (0, 2, 0) to (0, 5, 0).
void Scale(ParticleRange<Vector3> &r, const ParticleRange<float> &by)
{
    r.lower.x *= by.lower;
    r.lower.y *= by.lower;
    r.lower.z *= by.lower;
    r.upper.x *= by.upper;
    r.upper.y *= by.upper;
    r.upper.z *= by.upper;
}

unsigned char Boost(unsigned char alpha)
{
    // From 192 on, adding 64 would pass 255 and wrap round to a nearly transparent value, so the
    // result is held at 255.
    return alpha >= 192 ? 255 : static_cast<unsigned char>(alpha + 64);
}

} // namespace

void ParticleConfiguration::Prepare()
{
    // The pool never needs more than one life's worth of emission plus one.
    // A life whose lower end is not above 0 (or a rate that is not a number)
    // gives no such bound; the pool then keeps the file's size.
    if (life.lower > 0.0f) {
        const double whole = std::trunc(static_cast<double>(emissionRate) / static_cast<double>(life.lower)) + 1.0;
        // A negative count wraps around as an unsigned number and so limits nothing.
        if (whole >= 0.0 && whole < static_cast<double>(maxParticles)) {
            maxParticles = static_cast<uint32_t>(whole);
        }
    }
    if (maxParticles > kMaxParticlesPerEffect) {
        maxParticles = kMaxParticlesPerEffect;
    }

    // Must come before the velocity range tests below: equal directions become a real range once
    // their two speeds differ.
    Scale(startVelocity, startSpeed);
    Scale(endVelocity, endSpeed);

    uint32_t derived = 0;
    auto mark = [&derived](uint32_t flag, bool on) {
        if (on) {
            derived |= flag;
        }
    };
    mark(ParticleFlag_StartColourRange, IsRange(startColour));
    mark(ParticleFlag_EndColourRange, IsRange(endColour));
    mark(ParticleFlag_StartAccelerationRange, IsRange(startAcceleration));
    mark(ParticleFlag_EndAccelerationRange, IsRange(endAcceleration));
    mark(ParticleFlag_StartVelocityRange, IsRange(startVelocity));
    mark(ParticleFlag_EndVelocityRange, IsRange(endVelocity));
    mark(ParticleFlag_StartSizeRange, IsRange(startSize));
    mark(ParticleFlag_EndSizeRange, IsRange(endSize));
    mark(ParticleFlag_StartSpinRange, IsRange(startSpin));
    mark(ParticleFlag_EndSpinRange, IsRange(endSpin));
    mark(ParticleFlag_AngleRange, IsRange(initialAngle));
    mark(ParticleFlag_LifeRange, IsRange(life));
    // The default colours set this flag without any range, since alpha 255 at the start differs
    // from alpha 0 at the end.
    mark(ParticleFlag_ColourOverLife, !(startColour.lower == startColour.upper && startColour.lower == endColour.lower &&
                                        startColour.lower == endColour.upper));
    // Interpolated only when a range is real: start and end merely differing
    // is not enough, as the design of the format has it.
    mark(ParticleFlag_AccelerationOverLife,
         (derived & (ParticleFlag_StartAccelerationRange | ParticleFlag_EndAccelerationRange)) != 0);
    mark(ParticleFlag_VelocityOverLife,
         (derived & (ParticleFlag_StartVelocityRange | ParticleFlag_EndVelocityRange)) != 0);
    mark(ParticleFlag_SizeOverLife, (derived & (ParticleFlag_StartSizeRange | ParticleFlag_EndSizeRange)) != 0);
    mark(ParticleFlag_SpinOverLife, (derived & (ParticleFlag_StartSpinRange | ParticleFlag_EndSpinRange)) != 0);
    mark(ParticleFlag_HasAcceleration,
         AbsSum(startAcceleration.lower) > kRangeTolerance || AbsSum(startAcceleration.upper) > kRangeTolerance ||
             AbsSum(endAcceleration.lower) > kRangeTolerance || AbsSum(endAcceleration.upper) > kRangeTolerance);
    mark(ParticleFlag_HasSpin, std::fabs(startSpin.lower) > kRangeTolerance ||
                                   std::fabs(startSpin.upper) > kRangeTolerance ||
                                   std::fabs(endSpin.lower) > kRangeTolerance || std::fabs(endSpin.upper) > kRangeTolerance);
    const bool fadeIn = std::fabs(fadeInTime) > kFadeTolerance;
    const bool fadeOut = std::fabs(fadeOutTime) > kFadeTolerance;
    mark(ParticleFlag_FadeIn, fadeIn);
    mark(ParticleFlag_FadeOut, fadeOut);
    mark(ParticleFlag_AnyFade, fadeIn || fadeOut);
    // The inverse spares a division per particle: a fade of 0.05 gives 20. A fade too short to
    // count gets 0 instead of a division by nearly nothing.
    inverseFadeIn = fadeIn ? 1.0f / fadeInTime : 0.0f;
    inverseFadeOut = fadeOut ? 1.0f / fadeOutTime : 0.0f;
    // Only derived bits are replaced; the file's switches and the run-time bits pass through
    // unchanged.
    flags = (flags & ~kParticleDerivedFlags) | derived;

    if (AbsSum(emitterSize) < kRangeTolerance) {
        emitterType = ParticleEmitter_Point;
    }

    // Four boosts take every alpha to 255, so more rounds change nothing.
    for (int32_t i = 0; i < flicker && i < 4; ++i) {
        // An alpha of 0 goes 64, 128, 192, 255 over four rounds. A negative flicker runs no round.
        startColour.lower.c[3] = Boost(startColour.lower.c[3]);
        startColour.upper.c[3] = Boost(startColour.upper.c[3]);
        endColour.lower.c[3] = Boost(endColour.lower.c[3]);
        endColour.upper.c[3] = Boost(endColour.upper.c[3]);
    }
}

namespace ParticleValue {

long Integer(const char *text)
{
    return std::strtol(text, nullptr, 10);
}

float Float(const char *text)
{
    return std::strtof(text, nullptr);
}

void ReadVector(const char *text, Vector3 &v)
{
    float c[3] = {v.x, v.y, v.z};
    // Reading stops at the first component that fails, so "1,x,3" sets only x and leaves both y
    // and z as they were.
    std::sscanf(text, "%f,%f,%f", &c[0], &c[1], &c[2]);
    v.Set(c[0], c[1], c[2]);
}

ParticleColour Colour(const char *text)
{
    unsigned c[4] = {255, 255, 255, 255};
    ReadColour(text, c);
    ParticleColour colour;
    for (int i = 0; i < 4; ++i) {
        colour.c[i] = static_cast<unsigned char>(c[i]);
    }
    return colour;
}

} // namespace ParticleValue

} // namespace Tolva
