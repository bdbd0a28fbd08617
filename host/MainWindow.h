// The desktop windows. The phone simulator, for the people who make the game:
// a bar to choose the simulated screen's size and aspect ratio, and below it
// the GL panel the game draws in. The player's window: the GL panel alone,
// titled with the game's name, keeping the phone's aspect. In both the left
// mouse button stands in for a finger, Esc goes back and F11 toggles
// fullscreen.
#pragma once

#include "engine/core/Input.h"
#include "host/Launch.h"

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Gl_Window.H>

#include <string>

class Fl_Box;
class Fl_Choice;
class Fl_Group;
class Fl_Input_Choice;
class Fl_RGB_Image;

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

enum WindowKind {
    WindowKind_Simulator, // the makers' phone simulator with its size and aspect bar
    WindowKind_Player,    // the player's window
};

class MainWindow : public Fl_Double_Window {
public:
    static constexpr int kBarHeight = 41;

    // `documents` is the folder where the player's window keeps its place.
    MainWindow(WindowKind kind, const std::string &documents);
    ~MainWindow() override;

    int handle(int event) override;

    // Shows the window and makes the GL context; the simulator's caption
    // becomes the GL version.
    void ShowAndPrepare(bool fullscreen);
    // One frame of the game (drawn only while the window can be seen); closes
    // the window once the game has stopped.
    void Frame();
    // Whether frames reach the screen: the window is shown, not minimised, and has GL.
    bool IsDrawing();
    // Whether buffer swaps wait for the display's refresh.
    bool SwapsAtRefresh() const { return m_swapAtRefresh; }

    // The resolution box: "w x h" resizes the window so that the panel gets
    // that client size, within what the screen can show.
    void ResolutionChosen();
    // The aspect list: "a : b" sets the simulated screen's aspect ratio.
    void AspectChosen();
    // The panel has a new size: show it in the resolution box and pass it on.
    void PanelResized(int width, int height);
    void PushTouch(float x, float y, int phase);
    void ShowPressCaption(int x, int y);
    // Esc and F11; answers whether the key was one of them. A key held down
    // acts once, until KeyReleased.
    bool Key(int key);
    void KeyReleased(int key) { m_heldKeys.Release(key); }
    void ForgetHeldKeys() { m_heldKeys.ReleaseAll(); }
    // Asks the current screen to go back.
    void Back();
    void ToggleFullscreen();
    bool IsFullscreen();

private:
    static void OnResolution(Fl_Widget *, void *window);
    static void OnAspect(Fl_Widget *, void *window);
    static void OnClose(Fl_Widget *, void *window);
    void BuildBar();
    void ApplyView(int width, int height);
    void Close();
    void ReleaseGLContext();
    void LoadIcon();
    void RestorePlace();
    void SavePlace();
    void ShowNote(const char *text);
    Fl_Widget *Area() const;

    WindowKind m_kind;
    std::string m_placeFile;
    Fl_Group *m_bar = nullptr;
    Fl_Input_Choice *m_resolution = nullptr;
    Fl_Choice *m_aspect = nullptr;
    Fl_Box *m_note = nullptr;
    GamePanel *m_panel = nullptr;
    Fl_Box *m_noGL = nullptr;
    Fl_RGB_Image *m_icon = nullptr;
    double m_aspectRatio = 2.0 / 3.0;
    bool m_swapAtRefresh = false;
    bool m_closed = false;
    bool m_coveringScreen = false; // fullscreen without a window manager
    // The window's place before fullscreen, kept as the one to remember.
    int m_normal[4] = {0, 0, 0, 0};
    Tolva::TouchEvent m_touch;
    HeldKeys m_heldKeys;
    Tolva::GameManager *m_manager = nullptr;
};

} // namespace SnapmawHost
