// Updating and batching one effect of 2000 live particles, once with every
// per-particle interpolation switched on and once with none, so that changes
// to the particle code can be compared. No GL: the batch is filled, not drawn.
#include "engine/core/Random.h"
#include "engine/particles/ParticleEffect.h"

#include <benchmark/benchmark.h>

namespace {

void Configure(Tolva::ParticleConfiguration &c, bool everything)
{
    c.maxParticles = 2000;
    c.emissionRate = 2000.0f;
    c.life = {1.0f, 1.0f};
    c.emitterType = Tolva::ParticleEmitter_Box;
    c.emitterSize = Tolva::Vector3(4, 4, 4);
    if (everything) {
        c.life = {1.0f, 1.01f}; // keeps the pool at 2000
        c.startColour.upper.c[0] = 0;
        c.endColour.upper.c[1] = 0;
        c.startSize = {1.0f, 2.0f};
        c.endSize = {3.0f, 4.0f};
        c.startVelocity = {Tolva::Vector3(-1, 0, -1), Tolva::Vector3(1, 2, 1)};
        c.endVelocity = {Tolva::Vector3(0, 0, 0), Tolva::Vector3(0, 1, 0)};
        c.startAcceleration = {Tolva::Vector3(0, -1, 0), Tolva::Vector3(0, -2, 0)};
        c.endAcceleration = {Tolva::Vector3(0, 1, 0), Tolva::Vector3(0, 2, 0)};
        c.startSpin = {-90.0f, 90.0f};
        c.endSpin = {0.0f, 10.0f};
        c.fadeInTime = 0.1f;
        c.fadeOutTime = 0.2f;
    } else {
        c.endColour = c.startColour;
        c.initialAngle = {0.0f, 0.0f};
        c.fadeInTime = 0.0f;
    }
}

void UpdateAndBatch(benchmark::State &state, bool everything)
{
    Tolva::GlobalRandom().Seed(5);
    Tolva::ParticleEffect effect;
    Configure(effect.Configuration(), everything);
    if (!effect.PreparePool()) {
        state.SkipWithError("no pool");
        return;
    }
    // Fill the pool: afterwards each frame replaces what dies.
    for (int i = 0; i < 70; ++i) {
        effect.Update(1.0f / 60.0f);
    }
    Tolva::ParticleBatch &batch = Tolva::ParticleBatch::Instance();
    int live = 0;
    for (auto _ : state) {
        live = effect.Update(1.0f / 60.0f);
        batch.Clear();
        benchmark::DoNotOptimize(effect.FillBatch());
        benchmark::ClobberMemory();
    }
    batch.Clear();
    state.counters["live"] = live;
}

void BM_ParticlesEveryInterpolation(benchmark::State &state)
{
    UpdateAndBatch(state, true);
}
BENCHMARK(BM_ParticlesEveryInterpolation);

void BM_ParticlesNoInterpolation(benchmark::State &state)
{
    UpdateAndBatch(state, false);
}
BENCHMARK(BM_ParticlesNoInterpolation);

} // namespace
