// Where the content load goes: every entry of the game's res.xml loaded on
// the headless EGL context (sounds on OpenAL's silent null device), kind by
// kind, and a texture's load taken apart (reading the file, decoding it,
// uploading it). The time is the processor time of all the program's threads
// until the GL has finished (llvmpipe works on threads of its own).
//
//   build/bench/bench_load [--benchmark_filter=...]
#include "engine/app/GameManager.h"
#include "engine/audio/SoundManager.h"
#include "engine/data/FileData.h"
#include "engine/data/Resources.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Texture.h"
#include "tests/support/HeadlessGL.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::vector<Tolva::Resource *> EntriesOf(Tolva::ResourceKind kind)
{
    std::vector<Tolva::Resource *> entries;
    Tolva::Resources *registry = Tolva::Resources::Instance();
    for (unsigned i = 0; i < registry->Count(); ++i) {
        if ((*registry)[i]->Kind() == kind) {
            entries.push_back((*registry)[i]);
        }
    }
    return entries;
}

// Loads every entry of the kind and lets them go again.
void LoadKind(benchmark::State &state, Tolva::ResourceKind kind)
{
    const std::vector<Tolva::Resource *> entries = EntriesOf(kind);
    for (auto _ : state) {
        const double start = ProcessSeconds();
        for (Tolva::Resource *entry : entries) {
            if (!entry->Load()) {
                state.SkipWithError("an entry did not load");
                return;
            }
        }
        glFinish();
        state.SetIterationTime(ProcessSeconds() - start);
        Tolva::Resources::Instance()->UnloadUnused();
    }
    state.counters["entries"] = static_cast<double>(entries.size());
}

// The three steps of a texture's load, each over every texture of the list.
enum TextureStep { Step_Read, Step_Decode, Step_Upload };

void TextureSteps(benchmark::State &state, TextureStep step)
{
    const std::vector<Tolva::Resource *> entries = EntriesOf(Tolva::ResourceKind_Texture);
    std::vector<Tolva::FileData *> files;
    for (Tolva::Resource *entry : entries) {
        files.push_back(new Tolva::FileData(entry->Path().CStr(), Tolva::PathKind_Full));
    }
    for (auto _ : state) {
        double used = 0.0;
        for (size_t i = 0; i < entries.size(); ++i) {
            double start = ProcessSeconds();
            if (step == Step_Read) {
                Tolva::FileData file(entries[i]->Path().CStr(), Tolva::PathKind_Full);
                benchmark::DoNotOptimize(file.Data());
                used += ProcessSeconds() - start;
                continue;
            }
            Tolva::Image image;
            const bool png = files[i]->Type() == Tolva::FileType_Png;
            const bool decoded = png ? Tolva::DecodePng(files[i]->Data(), files[i]->Size(), image)
                                     : Tolva::DecodeJpeg(files[i]->Data(), files[i]->Size(), image);
            if (!decoded) {
                state.SkipWithError("a texture did not decode");
                return;
            }
            if (step == Step_Decode) {
                used += ProcessSeconds() - start;
                continue;
            }
            start = ProcessSeconds();
            Tolva::Texture2D *texture = new Tolva::Texture2D();
            texture->LoadFromFile(*files[i]); // decodes again: only the difference is the upload
            glFinish();
            used += ProcessSeconds() - start;
            start = ProcessSeconds();
            Tolva::Image again;
            Tolva::DecodePng(files[i]->Data(), files[i]->Size(), again);
            used -= ProcessSeconds() - start;
            texture->Release();
        }
        state.SetIterationTime(used > 0.0 ? used : 0.0);
    }
    for (Tolva::FileData *file : files) {
        delete file;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (chdir(SNAPMAW_BIN_DIR) != 0) {
        std::fprintf(stderr, "cannot change to %s\n", SNAPMAW_BIN_DIR);
        return 1;
    }
    setenv("ALSOFT_DRIVERS", "null", 1);
    TestSupport::HeadlessGL gl(640, 960);
    if (!gl.Ok()) {
        std::fprintf(stderr, "no headless GL: %s\n", gl.Error().c_str());
        return 1;
    }
    Tolva::GameManager::Instance(); // opens the sound device and reads res.xml

    const struct {
        const char *name;
        Tolva::ResourceKind kind;
    } kinds[] = {{"textures", Tolva::ResourceKind_Texture},
                 {"fonts", Tolva::ResourceKind_Font},
                 {"models", Tolva::ResourceKind_Model},
                 {"sounds", Tolva::ResourceKind_Sound}};
    for (const auto &kind : kinds) {
        benchmark::RegisterBenchmark(kind.name, LoadKind, kind.kind)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("textures_read", TextureSteps, Step_Read)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("textures_decode", TextureSteps, Step_Decode)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("textures_upload", TextureSteps, Step_Upload)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Tolva::GameManager::DestroyInstance();
    return 0;
}
