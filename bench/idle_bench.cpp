// What the idling main menu costs: one second of a 60 Hz display's frames on
// the headless EGL context at 640 x 960, each frame one manager Tick and one
// Draw finished by the GL. "every_frame" runs a frame at every display frame,
// as the hosts did before; "paced" leaves out the frames that the manager's
// FrameInterval lets the hosts leave out, as they do now. The "Time" column
// is the processor time of that second (all threads: llvmpipe draws on its
// own), so the ratio of the two is the share of the menu's idle cost left.
//
//   build/bench/bench_idle
#include "engine/app/GameManager.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/ScreenTour.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

constexpr int kDisplayRate = 60;
// A display frame this much earlier than the interval asks for still counts
// as due (the browser host's slack).
constexpr double kSlack = 0.004;

TestSupport::ScreenTour *g_tour = nullptr;

double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void MenuIdle(benchmark::State &state)
{
    const bool paced = state.range(0) != 0;
    Tolva::GameManager *manager = g_tour->Manager();
    // The frame time comes from the clock, as in the game; at most a display frame.
    manager->SetMaxFrameTime(1.0f / kDisplayRate);
    double sinceFrame = 1.0;
    long frames = 0;
    for (auto _ : state) {
        const double start = ProcessSeconds();
        for (int i = 0; i < kDisplayRate; ++i) {
            sinceFrame += 1.0 / kDisplayRate;
            if (paced && sinceFrame < manager->FrameInterval() - kSlack) {
                continue;
            }
            sinceFrame = 0.0;
            manager->Tick();
            manager->Draw();
            glFinish();
            ++frames;
        }
        state.SetIterationTime(ProcessSeconds() - start);
    }
    state.counters["frames_per_s"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}

} // namespace

int main(int argc, char **argv)
{
    if (chdir(SNAPMAW_BIN_DIR) != 0) {
        std::fprintf(stderr, "cannot change to %s\n", SNAPMAW_BIN_DIR);
        return 1;
    }
    TestSupport::HeadlessGL gl(640, 960);
    if (!gl.Ok()) {
        std::fprintf(stderr, "no headless GL: %s\n", gl.Error().c_str());
        return 1;
    }
    g_tour = new TestSupport::ScreenTour(640, 960);
    for (const TestSupport::TourStop &stop : TestSupport::kTourStops) {
        if (stop.screen == Tolva::StateId_MainMenu) {
            g_tour->Visit(stop);
            break;
        }
    }
    // Past the buttons' slide-in: the menu idles.
    for (int i = 0; i < 100; ++i) {
        g_tour->Step();
    }
    benchmark::RegisterBenchmark("MenuIdle/every_frame", MenuIdle)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
    benchmark::RegisterBenchmark("MenuIdle/paced", MenuIdle)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_tour;
    return 0;
}
