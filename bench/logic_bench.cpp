// The game's logic per frame on the desktop: one manager Tick (input, frame
// timer, music, the screen's update and its layouts) after another, on the
// main menu and on a game with the jaw open, as the browser build's
// snapmaw_time_ticks runs them there; scripts/web-figures.sh compares the two.
// Needs the content and a headless EGL context (textures load as screens start).
//
//   build-bench/bench/bench_logic
#include "game/ScreenIds.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/ScreenTour.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>

namespace {

TestSupport::ScreenTour *g_tour = nullptr;

void Logic(benchmark::State &state, const TestSupport::TourStop *stop)
{
    if (!g_tour->Visit(*stop)) {
        state.SkipWithError("the tour did not reach the screen");
        return;
    }
    Tolva::GameManager *manager = g_tour->Manager();
    manager->SetMaxFrameTime(1.0f / 60.0f);
    for (auto _ : state) {
        manager->Tick();
    }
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
        if (stop.screen == Snapmaw::StateId_MainMenu || stop.screen == Snapmaw::StateId_Game) {
            benchmark::RegisterBenchmark(stop.name, Logic, &stop)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_tour;
    return 0;
}
