// The yardstick for the game's start-up: the barest FLTK window with a GL
// panel of the game's size and visual (the same toolkit calls the game's host
// makes), which clears its first frame, swaps, writes the wall-clock time of
// that swap and exits. scripts/startup-figures.sh runs it beside the game.
//
//   bare_window   prints "first frame at <microseconds since the epoch>,
//                 processor <microseconds of processor time used>" on stderr
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int kMode = FL_RGB | FL_ALPHA | FL_DOUBLE | FL_DEPTH | FL_STENCIL;

class Panel : public Fl_Gl_Window {
public:
    Panel(int x, int y, int w, int h) : Fl_Gl_Window(x, y, w, h) { mode(kMode); }
    void draw() override {}
};

long long WallMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The first frame, drawn from the idle loop as the game draws its frames.
void FirstFrame(void *data)
{
    Panel *panel = static_cast<Panel *>(data);
    panel->make_current();
    glClearColor(0.96f, 0.95f, 0.90f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    panel->swap_buffers();
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    std::fprintf(stderr, "first frame at %lld, processor %lld us\n", WallMicroseconds(),
                 static_cast<long long>(used.tv_sec) * 1000000 + used.tv_nsec / 1000);
    std::fflush(stderr);
    std::_Exit(0);
}

} // namespace

int main()
{
    Fl_Double_Window *window = new Fl_Double_Window(640, 960, "bare");
    Panel *panel = new Panel(0, 0, 640, 960);
    window->resizable(panel);
    window->end();
    window->show();
    panel->show();
    panel->make_current();
    Fl::add_idle(FirstFrame, panel);
    return Fl::run();
}
