// The desktop window that imitates a phone: a bar to choose the simulated
// screen's size and aspect ratio, and below it the GL panel the game draws in.
// The left mouse button stands in for a finger.
#pragma once

#include "engine/core/Input.h"

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Gl_Window.H>

class Fl_Box;
class Fl_Choice;
class Fl_Group;
class Fl_Input_Choice;

namespace Tolva {
class GameManager;
}

namespace SnapmawHost {

class MainWindow;

// The GL panel: owns the GL context through FLTK and turns mouse events into touches.
class GamePanel : public Fl_Gl_Window {
public:
    GamePanel(int x, int y, int w, int h, MainWindow *owner);

    int handle(int event) override;
    void draw() override;
    void resize(int x, int y, int w, int h) override;

    // Swaps the buffers unless FLTK is in the middle of its own redraw, after
    // which it swaps by itself.
    static void SwapBuffers(void *panel);

    bool glReady = false;

private:
    void Push(int phase);

    MainWindow *m_owner;
    bool m_inDraw = false;
};

class MainWindow : public Fl_Double_Window {
public:
    static constexpr int kBarHeight = 41;

    MainWindow();
    ~MainWindow() override;

    // Shows the window and makes the GL context; the caption becomes the GL version.
    void ShowAndPrepare();
    // One frame of the game; closes the window once the game has stopped.
    void Frame();

    // The resolution box: "w x h" resizes the window so that the panel gets that client size.
    void ResolutionChosen();
    // The aspect list: "a : b" sets the simulated screen's aspect ratio.
    void AspectChosen();
    // The panel has a new size: show it in the resolution box and pass it on.
    void PanelResized(int width, int height);
    void PushTouch(float x, float y, int phase);
    void ShowPressCaption(int x, int y);

private:
    static void OnResolution(Fl_Widget *, void *window);
    static void OnAspect(Fl_Widget *, void *window);
    static void OnClose(Fl_Widget *, void *window);
    void ReleaseGLContext();

    Fl_Group *m_bar = nullptr;
    Fl_Input_Choice *m_resolution = nullptr;
    Fl_Choice *m_aspect = nullptr;
    GamePanel *m_panel = nullptr;
    Fl_Box *m_noGL = nullptr;
    double m_aspectRatio = 2.0 / 3.0;
    Tolva::TouchEvent m_touch;
    Tolva::GameManager *m_manager = nullptr;
};

} // namespace SnapmawHost
