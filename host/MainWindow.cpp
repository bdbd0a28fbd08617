#include "host/MainWindow.h"

#include "engine/app/GameManager.h"
#include "engine/app/GameState.h"
#include "engine/core/Report.h"
#include "engine/data/FileData.h"
#include "engine/graphics/GLContext.h"
#include "game/Screens.h"
#include "host/Launch.h"
#include "host/XDisplay.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_PNG_Image.H>

#include <GL/glx.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>

namespace SnapmawHost {

namespace {

// GL entry points by name, from GLX (the context is the panel's GLX one).
void (*LookUpGLEntry(const char *name))()
{
    return glXGetProcAddressARB(reinterpret_cast<const GLubyte *>(name));
}

constexpr int kGLMode = FL_RGB | FL_ALPHA | FL_DOUBLE | FL_DEPTH | FL_STENCIL;

// The simulator's bar: "Size" [resolution box] "Aspect" [aspect list] note.
constexpr int kSizeBoxX = 44;
constexpr int kSizeBoxWidth = 130;
constexpr int kAspectX = 238;
constexpr int kAspectWidth = 80;
constexpr int kNoteX = 324;
constexpr int kNoteWidth = 130;
// The smallest simulator window keeps the whole bar and some panel.
constexpr int kSimulatorMinWidth = kNoteX + kNoteWidth + 6;
constexpr int kSimulatorMinPanelHeight = 120;
// The player's window: a phone screen of at least this size.
constexpr int kPlayerMinWidth = 160;
constexpr int kPlayerMinHeight = 240;
// Room left for the window manager's frame when a window must fit the screen.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

// The dark green every transition passes through: the player's window shows
// it around the phone screen.
constexpr float kBackdrop[3] = {0x12 / 255.0f, 0x38 / 255.0f, 0x2a / 255.0f};

const char *const kPlaceFileName = "window.txt";

// The screen area the window may take, for the screen it is on.
void WorkArea(int x, int y, int &wx, int &wy, int &ww, int &wh)
{
    Fl::screen_work_area(wx, wy, ww, wh, x, y);
}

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
        // Every button presses; the simulator's caption shows where.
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
    case FL_KEYBOARD:
    case FL_SHORTCUT:
        if (m_owner->Key(Fl::event_key())) {
            return 1;
        }
        return Fl_Gl_Window::handle(event);
    case FL_KEYUP:
        m_owner->KeyReleased(Fl::event_key());
        return Fl_Gl_Window::handle(event);
    case FL_UNFOCUS:
        // Releases made while another window has the keyboard are not seen.
        m_owner->ForgetHeldKeys();
        return Fl_Gl_Window::handle(event);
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

MainWindow::MainWindow(WindowKind kind, const std::string &documents)
    : Fl_Double_Window(640, 960 + (kind == WindowKind_Simulator ? kBarHeight : 0),
                       kind == WindowKind_Simulator ? "Pellworks" : "Snapmaw"),
      m_kind(kind),
      m_placeFile(documents + kPlaceFileName)
{
    xclass("snapmaw");
    callback(OnClose, this);

    const int top = m_kind == WindowKind_Simulator ? kBarHeight : 0;
    if (m_kind == WindowKind_Simulator) {
        BuildBar();
    }
    if (Fl_Gl_Window::can_do(kGLMode)) {
        m_panel = new GamePanel(0, top, 640, 960, this);
        resizable(m_panel);
    } else {
        // No GL here: the window stays usable, and nothing is drawn.
        Tolva::Report(std::getenv("DISPLAY"), "the display offers no OpenGL (GLX) visual; the game cannot be drawn");
        m_noGL = new Fl_Box(0, top, 640, 960);
        m_noGL->box(FL_FLAT_BOX);
        m_noGL->color(FL_BLACK);
        resizable(m_noGL);
    }
    end();

    m_manager = Tolva::GameManager::Instance();
    Snapmaw::RegisterScreens(m_manager);

    m_touch.time = -1.0;
    m_touch.id = 1;

    if (m_kind == WindowKind_Simulator) {
        int wx, wy, ww, wh;
        WorkArea(x(), y(), wx, wy, ww, wh);
        size_range(kSimulatorMinWidth, kBarHeight + kSimulatorMinPanelHeight, std::max(kSimulatorMinWidth, ww - kFrameWidth),
                   std::max(kBarHeight + kSimulatorMinPanelHeight, wh - kFrameHeight));
        m_resolution->value("640 x 960");
        ResolutionChosen();
        AspectChosen();
    } else {
        // The window manager keeps the phone's 2 : 3 while the player drags a
        // corner; wherever it does not, the view is letterboxed.
        size_range(kPlayerMinWidth, kPlayerMinHeight, 0, 0, 0, 0, 1);
        RestorePlace();
        LoadIcon();
        ApplyView(Area()->w(), Area()->h());
    }
}

MainWindow::~MainWindow()
{
    ReleaseGLContext();
    delete m_icon;
}

void MainWindow::BuildBar()
{
    m_bar = new Fl_Group(0, 0, w(), kBarHeight);
    m_bar->box(FL_FLAT_BOX);
    m_resolution = new Fl_Input_Choice(kSizeBoxX, 10, kSizeBoxWidth, 21, "Size");
    m_resolution->align(FL_ALIGN_LEFT);
    m_resolution->tooltip("The simulated screen in pixels: pick one or type one such as 800 x 600 and press Enter");
    // Landscape sizes first, then portrait ones (the game itself is portrait).
    for (const char *item : {"320 x 240", "480 x 320", "1280 x 800", "320 x 480", "480 x 720", "640 x 960",
                             "720 x 1280"}) {
        m_resolution->add(item);
    }
    m_resolution->value("Resolution");
    // Taken when chosen from the list, or when Enter is pressed after typing.
    m_resolution->when(FL_WHEN_RELEASE);
    m_resolution->input()->when(FL_WHEN_ENTER_KEY);
    m_resolution->callback(OnResolution, this);
    m_aspect = new Fl_Choice(kAspectX, 10, kAspectWidth, 21, "Aspect");
    m_aspect->align(FL_ALIGN_LEFT);
    m_aspect->tooltip("The simulated screen's aspect ratio, width : height");
    for (const char *item : {"3 : 2", "4 : 3", "16 : 9", "2 : 3", "3 : 4", "9 : 16"}) {
        m_aspect->add(item);
    }
    m_aspect->value(3);
    m_aspect->callback(OnAspect, this);
    m_note = new Fl_Box(kNoteX, 10, kNoteWidth, 21);
    m_note->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    m_note->labelcolor(FL_RED);
    m_note->labelfont(FL_HELVETICA_BOLD);
    Fl_Box *filler = new Fl_Box(kNoteX + kNoteWidth, 0, w() - kNoteX - kNoteWidth, kBarHeight);
    m_bar->resizable(filler);
    m_bar->end();
}

Fl_Widget *MainWindow::Area() const
{
    return m_panel != nullptr ? static_cast<Fl_Widget *>(m_panel) : m_noGL;
}

void MainWindow::LoadIcon()
{
    // Beside the content when run from the build folder, in the icon theme when installed.
    for (const char *path : {"icons/snapmaw-128.png", "../icons/hicolor/128x128/apps/snapmaw.png"}) {
        if (access(path, R_OK) != 0) {
            continue;
        }
        Fl_PNG_Image *image = new Fl_PNG_Image(path);
        if (image->w() > 0 && image->h() > 0 && image->fail() == 0) {
            m_icon = image;
            icon(m_icon);
            return;
        }
        delete image;
    }
}

void MainWindow::RestorePlace()
{
    int wx, wy, ww, wh;
    WorkArea(0, 0, wx, wy, ww, wh);
    WindowPlace place;
    std::ifstream file(m_placeFile);
    std::string line;
    if (file && std::getline(file, line) && ParseWindowPlace(line.c_str(), place)) {
        // Kept only when it still lies on a screen, as large as that screen allows.
        int sx, sy, sw, sh;
        WorkArea(place.x + place.width / 2, place.y + place.height / 2, sx, sy, sw, sh);
        const int width = std::min(place.width, sw - kFrameWidth);
        const int height = std::min(place.height, sh - kFrameHeight);
        const int left = std::max(sx, std::min(place.x, sx + sw - width));
        const int topY = std::max(sy, std::min(place.y, sy + sh - height));
        if (width >= kPlayerMinWidth && height >= kPlayerMinHeight) {
            resize(left, topY, width, height);
            return;
        }
    }
    // The phone's 2 : 3 at most 640 x 960, as tall as the screen comfortably allows, centred.
    int height = std::min(960, (wh - kFrameHeight) * 9 / 10);
    height = std::max(height, kPlayerMinHeight);
    const int width = height * 2 / 3;
    resize(wx + (ww - width) / 2, wy + (wh - height) / 2, width, height);
}

void MainWindow::SavePlace()
{
    if (m_kind != WindowKind_Player || !shown()) {
        return;
    }
    WindowPlace place{x(), y(), w(), h()};
    if (IsFullscreen()) {
        place = {m_normal[0], m_normal[1], m_normal[2], m_normal[3]};
    }
    if (place.width <= 0 || place.height <= 0) {
        return;
    }
    const std::string text = FormatWindowPlace(place);
    // A folder that cannot be written was reported at start.
    Tolva::ReplaceFile(m_placeFile.c_str(), text.data(), text.size());
}

void MainWindow::ShowAndPrepare(bool fullscreen)
{
    show();
    if (fullscreen) {
        ToggleFullscreen();
    }
    if (m_panel == nullptr) {
        return;
    }
    m_panel->show();
    m_panel->make_current();
    Tolva::SetGLEntryLookup(LookUpGLEntry);
    const char *version = m_panel->context() != nullptr ? Tolva::PrepareGL() : nullptr;
    if (version == nullptr) {
        Tolva::Report(std::getenv("DISPLAY"), "no OpenGL context could be made and set up; the game cannot be drawn");
        Tolva::ReleaseGL();
        return;
    }
    if (m_kind == WindowKind_Simulator) {
        copy_label(version);
    }
    m_panel->glReady = true;
    m_swapAtRefresh = EnableSwapAtRefresh(m_panel);
    Tolva::SetSwapBuffersFunction(GamePanel::SwapBuffers, m_panel);
    // The size given before the context existed reached no GL; apply it again.
    ApplyView(m_panel->w(), m_panel->h());
}

void MainWindow::ReleaseGLContext()
{
    if (m_panel != nullptr && m_panel->glReady) {
        m_panel->glReady = false;
        Tolva::SetSwapBuffersFunction(nullptr, nullptr);
        Tolva::ReleaseGL();
    }
}

bool MainWindow::IsDrawing()
{
    return m_panel != nullptr && m_panel->glReady && shown() && visible() && m_panel->visible();
}

void MainWindow::Frame()
{
    if (m_closed) {
        return;
    }
    // A release reaches the window only when a widget has the keyboard's
    // focus, which the game's panel never takes: held keys are also asked
    // after at the display, once a frame while any is held.
    for (int held = m_heldKeys.Count() - 1; held >= 0; --held) {
        const int key = m_heldKeys.At(held);
        if (!Fl::get_key(key)) {
            m_heldKeys.Release(key);
        }
    }
    const bool drawing = IsDrawing();
    if (drawing) {
        m_panel->make_current();
    }
    m_manager->Tick();
    // A screen held still keeps the picture it last drew: no draw, no swap.
    if (drawing && m_manager->PictureChanges()) {
        m_manager->Draw();
    }
    if (!m_manager->IsRunning()) {
        Close();
    }
}

void MainWindow::Close()
{
    if (m_closed) {
        return;
    }
    m_closed = true;
    SavePlace();
    ReleaseGLContext();
    hide();
}

void MainWindow::ApplyView(int width, int height)
{
    m_manager->Resize(width, height, static_cast<float>(m_aspectRatio));
    if (m_kind == WindowKind_Player) {
        Tolva::SetClearColor(kBackdrop[0], kBackdrop[1], kBackdrop[2], 1.0f);
    }
}

void MainWindow::ShowNote(const char *text)
{
    if (m_note != nullptr) {
        m_note->copy_label(text);
        m_note->redraw();
    }
}

void MainWindow::ResolutionChosen()
{
    int width = 0;
    int height = 0;
    const char *text = m_resolution->value();
    if (text == nullptr || std::sscanf(text, "%d x %d", &width, &height) != 2 || width <= 0 || height <= 0) {
        // The size stays; the bar says why.
        ShowNote("not a size");
        return;
    }
    const int extraWidth = w() - Area()->w();
    const int extraHeight = h() - Area()->h();
    int wx, wy, ww, wh;
    WorkArea(x(), y(), wx, wy, ww, wh);
    const int maxWidth = std::max(kSimulatorMinWidth, ww - kFrameWidth);
    const int maxHeight = std::max(kBarHeight + kSimulatorMinPanelHeight, wh - kFrameHeight);
    int windowWidth = width + extraWidth;
    int windowHeight = height + extraHeight;
    const char *note = "";
    if (windowWidth > maxWidth || windowHeight > maxHeight) {
        note = "fitted to the screen";
    } else if (windowWidth < kSimulatorMinWidth || windowHeight < kBarHeight + kSimulatorMinPanelHeight) {
        note = "enlarged to fit the bar";
    }
    windowWidth = std::min(std::max(windowWidth, kSimulatorMinWidth), maxWidth);
    windowHeight = std::min(std::max(windowHeight, kBarHeight + kSimulatorMinPanelHeight), maxHeight);
    ShowNote(note);
    size(windowWidth, windowHeight);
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
    ApplyView(Area()->w(), Area()->h());
}

void MainWindow::PanelResized(int width, int height)
{
    if (m_resolution != nullptr) {
        char text[32];
        std::snprintf(text, sizeof text, "%d x %d", width, height);
        m_resolution->value(text);
    }
    ApplyView(width, height);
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
    if (m_kind != WindowKind_Simulator) {
        return;
    }
    char caption[64];
    std::snprintf(caption, sizeof caption, "X:%d   Y:%d", x, y);
    copy_label(caption);
}

int MainWindow::handle(int event)
{
    if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && Key(Fl::event_key())) {
        return 1;
    }
    if (event == FL_KEYUP) {
        KeyReleased(Fl::event_key());
    } else if (event == FL_UNFOCUS || event == FL_HIDE) {
        ForgetHeldKeys();
    }
    return Fl_Double_Window::handle(event);
}

bool MainWindow::Key(int key)
{
    if (key != FL_Escape && key != FL_F + 11) {
        return false;
    }
    // The window system repeats a held key's press without releasing it: a
    // held Esc would otherwise leave the game and then the menu too.
    if (!m_heldKeys.Press(key)) {
        return true;
    }
    if (key == FL_Escape) {
        Back();
    } else {
        ToggleFullscreen();
    }
    return true;
}

void MainWindow::Back()
{
    Tolva::GameState *current = m_manager->CurrentState();
    if (current != nullptr && m_manager->NextState() == nullptr) {
        current->OnBack();
    }
}

bool MainWindow::IsFullscreen()
{
    return fullscreen_active() != 0 || m_coveringScreen;
}

void MainWindow::ToggleFullscreen()
{
    if (IsFullscreen()) {
        if (m_coveringScreen) {
            m_coveringScreen = false;
            resize(m_normal[0], m_normal[1], m_normal[2], m_normal[3]);
        } else {
            fullscreen_off();
        }
        return;
    }
    m_normal[0] = x();
    m_normal[1] = y();
    m_normal[2] = w();
    m_normal[3] = h();
    if (!shown() || WindowManagerDoesFullscreen()) {
        fullscreen();
    } else {
        // No window manager, so no frame either: covering the screen is all
        // fullscreen means, and the window (with its GL context) stays.
        int sx, sy, sw, sh;
        Fl::screen_xywh(sx, sy, sw, sh, x() + w() / 2, y() + h() / 2);
        m_coveringScreen = true;
        resize(sx, sy, sw, sh);
    }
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
    // Escape goes back through the game's screens; the window manager's close
    // button closes.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) {
        return;
    }
    static_cast<MainWindow *>(window)->Close();
}

} // namespace SnapmawHost
