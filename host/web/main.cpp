// The snapmaw program in a web browser. The page (index.html) holds one
// canvas that fills it; the game draws on a WebGL 1 context there, at the
// screen's own pixel density (at most two pixels per CSS pixel, fewer while
// frames run long), keeping the phone's 2 : 3 inside the backdrop
// colour as the desktop player's window does. The first finger on the canvas
// (or the mouse) is the game's finger, Esc goes back, and frames follow the
// browser's animation frames, or a timer while the screen shows only slow
// ambient motion or holds still, paused while the page is hidden and while the
// browser has taken the WebGL context away (the engine makes its objects
// again when it comes back, and the game goes on where it was). The content
// comes in packages that the page writes into /res as they arrive (pre.js);
// a screen change waits until the new screen's package is here. The
// player's files live on IndexedDB, which pre.js mounts and reads before
// main() and writes back after every save.
#include "engine/app/GameManager.h"
#include "engine/app/GameState.h"
#include "engine/core/Haptics.h"
#include "engine/core/Report.h"
#include "engine/data/PathBuilder.h"
#include "engine/graphics/GLContext.h"
#include "engine/graphics/Renderer.h"
#include "game/ScreenIds.h"
#include "game/Screens.h"
#include "host/web/PixelDensity.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <string_view>

// The page's side (index.html and Emscripten's OpenAL).
// clang-format off
EM_JS(void, snapmaw_show_screen, (const char *name), {
    document.body.dataset.screen = UTF8ToString(name);
});
EM_JS(void, snapmaw_show_next_screen, (const char *name), {
    document.body.dataset.next = UTF8ToString(name);
});
EM_JS(void, snapmaw_first_frame, (), {
    if (Module.snapmawFirstFrame) Module.snapmawFirstFrame();
});
EM_JS(void, snapmaw_quit, (), {
    if (Module.snapmawQuit) Module.snapmawQuit();
});
EM_JS(void, snapmaw_audio_rest, (int resting), {
    if (typeof AL === "undefined" || !AL.currentCtx) return;
    if (resting) AL.currentCtx.audioCtx.suspend(); else AL.currentCtx.audioCtx.resume();
});
EM_JS(void, snapmaw_reload, (), {
    location.reload();
});
EM_JS(int, snapmaw_packages_in, (), {
    return Module.snapmawPackagesIn || 0;
});
EM_JS(int, snapmaw_packages_all, (), {
    return Module.snapmawContent ? Module.snapmawContent.packages.length : 0;
});
EM_JS(void, snapmaw_waiting, (int waiting), {
    if (Module.snapmawWaiting) Module.snapmawWaiting(waiting);
});
EM_JS(void, snapmaw_menu_takes_taps, (), {
    if (Module.snapmawMenuTakesTaps) Module.snapmawMenuTakesTaps();
});
EM_JS(void, snapmaw_picture_lost, (int lost), {
    if (Module.snapmawPictureLost) Module.snapmawPictureLost(lost);
});
EM_JS(void, snapmaw_show_pace, (int timed), {
    document.body.dataset.pace = timed ? "timer" : "frames";
});
// clang-format on

namespace {

const char *const kCanvas = "#canvas";
// Where pre.js mounts the IndexedDB folder.
const char *const kDocuments = "/snapmaw/";
// The phone's shape, width : height.
constexpr float kAspect = 2.0f / 3.0f;
// The dark green every transition passes through, around the phone screen.
constexpr float kBackdrop[3] = {0x12 / 255.0f, 0x38 / 255.0f, 0x2a / 255.0f};
// The screens' names by their ids, for the page's data-screen attribute.
// Animation frames come at the display's pace, a little early or late: a
// frame this much earlier than the interval asks for still counts as due.
constexpr double kFrameSlack = 4.0;
// The most device pixels per CSS pixel the canvas is given: a denser screen
// (a 3x phone) would shade 2.25 times the pixels for no difference a player
// can see. Where frames run long it gets fewer (PixelDensity).
constexpr double kMaxPixelRatio = 2.0;
const char *const kScreenNames[] = {"splash", "menu", "quit", "options", "players", "game", "decision", "risk"};

struct Host {
    Tolva::GameManager *manager = nullptr;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    bool drawing = false;
    // The canvas's size in device pixels and the pixels per CSS pixel.
    int width = 0;
    int height = 0;
    double pixelRatio = 1.0;
    SnapmawHost::PixelDensity density{kMaxPixelRatio};
    // The canvas's size in CSS pixels, asked again after the window's resize
    // events and now and then (asking makes the browser lay the page out).
    double cssWidth = 0.0;
    double cssHeight = 0.0;
    bool cssChanged = true;
    unsigned framesSinceCss = 0;
    // When the last frame drawn while the game draws every frame began, or 0.
    double lastSteadyFrame = 0.0;
    // The finger that plays, while one is down; others are ignored.
    long finger = -1;
    bool mouseDown = false;
    const Tolva::GameState *shownScreen = nullptr;
    const Tolva::GameState *shownNext = nullptr;
    unsigned long frames = 0;
    // Time spent in the game's logic (Tick), since the last reading.
    double logicMilliseconds = 0.0;
    double lastFrame = 0.0; // when the last frame was run, milliseconds
    unsigned long logicFrames = 0;
    // Content packages written in so far, and whether a screen waits for one.
    int packagesIn = 0;
    bool waiting = false;
    // The browser took the WebGL context away: the game waits, neither
    // running nor drawing, until it is given back.
    bool contextLost = false;
    // The context came back; the page learns it once a frame is drawn on it.
    bool restoredUnseen = false;
    // The main loop follows a timer rather than the animation frames.
    bool timed = false;
    // The page is hidden (the main loop paused) or the game has quit (the
    // main loop ended): nothing wakes the loop.
    bool hidden = false;
    bool ended = false;
    // The page has heard that the menu takes taps.
    bool toldMenuTakesTaps = false;
};

Host g_host;

// Paces the main loop: by the browser's animation frames while the game
// wants every display frame, by a timer at the game's longer interval while
// it shows only slow ambient motion or holds still. Animation frames keep
// the browser's compositor ticking at the display's rate even when the game
// leaves most of them out; a timer lets the page rest between its frames.
// The page's data-pace says which ("frames" or "timer").
void PaceLoop(double intervalMilliseconds)
{
    const bool timed = intervalMilliseconds > 0.0;
    if (timed == g_host.timed) {
        return;
    }
    g_host.timed = timed;
    if (timed) {
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, static_cast<int>(intervalMilliseconds));
    } else {
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    }
    snapmaw_show_pace(timed ? 1 : 0);
}

// Something the game must answer at once (a touch, a key, a resize, a
// restored context): a timed loop goes back to animation frames and runs on
// the next one, not when its timer would have come.
void WakeLoop()
{
    if (!g_host.timed || g_host.hidden || g_host.ended) {
        return;
    }
    PaceLoop(0.0);
    // Resuming drops the timer already set and asks for an animation frame.
    emscripten_pause_main_loop();
    emscripten_resume_main_loop();
}

void PushTouch(double cssX, double cssY, int phase)
{
    Tolva::TouchEvent touch;
    touch.x = static_cast<float>(cssX * g_host.pixelRatio);
    touch.y = static_cast<float>(cssY * g_host.pixelRatio);
    touch.phase = phase;
    touch.time = -1.0;
    touch.id = 1;
    g_host.manager->GetInput().Push(touch);
    WakeLoop();
}

// Every this many frames the canvas's CSS size is asked even without a
// resize event.
constexpr unsigned kCssSizeFrames = 30;

// Gives the canvas as many pixels as the screen shows it with (up to
// kMaxPixelRatio per CSS pixel, fewer while frames run long), and the game
// the view inside it; checked every frame (the CSS size after a resize
// event), so that resizing, rotating and zooming (which changes the pixel
// ratio) all come through.
void FitCanvas()
{
    if (g_host.cssChanged || ++g_host.framesSinceCss >= kCssSizeFrames) {
        double cssWidth = 0.0;
        double cssHeight = 0.0;
        if (emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS) {
            return;
        }
        g_host.cssWidth = cssWidth;
        g_host.cssHeight = cssHeight;
        g_host.cssChanged = false;
        g_host.framesSinceCss = 0;
    }
    const double cssWidth = g_host.cssWidth;
    const double cssHeight = g_host.cssHeight;
    const double ratio = g_host.density.Ratio(emscripten_get_device_pixel_ratio());
    const int width = static_cast<int>(std::lround(cssWidth * ratio));
    const int height = static_cast<int>(std::lround(cssHeight * ratio));
    if (width < 1 || height < 1 || (width == g_host.width && height == g_host.height && ratio == g_host.pixelRatio)) {
        return;
    }
    emscripten_set_canvas_element_size(kCanvas, width, height);
    g_host.width = width;
    g_host.height = height;
    g_host.pixelRatio = ratio;
    g_host.manager->Resize(width, height, kAspect);
    Tolva::SetClearColor(kBackdrop[0], kBackdrop[1], kBackdrop[2], 1.0f);
}

const char *ScreenName(const Tolva::GameState *screen)
{
    if (screen == nullptr) {
        return "";
    }
    const unsigned id = screen->Id();
    return id < sizeof kScreenNames / sizeof kScreenNames[0] ? kScreenNames[id] : "other";
}

// The page's data-screen names the screen shown, data-next the one the game
// has asked for and moves to (empty when it stays).
void ShowScreen()
{
    const Tolva::GameState *next = g_host.manager->NextState();
    if (next != g_host.shownNext) {
        g_host.shownNext = next;
        snapmaw_show_next_screen(ScreenName(next));
    }
    const Tolva::GameState *current = g_host.manager->CurrentState();
    if (current == g_host.shownScreen || current == nullptr) {
        return;
    }
    g_host.shownScreen = current;
    snapmaw_show_screen(ScreenName(current));
}

// The packages the screen `id` shows content of: the splash's comes first
// (the page starts the program with it), the menu's next, and every other
// screen needs the rest.
int PackagesFor(unsigned id)
{
    const int all = snapmaw_packages_all();
    return std::min(id == Snapmaw::StateId_Splash ? 1 : id == Snapmaw::StateId_MainMenu ? 2 : all, all);
}

// Answers whether the game may run its frame: a screen change waits, on the
// last picture with the page's word that content is loading, until the new
// screen's content is here. What a screen loads ahead for the next ones (the
// splash for the menu, every later screen for the rest) waits, too, until it
// is here; that is the screen this frame ends on, the new one on a change.
bool ContentAllows()
{
    g_host.packagesIn = snapmaw_packages_in();
    Tolva::GameState *current = g_host.manager->CurrentState();
    const Tolva::GameState *next = g_host.manager->NextState();
    const bool switching = next != nullptr && (current == nullptr || current->IsFinished(Tolva::LayoutSlot_Exit));
    const Tolva::GameState *shown = switching ? next : current;
    if (shown != nullptr) {
        const unsigned after = shown->Id() == Snapmaw::StateId_Splash ? Snapmaw::StateId_MainMenu : ~0u;
        g_host.manager->HoldAhead(g_host.packagesIn < PackagesFor(after));
    }
    const bool waiting = switching && g_host.packagesIn < PackagesFor(next->Id());
    if (waiting != g_host.waiting) {
        g_host.waiting = waiting;
        snapmaw_waiting(waiting ? 1 : 0);
    }
    return !waiting;
}

// Tells the page, once, when the menu first takes taps (or the game is past
// it): until then the page downloads only what the splash and the menu need,
// so that the menu comes sooner, and the rest of the content and the songs
// after.
void TellMenuTakesTaps()
{
    const Tolva::GameState *current = g_host.manager->CurrentState();
    if (g_host.toldMenuTakesTaps || current == nullptr || current->Id() == Snapmaw::StateId_Splash ||
        (current->Id() == Snapmaw::StateId_MainMenu && !current->TakesPresses())) {
        return;
    }
    g_host.toldMenuTakesTaps = true;
    snapmaw_menu_takes_taps();
}

// Whether this turn of the main loop runs the game: while it shows only slow
// ambient motion or holds still, frames come at its longer interval (the
// loop's timer keeps that pace, PaceLoop) and any turn between, such as the
// timer's first, which comes at once, is left out, nothing drawn, so the
// page keeps the last picture. A resized canvas was cleared and is drawn at
// once.
bool FrameIsDue(double now, bool resized)
{
    const double interval = 1000.0 * g_host.manager->FrameInterval();
    if (interval > 0.0 && now - g_host.lastFrame < interval - kFrameSlack && !resized) {
        return false;
    }
    g_host.lastFrame = now;
    return true;
}

// Draws the frame unless the picture would be the one already shown (a
// screen held still): the browser then composites nothing new. Answers
// whether it drew.
bool DrawIfChanged()
{
    if (!g_host.drawing || !g_host.manager->PictureChanges()) {
        return false;
    }
    g_host.manager->Draw();
    return true;
}

// Tells the canvas's density how long frames take while the game draws every
// display frame (that is when their length shows); a frame left out, or
// drawn at the slower ambient pace, starts the count again.
void TellFrameTime(double start, bool drew)
{
    const bool steady = drew && g_host.manager->FrameInterval() <= 0.0f;
    if (steady && g_host.lastSteadyFrame > 0.0) {
        g_host.density.FrameTook(start - g_host.lastSteadyFrame);
    }
    g_host.lastSteadyFrame = steady ? start : 0.0;
}

void Frame()
{
    // Between the loss and the browser's event about it, GL already does nothing.
    if (g_host.contextLost || (g_host.context > 0 && emscripten_is_webgl_context_lost(g_host.context))) {
        return;
    }
    const int width = g_host.width, height = g_host.height;
    FitCanvas();
    const double start = emscripten_get_now();
    if (!FrameIsDue(start, width != g_host.width || height != g_host.height)) {
        return;
    }
    if (!ContentAllows()) {
        g_host.lastSteadyFrame = 0.0;
        return;
    }
    g_host.manager->Tick();
    g_host.logicMilliseconds += emscripten_get_now() - start;
    ++g_host.logicFrames;
    const bool drew = DrawIfChanged();
    TellFrameTime(start, drew);
    if (drew && g_host.restoredUnseen) {
        g_host.restoredUnseen = false;
        snapmaw_picture_lost(0);
    }
    ShowScreen();
    TellMenuTakesTaps();
    if (++g_host.frames == 1) {
        snapmaw_first_frame();
    }
    if (!g_host.manager->IsRunning()) {
        // Quit: the page says goodbye and offers to start again.
        g_host.ended = true;
        emscripten_cancel_main_loop();
        snapmaw_quit();
        return;
    }
    PaceLoop(1000.0 * g_host.manager->FrameInterval());
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent *event, void *)
{
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint &point = event->touches[i];
        if (!point.isChanged) {
            continue;
        }
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (g_host.finger == -1 && !g_host.mouseDown) {
                g_host.finger = point.identifier;
                PushTouch(point.targetX, point.targetY, Tolva::TouchPhase_Down);
            }
        } else if (point.identifier == g_host.finger) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                PushTouch(point.targetX, point.targetY, Tolva::TouchPhase_Move);
            } else {
                PushTouch(point.targetX, point.targetY, Tolva::TouchPhase_Up);
                g_host.finger = -1;
            }
        }
    }
    // Taken: no scrolling, zooming, or mouse events made up from the touch.
    return EM_TRUE;
}

// The canvas lies at the page's top-left corner, so page coordinates are
// canvas coordinates, also for a drag that leaves the canvas.
EM_BOOL OnMouse(int type, const EmscriptenMouseEvent *event, void *)
{
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (g_host.finger != -1 || g_host.mouseDown) {
            return EM_TRUE;
        }
        g_host.mouseDown = true;
        PushTouch(event->clientX, event->clientY, Tolva::TouchPhase_Down);
        return EM_TRUE;
    }
    if (!g_host.mouseDown) {
        return EM_FALSE;
    }
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        PushTouch(event->clientX, event->clientY, Tolva::TouchPhase_Move);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        g_host.mouseDown = false;
        PushTouch(event->clientX, event->clientY, Tolva::TouchPhase_Up);
    }
    return EM_TRUE;
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent *event, void *)
{
    if (std::string_view(event->key) != "Escape") {
        return EM_FALSE;
    }
    Tolva::GameState *current = g_host.manager->CurrentState();
    if (current != nullptr && g_host.manager->NextState() == nullptr) {
        current->OnBack();
    }
    WakeLoop();
    return EM_TRUE;
}

// The window's size changed: the canvas's CSS size is asked again, and a
// timed loop answers on the next animation frame.
EM_BOOL OnResize(int, const EmscriptenUiEvent *, void *)
{
    g_host.cssChanged = true;
    WakeLoop();
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent *event, void *)
{
    // Sound effects play through OpenAL's audio context, which rests with
    // the game; the songs pause themselves.
    g_host.hidden = event->hidden;
    if (event->hidden) {
        emscripten_pause_main_loop();
        snapmaw_audio_rest(1);
    } else {
        snapmaw_audio_rest(0);
        emscripten_resume_main_loop();
    }
    return EM_FALSE;
}

// Every texture, buffer and program went with the context. The game stops
// where it is, under the page's "Restoring…"; answering true asks the
// browser for the context back.
EM_BOOL OnContextLost(int, const void *, void *)
{
    if (!g_host.drawing) {
        return EM_TRUE;
    }
    g_host.drawing = false;
    g_host.contextLost = true;
    g_host.restoredUnseen = false;
    Tolva::LoseGL();
    snapmaw_picture_lost(1);
    return EM_TRUE;
}

// The context is back, empty: the engine makes its objects again and the
// game goes on from where it stopped. Should that fail, the page starts
// again (the player's files are kept).
EM_BOOL OnContextRestored(int, const void *, void *)
{
    if (!g_host.contextLost) {
        return EM_TRUE;
    }
    g_host.contextLost = false;
    if (Tolva::RestoreGL() == nullptr) {
        Tolva::Report(nullptr, "the WebGL context came back but could not be set up again; the page starts again");
        snapmaw_reload();
        return EM_TRUE;
    }
    g_host.drawing = true;
    g_host.restoredUnseen = true;
    // The new context holds no picture: the next frame draws, still or not.
    g_host.manager->ShowAgain();
    // The view and the backdrop colour, as for a new context.
    g_host.width = 0;
    FitCanvas();
    WakeLoop();
    return EM_TRUE;
}

bool MakeContext()
{
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_TRUE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    attributes.enableExtensionsByDefault = EM_FALSE;
    g_host.context = emscripten_webgl_create_context(kCanvas, &attributes);
    if (g_host.context <= 0 || emscripten_webgl_make_context_current(g_host.context) != EMSCRIPTEN_RESULT_SUCCESS) {
        Tolva::Report(nullptr, "this browser offers no WebGL; the game cannot be drawn");
        return false;
    }
    if (Tolva::PrepareGL() == nullptr) {
        Tolva::Report(nullptr, "the WebGL context could not be set up; the game cannot be drawn");
        Tolva::ReleaseGL();
        return false;
    }
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE, OnContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_FALSE, OnContextRestored);
    return true;
}

// The first frame (the splash's backdrop, which fades in from nothing) needs
// neither sound nor shaders: the audio context, which takes the browser a
// long while to make, and the shader compiler's first run wait for the
// frames after it. Until a tap the browser keeps the audio silent anyway.
// Without a device or a library the sound manager says so itself when it
// opens.
void PutOffStartWork()
{
    Tolva::GameManager::DeferAudioStart(true);
    Tolva::Renderer::DeferShaderCheck(true);
}

} // namespace

// For the page and its tests: frames run so far, and the mean time of the
// game's logic per frame in milliseconds since the last call.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned long snapmaw_frames()
{
    return g_host.frames;
}

extern "C" EMSCRIPTEN_KEEPALIVE double snapmaw_logic_milliseconds()
{
    const double mean = g_host.logicFrames > 0 ? g_host.logicMilliseconds / g_host.logicFrames : 0.0;
    g_host.logicMilliseconds = 0.0;
    g_host.logicFrames = 0;
    return mean;
}

// Runs the game's logic `count` times in a row on the current screen, as
// bench/logic_bench.cpp does on the desktop; answers milliseconds per tick.
extern "C" EMSCRIPTEN_KEEPALIVE double snapmaw_time_ticks(int count)
{
    if (count < 1) {
        return 0.0;
    }
    const double start = emscripten_get_now();
    for (int i = 0; i < count; ++i) {
        g_host.manager->Tick();
    }
    return (emscripten_get_now() - start) / count;
}

int main()
{
    Tolva::SetReportProgram("snapmaw");
    Tolva::PathBuilder::Instance()->SetPrefix(Tolva::PathKind_Document, kDocuments);

    PutOffStartWork();
    g_host.manager = Tolva::GameManager::Instance();
    // In a browser the players share a phone (or a tablet): the texts say so.
    g_host.manager->SetHostVariable(Snapmaw::kDeviceVariable, "phone");
    // The options offer the bite's buzz only where the browser can give it.
    if (Tolva::CanVibrate()) {
        g_host.manager->SetHostVariable(Snapmaw::kCanVibrateVariable, "1");
    }
    Snapmaw::RegisterScreens(g_host.manager);
    g_host.drawing = MakeContext();
    FitCanvas();

    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnResize);

    // Every animation frame (PaceLoop turns to a timer and back); the
    // browser skips them while the page is hidden.
    emscripten_set_main_loop(Frame, 0, 0);
    snapmaw_show_pace(0);
    return 0;
}
