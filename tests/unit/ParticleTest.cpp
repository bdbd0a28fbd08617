// Particle configurations read from .pfx text, their preparation, and the
// simulation of effects (emission, ageing, spawning, the batch) without GL.
#include "engine/core/Random.h"
#include "engine/particles/ParticleEffect.h"
#include "tests/support/ResourceFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Tolva;

namespace {

// One effect whose body is `body`, wrapped in a root and a "sub_fx".
const ParticleConfiguration &ReadOne(ParticleEffect_Combi &combi, const std::string &body)
{
    // The caller must keep combi alive while it reads the result, because the returned reference
    // points into the effect that combi holds.
    const std::string text = "<pfx><sub_fx>" + body + "</sub_fx></pfx>";
    EXPECT_TRUE(combi.LoadText(text.c_str()));
    EXPECT_EQ(combi.EffectCount(), 1u);
    return combi.Effect(0)->Configuration();
}

void ExpectVector(const Vector3 &v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

void ExpectColour(const ParticleColour &c, int r, int g, int b, int a)
{
    EXPECT_EQ(c.c[0], r);
    EXPECT_EQ(c.c[1], g);
    EXPECT_EQ(c.c[2], b);
    EXPECT_EQ(c.c[3], a);
}

} // namespace

TEST(ParticleFile, RootAloneGivesNoEffectsAndUnknownElementsAreIgnored)
{
    ParticleEffect_Combi combi;
    // Neither element makes an effect: one is unknown, the other belongs inside a sub_fx and is
    // passed over at the root. Loading still succeeds, because a root without effects is valid,
    // unlike the missing file below.
    EXPECT_TRUE(combi.LoadText("<pfx><whatever value=\"3\"/><max_particles value=\"7\"/></pfx>"));
    EXPECT_EQ(combi.EffectCount(), 0u);
    EXPECT_FALSE(combi.LoadFile("missing.pfx"));
}

TEST(ParticleFile, DefaultsOfAnEmptyEffect)
{
    ParticleEffect_Combi combi;
    const ParticleConfiguration &c = ReadOne(combi, "");
    EXPECT_EQ(c.maxParticles, 100u);
    EXPECT_EQ(c.emitterType, 1);
    EXPECT_FLOAT_EQ(c.emissionRate, 100.0f);
    EXPECT_FLOAT_EQ(c.fadeInTime, 0.05f);
    EXPECT_FLOAT_EQ(c.initialAngle.upper, 360.0f);
    ExpectVector(c.emitterDirection, 0, 1, 0);
    ExpectColour(c.endColour.upper, 255, 255, 255, 0);
    EXPECT_EQ(c.flags, 0u);
}

TEST(ParticleFile, ValuesReadByTheirRules)
{
    ParticleEffect_Combi combi;
    const ParticleConfiguration &c = ReadOne(
        combi, "<start_size value=\"2\"/>"                           // one value: upper end 0
               "<start_color value=\"#ff0000\"/>"                    // alpha and value2 default to 255
               "<end_color value=\"#00ff0080\" value2=\"#1\"/>"      // a short second colour
               "<emitter_position value=\"5,5,5\"/><emitter_position value=\"1,2\"/>"
               "<emitter_size value=\"\"/>"                          // unchanged
               "<emitter_particles_per_second value=\"2.5\"/>"       // a whole number
               "<anim_speed value=\"50\"/>"
               "<max_particles value=\"12abc\"/>"
               "<life_time VALUE=\"0.5\" Value2=\"1.5\"/>"          // names ignore case
               "<start_direction value=\"1,2,3\" value2=\"4\"/>"
               "<texture_file_name value=\"smoke.png\"/>"
               "<emitter_type value=\"x\"/>"
               "<keep_order/><kill_random_when_full/><local_space/><extra_flag/><extra_value value=\"9\"/>"
               "<Flicker value=\"1\"/>"); // element names are case-sensitive
    EXPECT_FLOAT_EQ(c.startSize.lower, 2.0f);
    EXPECT_FLOAT_EQ(c.startSize.upper, 0.0f);
    ExpectColour(c.startColour.lower, 255, 0, 0, 255);
    ExpectColour(c.startColour.upper, 255, 255, 255, 255);
    // The fourth pair of hex digits is alpha: 80 is 128. Below, the lone digit of "#1" lands in
    // the first channel and the other three keep 255.
    ExpectColour(c.endColour.lower, 0, 255, 0, 128);
    ExpectColour(c.endColour.upper, 1, 255, 255, 255);
    // A shorter list replaces just the components it names: "1,2" overwrites x and y of the
    // earlier 5,5,5 and leaves z at 5.
    ExpectVector(c.emitterPosition, 1, 2, 5);
    ExpectVector(c.emitterSize, 0, 0, 0);
    EXPECT_FLOAT_EQ(c.emissionRate, 2.0f);
    // anim_speed is a percentage, so 50 gives half speed. Inside a sub_fx it changes that effect
    // alone, which is why the combination's own scale is still 1 at the end.
    EXPECT_FLOAT_EQ(c.timeScale, 0.5f);
    EXPECT_EQ(c.maxParticles, 12u);
    EXPECT_FLOAT_EQ(c.life.lower, 0.5f);
    EXPECT_FLOAT_EQ(c.life.upper, 1.5f);
    ExpectVector(c.startVelocity.lower, 1, 2, 3);
    ExpectVector(c.startVelocity.upper, 4, 1, 0);
    EXPECT_STREQ(c.textureName.CStr(), "smoke.png");
    EXPECT_EQ(c.emitterType, 0);
    // Together the four elements without a value set the lowest four bits, 1 + 2 + 4 + 8 = 15.
    // extra_value is stored beside them and sets no bit.
    EXPECT_EQ(c.flags, 0xFu);
    EXPECT_EQ(c.extraValue, 9);
    EXPECT_EQ(c.flicker, 0);
    EXPECT_FLOAT_EQ(combi.TimeScale(), 1.0f);
}

TEST(ParticleFile, TopLevelTransformationsActOnTheEffectsReadSoFar)
{
    ParticleEffect_Combi combi;
    // Elements at the root act in file order on the effects already ended. The first scale_all
    // finds none, so its factor 10 shows nowhere below; the second doubles both effects. Axis 7
    // and axis -1 do not exist, so those two elements change nothing.
    ASSERT_TRUE(combi.LoadText("<pfx><scale_all value=\"10\"/><anim_speed value=\"50\"/>"
                               "<sub_fx><emitter_position value=\"1,2,3\"/><start_size value=\"1\" value2=\"2\"/>"
                               "<start_acceleration value=\"0,0,7\"/></sub_fx>"
                               "<emitter_position value=\"100,0,0\"/>"
                               "<sub_fx><emitter_size value=\"1,1,1\"/></sub_fx>"
                               "<scale_all value=\"2\"/>"
                               "<scale_axis value=\"1\" value2=\"3\"/><scale_axis value=\"7\" value2=\"3\"/>"
                               "<swap_axis value=\"0\" value2=\"2\"/><swap_axis value=\"-1\" value2=\"2\"/>"
                               "</pfx>"));
    ASSERT_EQ(combi.EffectCount(), 2u);
    EXPECT_FLOAT_EQ(combi.TimeScale(), 0.5f);
    const ParticleConfiguration &a = combi.Effect(0)->Configuration();
    const ParticleConfiguration &b = combi.Effect(1)->Configuration();
    // (1,2,3): offset not yet set, x2, y x3, then x and z swapped.
    ExpectVector(a.emitterPosition, 6, 12, 2);
    EXPECT_FLOAT_EQ(a.startSize.lower, 2.0f);
    EXPECT_FLOAT_EQ(a.startSize.upper, 4.0f);
    // scale_all doubles the default speed 1 but not the velocity vector, whose y stays 1 until
    // scale_axis makes it 3. Preparation multiplies the two later, so doubling both would count
    // the factor twice.
    EXPECT_FLOAT_EQ(a.startSpeed.upper, 2.0f);
    ExpectVector(a.startAcceleration.lower, 7, 0, 0);
    ExpectVector(a.startVelocity.lower, 0, 3, 0);
    // The emitter direction (0, 1, 0) takes both factors: 1 x 2 x 3 = 6. The acceleration above,
    // by contrast, keeps its 7 and merely moves from z to x.
    ExpectVector(a.emitterDirection, 0, 6, 0);
    // The second effect ended after the offset: (100,0,0) x2, swapped to z.
    ExpectVector(b.emitterPosition, 0, 0, 200);
    ExpectVector(b.emitterSize, 2, 6, 2);
}

TEST(ParticleFile, EffectsBeyondTheLimitAreSkippedWhole)
{
    std::string text = "<pfx>";
    for (unsigned i = 0; i < ParticleEffect_Combi::kMaxEffects + 3; ++i) {
        text += "<sub_fx><emitter_position value=\"9,9,9\"/></sub_fx>";
    }
    text += "<sub_fx/></pfx>";
    ParticleEffect_Combi combi;
    EXPECT_TRUE(combi.LoadText(text.c_str()));
    EXPECT_EQ(combi.EffectCount(), ParticleEffect_Combi::kMaxEffects);
    ParticleEffect_Combi more;
    // The offset at the root goes to effects that end after it, so the first effect stays at the
    // origin and the second gets (1, 1, 1).
    ASSERT_TRUE(more.LoadText("<pfx><sub_fx/><emitter_position value=\"1,1,1\"/><sub_fx/></pfx>"));
    ExpectVector(more.Effect(0)->Configuration().emitterPosition, 0, 0, 0);
    ExpectVector(more.Effect(1)->Configuration().emitterPosition, 1, 1, 1);
}

TEST(ParticlePrepare, PoolLimit)
{
    struct Case {
        const char *name;
        float rate;
        float life;
        uint32_t max;
        uint32_t expected;
    };
    // The pool is cut to rate / life + 1 when that is smaller: 100 / 2 + 1 = 51 replaces 1000,
    // while 101 leaves a pool of 10 alone. Rates and lives that give no usable bound leave the
    // pool as it is, and kMaxParticlesPerEffect caps whatever remains.
    const Case cases[] = {
        {"rate over life plus one", 100, 1, 1000, 101},
        {"longer life halves it", 100, 2, 1000, 51},
        {"a smaller pool stays", 100, 1, 10, 10},
        {"life 0 gives no bound", 100, 0, 50, 50},
        {"negative life gives no bound", 100, -1, 50, 50},
        {"huge pool is capped", 1e9f, 1, 4000000000u, kMaxParticlesPerEffect},
        {"negative rate limits nothing", -500, 1, 40, 40},
        {"rate that is not a number", NAN, 1, 40, 40},
    };
    for (const Case &k : cases) {
        ParticleConfiguration c;
        c.emissionRate = k.rate;
        c.life = {k.life, k.life};
        c.maxParticles = k.max;
        c.Prepare();
        EXPECT_EQ(c.maxParticles, k.expected) << k.name;
    }
}

TEST(ParticlePrepare, VelocitiesScaleBySpeedOnEveryPreparation)
{
    ParticleConfiguration c;
    c.startSpeed = {2.0f, 3.0f};
    c.endSpeed = {0.5f, 0.5f};
    c.Prepare();
    ExpectVector(c.startVelocity.lower, 0, 2, 0);
    ExpectVector(c.startVelocity.upper, 0, 3, 0);
    ExpectVector(c.endVelocity.lower, 0, 0.5f, 0);
    // Prepare writes the product back into the velocity, so a second call multiplies again: 2 x 2
    // = 4 and 3 x 3 = 9. Preparing the same configuration twice therefore makes faster particles,
    // although the derived flags are recomputed from scratch.
    c.Prepare();
    ExpectVector(c.startVelocity.lower, 0, 4, 0);
    ExpectVector(c.startVelocity.upper, 0, 9, 0);
}

TEST(ParticlePrepare, DerivedSwitches)
{
    ParticleConfiguration c;
    c.Prepare();
    // Defaults: colour fades out over life, fade-in on; nothing is a range
    // except the initial angle.
    EXPECT_EQ(c.flags & kParticleDerivedFlags,
              ParticleFlag_ColourOverLife | ParticleFlag_AngleRange | ParticleFlag_FadeIn | ParticleFlag_AnyFade);
    // 1 / 0.05 = 20. With no fade-out the inverse is 0.
    EXPECT_FLOAT_EQ(c.inverseFadeIn, 20.0f);
    EXPECT_FLOAT_EQ(c.inverseFadeOut, 0.0f);
    // The default type 1 is a shell, but with an emitter size of 0 it is turned into a point.
    EXPECT_EQ(c.emitterType, ParticleEmitter_Point);

    ParticleConfiguration d;
    d.endColour = d.startColour;
    d.startSize = {1.0f, 1.005f};          // within tolerance
    d.endSize = {1.0f, 1.5f};              // a real range
    d.startSpin = {0.0f, 0.0f};
    d.endSpin = {5.0f, 5.0f};              // spin, but start and end merely differ
    d.endAcceleration = {Vector3(0, 0, 0.02f), Vector3(0, 0, 0.02f)};
    d.startVelocity.upper = Vector3(0.005f, 1.0f, 0.005f); // sum 0.01 is not above it
    // Too short to count as a fade-in, so that flag drops out. The negative fade-out below still
    // counts: its inverse is 1 / -0.5 = -2, and it sets both the fade-out and the any-fade flag.
    d.fadeInTime = 0.0005f;
    d.fadeOutTime = -0.5f;
    d.emitterSize = Vector3(0.001f, 0.002f, 0.008f); // sum 0.011: still a shell
    d.Prepare();
    EXPECT_EQ(d.flags & kParticleDerivedFlags,
              ParticleFlag_EndSizeRange | ParticleFlag_SizeOverLife | ParticleFlag_AngleRange |
                  ParticleFlag_HasSpin | ParticleFlag_HasAcceleration | ParticleFlag_FadeOut | ParticleFlag_AnyFade);
    EXPECT_EQ(d.emitterType, ParticleEmitter_Shell);
    EXPECT_FLOAT_EQ(d.inverseFadeOut, -2.0f);

    // Preparing again recomputes rather than accumulates.
    d.endSize = {1.0f, 1.0f};
    // With the sizes back within tolerance of each other the flag has to go; a Prepare that merely
    // set bits would leave it standing.
    d.Prepare();
    EXPECT_FALSE(d.Has(ParticleFlag_SizeOverLife));
}

TEST(ParticlePrepare, FlickerBoostsAlphas)
{
    struct Case {
        int flicker;
        int startAlpha;
        int endAlpha;
    };
    // Flicker adds 64 per step to the alphas, capped at 255: an end alpha of 0 becomes 3 x 64 =
    // 192, and 4 x 64 = 256 stops at 255. Negative steps add nothing. For 2000000000 the product
    // does not fit a 32-bit int, so the cap must hold without overflow.
    const Case cases[] = {{0, 255, 0}, {1, 255, 64}, {3, 255, 192}, {4, 255, 255}, {2000000000, 255, 255}, {-3, 255, 0}};
    for (const Case &k : cases) {
        ParticleConfiguration c;
        c.flicker = k.flicker;
        c.startColour.upper.c[3] = 100;
        c.Prepare();
        EXPECT_EQ(c.startColour.lower.c[3], k.startAlpha) << k.flicker;
        EXPECT_EQ(c.endColour.lower.c[3], k.endAlpha) << k.flicker;
        EXPECT_EQ(c.endColour.upper.c[3], k.endAlpha) << k.flicker;
    }
    ParticleConfiguration c;
    c.flicker = 1;
    c.startColour.upper.c[3] = 100;
    c.Prepare();
    EXPECT_EQ(c.startColour.upper.c[3], 164);
}

// ---- Effects simulated without drawing ----

namespace {

// Runs one effect without drawing. Settings go in through c() before Start(), because PreparePool
// also prepares the configuration. The fixed seed repeats the random draws, and the batch is
// cleared because it is one instance shared by the tests. Point emission and no fade-in keep
// positions and alphas predictable.
class ParticleSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        GlobalRandom().Seed(7);
        ParticleBatch::Instance().Clear();
        c().emitterType = ParticleEmitter_Point;
        c().fadeInTime = 0.0f;
    }
    ParticleConfiguration &c() { return m_effect.Configuration(); }
    void Start() { ASSERT_TRUE(m_effect.PreparePool()); }

    ParticleEffect m_effect;
};

} // namespace

TEST_F(ParticleSim, DelayHoldsEverythingBack)
{
    c().emitterDelay = 0.5f;
    c().timeScale = 2.0f; // the delay is in scaled time
    Start();
    // The clock starts at -0.5 and runs at twice the speed: 0.1 s brings it to -0.3, 0.15 s to 0,
    // and the last 0.05 s to 0.1, where the default 100 per second owe 10 particles.
    EXPECT_EQ(m_effect.Update(0.1f), 0);
    EXPECT_EQ(m_effect.Update(0.15f), 0); // clock exactly 0
    EXPECT_EQ(m_effect.Update(0.05f), 10);
}

TEST_F(ParticleSim, TriggerEmitsAtOnceAndKeepsLiveParticles)
{
    c().emissionRate = 10.0f;
    c().emitterDelay = 5.0f;
    Start();
    m_effect.SetEmitting(false);
    // Trigger turns emission back on, skips the delay and sets the clock to one emission interval,
    // 1 / 10 = 0.1 s, so that a particle is due in the next update even if no time passes.
    m_effect.Trigger();
    EXPECT_FLOAT_EQ(m_effect.Clock(), 0.1f);
    EXPECT_EQ(m_effect.Update(0.01f), 1);
    EXPECT_EQ(m_effect.Particles()[0].serial, 1u);
    // The second trigger restarts the clock and the serial count but leaves the first particle in
    // the pool, so two live particles carry serial 1.
    m_effect.Trigger();
    EXPECT_EQ(m_effect.Update(0.01f), 2);
    EXPECT_EQ(m_effect.Particles()[1].serial, 1u); // counted again from 1
}

TEST_F(ParticleSim, EmitterLife)
{
    struct Case {
        float life;
        bool emittingAfter;
    };
    // 0 means no end, and 0.01 still counts as 0. With 0.02 the effect stops after the second
    // frame: that frame's particle is still made, then emission ends and the third adds none.
    for (const Case k : {Case{0.0f, true}, Case{0.01f, true}, Case{0.02f, false}}) {
        ParticleEffect effect;
        effect.Configuration().emitterLife = k.life;
        effect.Configuration().emissionRate = 100.0f;
        effect.Configuration().emitterType = ParticleEmitter_Point;
        ASSERT_TRUE(effect.PreparePool());
        EXPECT_EQ(effect.Update(0.01f), 1) << k.life;
        // The clock reaches 0.02 now: the frame still emits.
        EXPECT_EQ(effect.Update(0.01f), 2) << k.life;
        EXPECT_EQ(effect.IsEmitting(), k.emittingAfter) << k.life;
        EXPECT_EQ(effect.Update(0.01f), k.emittingAfter ? 3 : 2) << k.life;
    }
}

TEST_F(ParticleSim, DeathWhenNotEmittingAndEmpty)
{
    c().life = {0.05f, 0.05f};
    Start();
    m_effect.Update(0.01f);
    // Turning emission off does not remove particles: the effect lives until the last one has
    // passed its 0.05 s. Turning emission on again revives it without a new pool.
    m_effect.SetEmitting(false);
    EXPECT_TRUE(m_effect.IsAlive());
    m_effect.Update(0.1f);
    EXPECT_FALSE(m_effect.IsAlive());
    m_effect.SetEmitting(true);
    EXPECT_TRUE(m_effect.IsAlive());
}

TEST_F(ParticleSim, FullPoolWithoutRandomKillsEmitsNoMore)
{
    c().maxParticles = 10;
    Start();
    EXPECT_EQ(m_effect.Configuration().maxParticles, 10u);
    EXPECT_EQ(m_effect.Update(0.5f), 10); // 50 owed, 10 made
    EXPECT_EQ(m_effect.Update(0.1f), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(m_effect.Particles()[i].serial, static_cast<uint32_t>(i + 1));
    }
}

TEST_F(ParticleSim, FullPoolWithRandomKillsMakesRoomInTheNextFrames)
{
    c().maxParticles = 10;
    c().Set(ParticleFlag_KillRandom, true);
    Start();
    EXPECT_EQ(m_effect.Update(0.1f), 10);
    uint32_t newest = 0;
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_EQ(m_effect.Update(0.1f), 10);
    }
    // The count cannot show the exchange, as it reads 10 after each frame; a serial above 10 can,
    // because the first frame used up 1 to 10.
    for (int i = 0; i < 10; ++i) {
        newest = std::max(newest, m_effect.Particles()[i].serial);
    }
    EXPECT_GT(newest, 10u);
}

TEST_F(ParticleSim, RemovalKeepsOrderOnlyWhenAsked)
{
    for (bool keep : {false, true}) {
        ParticleEffect effect;
        ParticleConfiguration &k = effect.Configuration();
        k.emitterType = ParticleEmitter_Point;
        k.emissionRate = 10.0f;
        k.life = {1.0f, 5.0f};
        k.maxParticles = 50;
        k.Set(ParticleFlag_KeepOrder, keep);
        ASSERT_TRUE(effect.PreparePool());
        // Four particles, one per trigger, whose lives are set to 5, 1.5, 4, 3.
        const float lives[] = {5.0f, 1.5f, 4.0f, 3.0f};
        for (float life : lives) {
            effect.Trigger();
            effect.Update(0.0f);
            effect.SetEmitting(false);
            // The newest particle sits at the end of the live range. Particles() gives a const
            // view, and the cast is allowed because the effect itself is not const.
            const_cast<Particle &>(effect.Particles()[effect.LiveCount() - 1]).lifeLeft = life;
        }
        ASSERT_EQ(effect.LiveCount(), 4);
        // Emission is off by now, so the 2 s just age the four: 3, -0.5, 2 and 1 are left. Keeping
        // order closes the gap to 3, 2, 1; otherwise the last particle moves into the free slot
        // and the result is 3, 1, 2.
        effect.Update(2.0f);
        ASSERT_EQ(effect.LiveCount(), 3);
        // Every trigger counts serials from 1 again; tell them apart by life left.
        const float left0 = effect.Particles()[0].lifeLeft;
        const float left1 = effect.Particles()[1].lifeLeft;
        const float left2 = effect.Particles()[2].lifeLeft;
        EXPECT_FLOAT_EQ(left0, 3.0f);
        if (keep) {
            EXPECT_FLOAT_EQ(left1, 2.0f);
            EXPECT_FLOAT_EQ(left2, 1.0f);
        } else {
            EXPECT_FLOAT_EQ(left1, 1.0f); // the last one took the free place
            EXPECT_FLOAT_EQ(left2, 2.0f);
        }
    }
}

TEST_F(ParticleSim, SpawnByEmitterTypeAndOrientation)
{
    ParticleEffect_Combi combi;
    ASSERT_TRUE(combi.LoadText("<pfx><sub_fx><emitter_type value=\"0\"/><emitter_size value=\"2,4,6\"/>"
                               "<emitter_position value=\"10,0,0\"/><fade_in_duration value=\"0\"/></sub_fx>"
                               "<sub_fx><emitter_size value=\"2,4,6\"/></sub_fx>"
                               "<sub_fx><emitter_type value=\"2\"/><emitter_size value=\"2,4,6\"/>"
                               "<emitter_position value=\"1,2,3\"/><start_speed value=\"2\" value2=\"2\"/></sub_fx>"
                               "</pfx>"));
    for (unsigned i = 0; i < 3; ++i) {
        ASSERT_TRUE(combi.Effect(i)->PreparePool());
    }
    combi.Update(0.2f); // 20 particles each
    const ParticleEffect &box = *combi.Effect(0);
    const ParticleEffect &shell = *combi.Effect(1);
    const ParticleEffect &point = *combi.Effect(2);
    ASSERT_EQ(box.LiveCount(), 20);
    for (int i = 0; i < 20; ++i) {
        const Vector3 &b = box.Particles()[i].position;
        // The box takes the size as full edges, so x stays within half of 2 from the centre; the
        // shell below takes the same numbers as semi-axes.
        EXPECT_LE(std::fabs(b.x - 10.0f), 1.0f + 1e-4f);
        EXPECT_LE(std::fabs(b.y - 0.2f), 2.0f + 1e-4f); // moved 0.2 up in the frame it was born
        EXPECT_LE(std::fabs(b.z), 3.0f);
        // On the ellipsoid with semi-axes (2, 4, 6), moved 0.2 along y.
        const Vector3 &s = shell.Particles()[i].position;
        const float y = s.y - 0.2f;
        EXPECT_NEAR(s.x * s.x / 4.0f + y * y / 16.0f + s.z * s.z / 36.0f, 1.0f, 1e-3f);
        // Speed x direction: velocity (0, 2, 0).
        const Particle &p = point.Particles()[i];
        ExpectVector(p.velocity, 0, 2, 0);
        EXPECT_FLOAT_EQ(p.position.x, 1.0f);
        EXPECT_FLOAT_EQ(p.position.z, 3.0f);
    }

    // A turned and moved combination turns positions and velocities.
    combi.TriggerAt(Vector3(100, 0, 0));
    // The combination must be turned before the update, because a particle gets its position and
    // velocity when it is spawned. Direction (0, 1, 0) at speed 2 turns onto the x axis, and so
    // does the position's y of 2; fabs leaves the sign, and with it the sense of rotation, open.
    combi.Orientation().RotateZ(90.0f);
    combi.Effect(2)->Update(0.0f);
    const Particle &turned = point.Particles()[point.LiveCount() - 1];
    EXPECT_NEAR(std::fabs(turned.velocity.x), 2.0f, 1e-5f);
    EXPECT_NEAR(turned.velocity.y, 0.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(turned.position.x - 100.0f), 2.0f, 1e-4f);
}

TEST_F(ParticleSim, ReusedSlotsAreTurnedOnce)
{
    // One particle at a time, dying and born again in the same slot, in a
    // combination turned by 90 degrees: each newborn is turned once.
    ParticleEffect_Combi combi;
    ASSERT_TRUE(combi.LoadText("<pfx><sub_fx><emitter_type value=\"2\"/><max_particles value=\"1\"/>"
                               "<start_speed value=\"2\" value2=\"2\"/><life_time value=\"0.1\"/></sub_fx></pfx>"));
    ASSERT_TRUE(combi.Effect(0)->PreparePool());
    combi.Orientation().RotateZ(90.0f);
    for (int frame = 0; frame < 6; ++frame) {
        combi.Update(0.15f);
        ASSERT_EQ(combi.Effect(0)->LiveCount(), 1) << frame;
        const Particle &p = combi.Effect(0)->Particles()[0];
        // Turned once, (0, 2, 0) lies along x. A second turn would bring it to (0, -2, 0) and fail
        // the check. A frame of 0.15 s outlasts the life of 0.1 s, so the slot is reused from the
        // second frame on.
        EXPECT_NEAR(std::fabs(p.startVelocity.x), 2.0f, 1e-4f) << frame;
        EXPECT_NEAR(p.startVelocity.y, 0.0f, 1e-4f) << frame;
    }
}

TEST_F(ParticleSim, InterpolationsAndFades)
{
    c().startSize = {1.0f, 1.0f};
    c().endSize = {3.0f, 3.5f};
    c().startSpin = {10.0f, 10.0f};
    c().endSpin = {30.0f, 30.0f};
    c().startAcceleration = {Vector3(0, 0, 0), Vector3(0, 0, 0)};
    c().endAcceleration = {Vector3(0, -4, 0), Vector3(0, -4, 0)};
    c().initialAngle = {45.0f, 45.0f};
    c().fadeOutTime = 0.5f;
    c().life = {1.0f, 1.0f};
    c().emissionRate = 1.0f;
    Start();
    m_effect.Trigger();
    // Makes the particle at age 0, so that the 0.75 s below is exactly three quarters of its life
    // of 1 s.
    m_effect.Update(0.0f);
    m_effect.SetEmitting(false);
    m_effect.Update(0.75f);
    ASSERT_EQ(m_effect.LiveCount(), 1);
    const Particle &p = m_effect.Particles()[0];
    EXPECT_LE(p.size, 1.0f + 0.75f * 2.5f);
    EXPECT_GE(p.size, 1.0f + 0.75f * 2.0f - 1e-4f);
    // Spin is not a range: only the start spin applies.
    EXPECT_FLOAT_EQ(p.angle, 45.0f + 0.75f * 10.0f);
    // Acceleration is not a range either: the start acceleration (0) is used.
    EXPECT_FLOAT_EQ(p.position.y, 0.75f);
    // Colour goes from (1,1,1,1) to (1,1,1,0); fade-out halves the rest again.
    EXPECT_NEAR(p.colour[3], 0.25f * 0.5f, 1e-5f);
}

TEST_F(ParticleSim, FlickerDrawsOddSerialsOnOddFrames)
{
    c().flicker = 1;
    c().emissionRate = 20.0f;
    c().life = {1.0f, 1.0f};
    Start();
    m_effect.Update(0.21f); // serials 1..4
    ASSERT_EQ(m_effect.LiveCount(), 4);
    ParticleBatch &batch = ParticleBatch::Instance();
    batch.Clear();
    // FillBatch counts a frame with each call, so clearing the batch between the calls does not
    // reset the flicker.
    EXPECT_EQ(m_effect.FillBatch(), 2); // frame 1: serials 1 and 3
    batch.Clear();
    EXPECT_EQ(m_effect.FillBatch(), 2); // frame 2: serials 2 and 4
    EXPECT_EQ(batch.VertexCount(), 8);
    EXPECT_EQ(batch.IndexCount(), 12);
    batch.Clear();
}

TEST_F(ParticleSim, QuadCornersAndFlatColour)
{
    c().emissionRate = 1.0f;
    c().initialAngle = {90.0f, 90.0f};
    c().startSize = {2.0f, 2.0f};
    c().startColour = {ParticleColour{{255, 0, 128, 255}}, ParticleColour{{255, 0, 128, 255}}};
    c().endColour = c().startColour;
    c().emitterPosition = Vector3(10, 20, 5);
    c().startVelocity = {Vector3(), Vector3()};
    Start();
    m_effect.Trigger();
    m_effect.Update(0.0f);
    ParticleBatch &batch = ParticleBatch::Instance();
    batch.Clear();
    ASSERT_EQ(m_effect.FillBatch(), 1);
    const ParticleVertex *v = batch.Vertices();
    // angle 90: C = 0, S = 2.
    const float expected[4][4] = {{12, 22, 0, 1}, {8, 22, 0, 0}, {12, 18, 1, 1}, {8, 18, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        // The corners lie 2 from the centre (10, 20) in x and in y, so the particle size is half
        // the quad's edge.
        EXPECT_NEAR(v[i].x, expected[i][0], 1e-5f) << i;
        EXPECT_NEAR(v[i].y, expected[i][1], 1e-5f) << i;
        EXPECT_FLOAT_EQ(v[i].z, 5.0f);
        EXPECT_FLOAT_EQ(v[i].s, expected[i][2]);
        EXPECT_FLOAT_EQ(v[i].t, expected[i][3]);
    }
    // The two triangles of a quad end on its vertices 2 and 3, as the pattern below shows, and
    // OpenGL's flat shading takes a triangle's colour from its last vertex by default.
    for (int i = 2; i < 4; ++i) {
        EXPECT_EQ(v[i].rgba[0], 255);
        EXPECT_EQ(v[i].rgba[1], 0);
        EXPECT_EQ(v[i].rgba[2], 128);
        EXPECT_EQ(v[i].rgba[3], 255);
    }
    // One quad was filled, yet the second quad's indices are already there: the table covers the
    // whole batch in advance, adding 4 per quad up to the last vertex.
    const unsigned short *index = batch.Indices();
    const unsigned short pattern[] = {4, 5, 6, 6, 5, 7};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(index[6 + i], pattern[i]);
    }
    EXPECT_EQ(index[ParticleBatch::kIndices - 1], ParticleBatch::kVertices - 1);
    batch.Clear();
}

TEST_F(ParticleSim, AbsurdValuesStayBoundedAndDefined)
{
    ParticleEffect_Combi combi;
    // 99999999999999999999 does not fit 64 bits, and 1e39 is above the largest float, about
    // 3.4e38. Whatever the reader makes of them, the pool sizes must be capped and the live counts
    // bounded.
    ASSERT_TRUE(combi.LoadText("<pfx>"
                               "<sub_fx><max_particles value=\"4000000000\"/>"
                               "<emitter_particles_per_second value=\"99999999999999999999\"/>"
                               "<kill_random_when_full/><life_time value=\"0\" value2=\"0\"/></sub_fx>"
                               "<sub_fx><emitter_particles_per_second value=\"-50\"/><life_time value=\"-1\"/></sub_fx>"
                               "<sub_fx><anim_speed value=\"nan\"/><life_time value=\"1e39\" value2=\"inf\"/>"
                               "<start_size value=\"1e39\"/><emitter_life_time value=\"-inf\"/></sub_fx>"
                               "</pfx>"));
    ASSERT_EQ(combi.EffectCount(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        ASSERT_TRUE(combi.Effect(i)->PreparePool());
        EXPECT_LE(combi.Effect(i)->Configuration().maxParticles, kMaxParticlesPerEffect);
    }
    for (int frame = 0; frame < 5; ++frame) {
        combi.Update(1000.0f);
    }
    EXPECT_LE(combi.Effect(0)->LiveCount(), static_cast<int>(kMaxParticlesPerEffect));
    EXPECT_EQ(combi.Effect(1)->LiveCount(), 0);
    const Particle &p = combi.Effect(0)->Particles()[0];
    EXPECT_FLOAT_EQ(p.inverseLife, 0.0f); // a life of 0 has a defined inverse
    EXPECT_FALSE(std::isnan(p.size));
}

TEST_F(ParticleSim, HugeRatesNeverSpawnPastThePool)
{
    // Owed counts this large are not exact as doubles; the pool's room is.
    for (const char *pool : {"", "<max_particles value=\"3\"/>", "<max_particles value=\"0\"/>"}) {
        ParticleEffect_Combi combi;
        // The rate is above 2^56, where doubles are 16 apart, so a difference of such counts can
        // be off by several particles. The number to make has to be limited by the room left in
        // the pool.
        const std::string text = std::string("<pfx><sub_fx>") + pool +
                                 "<emitter_particles_per_second value=\"99999999999483647\"/></sub_fx></pfx>";
        ASSERT_TRUE(combi.LoadText(text.c_str()));
        ASSERT_TRUE(combi.Effect(0)->PreparePool());
        combi.Trigger();
        for (float dt : {0.0f, 0.016f, 0.5f, 3.0f}) {
            combi.Update(dt);
            EXPECT_LE(combi.Effect(0)->LiveCount(), static_cast<int>(combi.Effect(0)->Configuration().maxParticles))
                << "pool " << pool;
        }
    }
}

TEST(ParticleEffectState, AnEffectWithoutPoolStaysDead)
{
    // Without PreparePool there are no slots, so Trigger and SetEmitting must leave the effect
    // dead; with a pool, SetEmitting(true) would revive it.
    ParticleEffect effect;
    effect.Reset();
    effect.Trigger();
    effect.SetEmitting(true);
    EXPECT_FALSE(effect.IsAlive());
    EXPECT_EQ(effect.Update(1.0f), 0);

    TestSupport::ResourceFolder folder;
    TestSupport::ResourceFolder::Write("res/puff.pfx", "<pfx><sub_fx><texture_file_name value=\"none.png\"/>"
                                                       "<blend_mode value=\"1\"/></sub_fx><sub_fx/></pfx>");
    ParticleEffect_Combi combi("puff.pfx");
    ASSERT_EQ(combi.EffectCount(), 2u);
    EXPECT_FALSE(combi.Prepare()); // no texture: dead, not reported otherwise
    EXPECT_EQ(combi.BlendSummary(), 2);
    // Capacity adds up the configured limits, 2 x 100 by default, even though Prepare failed.
    EXPECT_EQ(combi.Capacity(), 200);
    combi.Reset();
    combi.Update(1.0f);
    EXPECT_EQ(combi.LiveTotal(), 0);
    EXPECT_FALSE(combi.Effect(0)->IsAlive());
}

TEST(ParticleFile, SavingAgainReachesEveryCombinationReadFromIt)
{
    TestSupport::ResourceFolder folder;
    const auto body = [](int most) {
        return "<pfx><sub_fx><max_particles value=\"" + std::to_string(most) + "\"/></sub_fx></pfx>";
    };
    TestSupport::ResourceFolder::Write("res/puff.pfx", body(7));
    TestSupport::ResourceFolder::Write("res/other.pfx", body(3));
    ParticleEffect_Combi first("puff.pfx");
    ParticleEffect_Combi second("puff.pfx");
    ParticleEffect_Combi other("other.pfx");
    for (ParticleEffect_Combi *combi : {&first, &second, &other}) {
        combi->Prepare();
    }
    first.SetPosition(Vector3(1.0f, 2.0f, 3.0f));

    TestSupport::ResourceFolder::Write("res/puff.pfx", body(9));
    // The static call finds the living combinations by their file name and returns how many it
    // read again: first and second, but not other.
    EXPECT_EQ(ParticleEffect_Combi::ReloadFile("puff.pfx"), 2u);

    // One effect each, read anew: the old one is not kept beside it.
    ASSERT_EQ(first.EffectCount(), 1u);
    ASSERT_EQ(second.EffectCount(), 1u);
    EXPECT_EQ(first.Effect(0)->Configuration().maxParticles, 9u);
    EXPECT_EQ(second.Effect(0)->Configuration().maxParticles, 9u);
    EXPECT_EQ(other.Effect(0)->Configuration().maxParticles, 3u);
    // The place stays where the game put it.
    ExpectVector(first.Position(), 1.0f, 2.0f, 3.0f);
}
