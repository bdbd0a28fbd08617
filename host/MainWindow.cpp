#include "host/MainWindow.h"

#include "engine/app/GameManager.h"
#include "engine/core/Report.h"
#include "engine/graphics/GLContext.h"
#include "game/Screens.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace SnapmawHost {

namespace {

constexpr int kGLMode = FL_RGB | FL_ALPHA | FL_DOUBLE | FL_DEPTH | FL_STENCIL;

} // namespace

GamePanel::GamePanel(int x, int y, int w, int h, MainWindow *owner) : Fl_Gl_Window(x, y, w, h), m_owner(owner)
{
    mode(kGLMode);
    box(FL_NO_BOX);
}

void GamePanel::Push(int phase)
{
    m_owner->PushTouch(static_cast<float>(Fl::event_x()), static_cast<float>(Fl::event_y()), phase);
}

int GamePanel::handle(int event)
{
    switch (event) {
    case FL_ENTER:
        cursor(FL_CURSOR_HAND);
        return 1;
    case FL_LEAVE:
        cursor(FL_CURSOR_DEFAULT);
        return 1;
    case FL_PUSH:
        // Every button presses; the caption shows where.
        Push(Tolva::TouchPhase_Down);
        m_owner->ShowPressCaption(Fl::event_x(), Fl::event_y());
        return 1;
    case FL_DRAG:
        // Only the left button drags a finger.
        if ((Fl::event_state() & FL_BUTTON1) != 0) {
            Push(Tolva::TouchPhase_Move);
        }
        return 1;
    case FL_RELEASE:
        Push(Tolva::TouchPhase_Up);
        return 1;
    default:
        return Fl_Gl_Window::handle(event);
    }
}

void GamePanel::draw()
{
    if (!glReady) {
        return;
    }
    m_inDraw = true;
    Tolva::GameManager::Instance()->Draw();
    m_inDraw = false;
}

void GamePanel::SwapBuffers(void *panel)
{
    GamePanel *self = static_cast<GamePanel *>(panel);
    if (!self->m_inDraw) {
        self->swap_buffers();
    }
}

void GamePanel::resize(int x, int y, int w, int h)
{
    Fl_Gl_Window::resize(x, y, w, h);
    if (glReady) {
        make_current();
    }
    m_owner->PanelResized(w, h);
}

MainWindow::MainWindow() : Fl_Double_Window(640, 960 + kBarHeight, "Pellworks")
{
    xclass("snapmaw");
    callback(OnClose, this);

    m_bar = new Fl_Group(0, 0, w(), kBarHeight);
    m_bar->box(FL_FLAT_BOX);
    m_resolution = new Fl_Input_Choice(8, 10, 145, 21);
    m_resolution->add("320 x 240");
    m_resolution->add("480 x 320");
    m_resolution->add("1280 x 800");
    m_resolution->value("Resolution");
    // Taken when chosen from the list, or when Enter is pressed after typing.
    m_resolution->when(FL_WHEN_RELEASE);
    m_resolution->input()->when(FL_WHEN_ENTER_KEY);
    m_resolution->callback(OnResolution, this);
    m_aspect = new Fl_Choice(176, 10, 145, 21);
    for (const char *item : {"3 : 2", "4 : 3", "16 : 9", "2 : 3", "3 : 4", "9 : 16"}) {
        m_aspect->add(item);
    }
    m_aspect->value(3);
    m_aspect->callback(OnAspect, this);
    Fl_Box *filler = new Fl_Box(330, 0, w() - 330, kBarHeight);
    m_bar->resizable(filler);
    m_bar->end();

    if (Fl_Gl_Window::can_do(kGLMode)) {
        m_panel = new GamePanel(0, kBarHeight, 640, 960, this);
        resizable(m_panel);
    } else {
        // No GL here: the window stays usable with its bar, and nothing is drawn.
        Tolva::Report(std::getenv("DISPLAY"), "the display offers no OpenGL (GLX) visual; the game cannot be drawn");
        m_noGL = new Fl_Box(0, kBarHeight, 640, 960);
        m_noGL->box(FL_FLAT_BOX);
        m_noGL->color(FL_BLACK);
        resizable(m_noGL);
    }
    end();

    m_manager = Tolva::GameManager::Instance();
    Snapmaw::RegisterScreens(m_manager);

    m_touch.time = -1.0;
    m_touch.id = 1;

    m_resolution->value("640 x 960");
    ResolutionChosen();
    AspectChosen();
}

MainWindow::~MainWindow()
{
    ReleaseGLContext();
}

void MainWindow::ShowAndPrepare()
{
    show();
    if (m_panel == nullptr) {
        return;
    }
    m_panel->show();
    m_panel->make_current();
    const char *version = m_panel->context() != nullptr ? Tolva::PrepareGL() : nullptr;
    if (version == nullptr) {
        Tolva::Report(std::getenv("DISPLAY"), "no OpenGL context could be made and set up; the game cannot be drawn");
        Tolva::ReleaseGL();
        return;
    }
    copy_label(version);
    m_panel->glReady = true;
    Tolva::SetSwapBuffersFunction(GamePanel::SwapBuffers, m_panel);
    // The size given before the context existed reached no GL; apply it again.
    m_manager->Resize(m_panel->w(), m_panel->h(), static_cast<float>(m_aspectRatio));
}

void MainWindow::ReleaseGLContext()
{
    if (m_panel != nullptr && m_panel->glReady) {
        m_panel->glReady = false;
        Tolva::SetSwapBuffersFunction(nullptr, nullptr);
        Tolva::ReleaseGL();
    }
}

void MainWindow::Frame()
{
    const bool drawing = m_panel != nullptr && m_panel->glReady;
    if (drawing) {
        m_panel->make_current();
    }
    m_manager->Tick();
    if (drawing) {
        m_manager->Draw();
    }
    if (!m_manager->IsRunning()) {
        ReleaseGLContext();
        hide();
    }
}

void MainWindow::ResolutionChosen()
{
    int width = 0;
    int height = 0;
    const char *text = m_resolution->value();
    if (text == nullptr || std::sscanf(text, "%d x %d", &width, &height) != 2 || width <= 0 || height <= 0) {
        return;
    }
    Fl_Widget *area = m_panel != nullptr ? static_cast<Fl_Widget *>(m_panel) : m_noGL;
    size(width + (w() - area->w()), height + (h() - area->h()));
}

void MainWindow::AspectChosen()
{
    const Fl_Menu_Item *item = m_aspect->mvalue();
    if (item != nullptr && item->label() != nullptr) {
        char *end = nullptr;
        const double a = std::strtod(item->label(), &end);
        if (a >= 1.0) {
            const char *colon = std::strchr(end, ':');
            const double b = colon != nullptr ? std::strtod(colon + 1, nullptr) : 0.0;
            if (b >= 1.0) {
                m_aspectRatio = a / b;
            }
        }
    }
    Fl_Widget *area = m_panel != nullptr ? static_cast<Fl_Widget *>(m_panel) : m_noGL;
    m_manager->Resize(area->w(), area->h(), static_cast<float>(m_aspectRatio));
}

void MainWindow::PanelResized(int width, int height)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d x %d", width, height);
    m_resolution->value(text);
    m_manager->Resize(width, height, static_cast<float>(m_aspectRatio));
}

void MainWindow::PushTouch(float x, float y, int phase)
{
    m_touch.x = x;
    m_touch.y = y;
    m_touch.phase = phase;
    m_touch.time = -1.0;
    m_touch.id = 1;
    m_manager->GetInput().Push(m_touch);
}

void MainWindow::ShowPressCaption(int x, int y)
{
    char caption[64];
    std::snprintf(caption, sizeof caption, "X:%d   Y:%d", x, y);
    copy_label(caption);
}

void MainWindow::OnResolution(Fl_Widget *, void *window)
{
    static_cast<MainWindow *>(window)->ResolutionChosen();
}

void MainWindow::OnAspect(Fl_Widget *, void *window)
{
    static_cast<MainWindow *>(window)->AspectChosen();
}

void MainWindow::OnClose(Fl_Widget *, void *window)
{
    // Escape does not close the game; the window manager's close button does.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) {
        return;
    }
    MainWindow *self = static_cast<MainWindow *>(window);
    self->ReleaseGLContext();
    self->hide();
}

} // namespace SnapmawHost
