// Feeds any bytes to the .pfx reader as a particle file, telling every problem
// to a sink as the content checker does, then readies every effect's pool,
// runs a few frames and draws them into the shared batch on a
// headless GL context. Nothing may read or write outside the pools and the
// batch, allocate without bound or hang.
#include "engine/core/Random.h"
#include "engine/particles/ParticleEffect.h"
#include "tests/support/HeadlessGL.h"

#include "tests/fuzz/DiagnosticsSink.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static TestSupport::HeadlessGL *gl = new TestSupport::HeadlessGL(16, 16);
    const std::string text(reinterpret_cast<const char *>(data), size);
    Tolva::GlobalRandom().Seed(static_cast<uint32_t>(size));
    FuzzSupport::DiagnosticsSink sink;
    Tolva::ParticleEffect_Combi combi;
    combi.SetCheck(&sink);
    combi.LoadText(text.c_str());
    for (unsigned i = 0; i < combi.EffectCount(); ++i) {
        combi.Effect(i)->PreparePool();
    }
    combi.Trigger();
    const float steps[] = {0.0f, 0.016f, 0.5f, 3.0f};
    for (float dt : steps) {
        combi.Update(dt);
        if (gl->Ok()) {
            combi.Draw();
        }
        Tolva::ParticleBatch &batch = Tolva::ParticleBatch::Instance();
        if (batch.VertexCount() > Tolva::ParticleBatch::kVertices || batch.IndexCount() > Tolva::ParticleBatch::kIndices) {
            __builtin_trap();
        }
    }
    return 0;
}
