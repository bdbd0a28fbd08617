// Drawing each screen of the game on the headless EGL context at 640 x 960:
// the processor time of one drawn frame (until the GL has finished it; the
// "Time" column), and the GL
// calls of one frame, counted through GLCounter. The screens come from the
// screen tour with the shipped content, so the program runs from the
// program's folder, beside res/ (it changes there itself).
//
//   build/bench/bench_draw [--benchmark_filter=...]
//
// Counters per screen: draws (draw calls), state (state calls made), needed
// (state calls that changed something), matrix (fixed-function matrix calls),
// client (pointers into and index lists from client memory), uploads
// (buffer data sent), wall_ms and wall_min_ms (the wall-clock time of a frame:
// the mean and the fastest; llvmpipe's threads share the work, so this is
// less than the processor time). SNAPMAW_BENCH_CALLS=1 also lists each screen's calls by
// name; SNAPMAW_BENCH_DRAWS=1 times each screen's frame draw call by draw call
// (where its time goes).
//
// menu_idle/every_frame and menu_idle/paced: one second of a 60 Hz display on
// the idling menu, each frame one manager Tick and one Draw finished by the
// GL; every_frame runs a frame at every display frame (as the hosts did
// before), paced leaves out what the manager's FrameInterval lets the hosts
// leave out (as they do now). "Time" is the processor time of that second,
// so the ratio of the two is the share of the idle cost left.
#include "bench/GLCounter.h"
#include "engine/graphics/GLContext.h"
#include "game/ScreenIds.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/ScreenTour.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 960;

TestSupport::ScreenTour *g_tour = nullptr;

double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double WallSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The wall-clock time of the last frame drawn: what a player waits for it.
double g_wallSeconds = 0.0;

// Draws one frame and waits for the GL to finish it; answers the processor
// time it took in all the program's threads (llvmpipe rasterises on threads
// of its own). Processor time, unlike the wall clock, hardly depends on what
// else the machine runs.
double DrawFrame()
{
    const double wall = WallSeconds();
    const double start = ProcessSeconds();
    g_tour->Draw();
    glFinish();
    g_wallSeconds = WallSeconds() - wall;
    return ProcessSeconds() - start;
}

// Takes the tour to the stop unless it is there; answers false when it could not.
bool Reach(benchmark::State &state, const TestSupport::TourStop *stop)
{
    static const TestSupport::TourStop *visited = nullptr;
    if (visited != stop) {
        if (!g_tour->Visit(*stop)) {
            state.SkipWithError("the tour did not reach the screen");
            return false;
        }
        visited = stop;
    }
    return true;
}

void Screen(benchmark::State &state, const TestSupport::TourStop *stop)
{
    if (!Reach(state, stop)) {
        return;
    }
    double wall = 0.0;
    double fastestWall = 1e9;
    for (auto _ : state) {
        g_tour->Step();
        state.SetIterationTime(DrawFrame());
        wall += g_wallSeconds;
        fastestWall = std::min(fastestWall, g_wallSeconds);
    }
    state.counters["wall_ms"] = 1e3 * wall / static_cast<double>(state.iterations());
    state.counters["wall_min_ms"] = 1e3 * fastestWall;
    // One frame to learn the state, then the counted one.
    g_tour->Step();
    GLCounter::SetTracking(true);
    DrawFrame();
    g_tour->Step();
    GLCounter::StartCounting();
    DrawFrame();
    const GLCounter::Counts counts = GLCounter::StopCounting();
    state.counters["draws"] = static_cast<double>(counts.drawCalls);
    state.counters["state"] = static_cast<double>(counts.stateCalls);
    state.counters["needed"] = static_cast<double>(counts.stateCallsNeeded);
    state.counters["matrix"] = static_cast<double>(counts.matrixCalls);
    state.counters["client"] = static_cast<double>(counts.clientArrays);
    state.counters["uploads"] = static_cast<double>(counts.uploads);
    if (std::getenv("SNAPMAW_BENCH_CALLS") != nullptr) {
        GLCounter::PrintCallsByName(stop->name);
    }
    if (std::getenv("SNAPMAW_BENCH_DRAWS") != nullptr) {
        constexpr int kTimedFrames = 40;
        GLCounter::SetDrawTiming(true);
        for (int i = 0; i < kTimedFrames; ++i) {
            g_tour->Step();
            GLCounter::StartFrame();
            DrawFrame();
        }
        GLCounter::PrintDrawTimes(stop->name);
        GLCounter::SetDrawTiming(false);
    }
}

void MenuIdle(benchmark::State &state, const TestSupport::TourStop *stop, bool paced)
{
    constexpr int kDisplayRate = 60;
    // A display frame this much earlier than the interval asks for still
    // counts as due (the browser host's slack).
    constexpr double kSlack = 0.004;
    if (!Reach(state, stop)) {
        return;
    }
    for (int i = 0; i < 50; ++i) { // past the buttons' slide-in
        g_tour->Step();
    }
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
    manager->SetMaxFrameTime(0.0f);
}

// The crocodile of the game screen alone (its model, shadow and particles):
// how much of the in-game frame it costs. Runs after the game's stop.
void CrocodileOnly(benchmark::State &state)
{
    Snapmaw::Crocodile *croc = Snapmaw::GetCrocodile(g_tour->Manager()->GetSoundManager());
    for (auto _ : state) {
        g_tour->Step();
        const double start = ProcessSeconds();
        Tolva::ClearBuffers();
        croc->Draw();
        Tolva::SwapGLBuffers();
        glFinish();
        state.SetIterationTime(ProcessSeconds() - start);
    }
}

void ClearOnly(benchmark::State &state)
{
    for (auto _ : state) {
        const double start = ProcessSeconds();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glFinish();
        state.SetIterationTime(ProcessSeconds() - start);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (chdir(SNAPMAW_BIN_DIR) != 0) {
        std::fprintf(stderr, "cannot change to %s\n", SNAPMAW_BIN_DIR);
        return 1;
    }
    TestSupport::HeadlessGL gl(kWidth, kHeight);
    if (!gl.Ok()) {
        std::fprintf(stderr, "no headless GL: %s\n", gl.Error().c_str());
        return 1;
    }
    GLCounter::Install();
    g_tour = new TestSupport::ScreenTour(kWidth, kHeight);

    benchmark::RegisterBenchmark("clear_only", ClearOnly)->UseManualTime()->Unit(benchmark::kMillisecond);
    for (const TestSupport::TourStop &stop : TestSupport::kTourStops) {
        benchmark::RegisterBenchmark(stop.name, Screen, &stop)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
        if (stop.screen == Snapmaw::StateId_MainMenu) {
            for (bool paced : {false, true}) {
                benchmark::RegisterBenchmark(paced ? "menu_idle/paced" : "menu_idle/every_frame", MenuIdle, &stop, paced)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->MinTime(3.0);
            }
        }
        if (stop.screen == Snapmaw::StateId_Game) {
            benchmark::RegisterBenchmark("game_crocodile_only", CrocodileOnly)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(1.0);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_tour;
    return 0;
}
