// Name hashing and string formatting run on every frame; these give a baseline.
#include "engine/core/Hash.h"
#include "engine/core/String.h"

#include <benchmark/benchmark.h>

static void BM_HashName(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(Tolva::HashName("selected_button"));
    }
}
BENCHMARK(BM_HashName);

static void BM_FormatVariableName(benchmark::State &state)
{
    Tolva::StringDyn text;
    int i = 0;
    for (auto _ : state) {
        text.Format("%s_is_on", (i++ & 1) ? "music" : "sound");
        benchmark::DoNotOptimize(text.CStr());
    }
}
BENCHMARK(BM_FormatVariableName);
