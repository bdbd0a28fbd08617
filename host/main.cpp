// The snapmaw program: the phone simulator for the game's makers, or the
// player's window, on a Linux desktop.
#include "engine/app/GameManager.h"
#include "engine/core/Random.h"
#include "engine/audio/Song.h"
#include "engine/app/ContentCheck.h"
#include "engine/core/Report.h"
#include "engine/core/Util.h"
#include "engine/data/Settings.h"
#include "engine/data/PathBuilder.h"
#include "engine/graphics/Renderer.h"
#include "host/Launch.h"
#include "game/ContentNames.h"
#include "host/ContentWatch.h"
#include "host/MainWindow.h"
#include "host/QuietAudio.h"
#include "host/Signals.h"
#include "host/StartupTimes.h"

#include <FL/Fl.H>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

#ifndef SNAPMAW_VERSION
#define SNAPMAW_VERSION "unknown"
#endif

namespace {

SnapmawHost::StartupTimes *g_times = nullptr;

// The folder that holds the program, ending with '/'; empty when unknown.
std::string ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return std::string();
    }
    path[length] = 0;
    std::string folder(path);
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

bool Readable(const std::string &path)
{
    return access(path.c_str(), R_OK) == 0;
}

const char *HomeFolder()
{
    const char *home = std::getenv("HOME");
    if (home != nullptr && home[0] != 0) {
        return home;
    }
    const passwd *entry = getpwuid(getuid());
    return entry != nullptr ? entry->pw_dir : nullptr;
}

// The folder the program was started in, for paths shown as the user types them.
std::string StartFolder()
{
    char path[PATH_MAX];
    return getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string();
}

// The toolkit's fatal errors (a display that cannot be opened) in the
// program's one form.
[[noreturn]] void ToolkitFatal(const char *format, ...)
{
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    const char *display = std::getenv("DISPLAY");
    if (std::strncmp(message, "Can't open display", 18) == 0) {
        std::fprintf(stderr, "snapmaw: display %s: cannot be opened; the game needs a running X server\n",
                     display != nullptr ? display : "");
    } else {
        std::fprintf(stderr, "snapmaw: the window system: %s\n", message);
    }
    std::exit(1);
}

// Content is read from the content folder, which becomes the working folder;
// the player's files go to the documents folder, made when missing.
SnapmawHost::Folders PrepareFolders()
{
    const std::string program = ProgramFolder();
    SnapmawHost::Folders folders =
        SnapmawHost::ChooseFolders(program.empty() ? "./" : program, std::getenv("XDG_DATA_HOME"), HomeFolder(), Readable);
    if (chdir(folders.content.c_str()) != 0) {
        Tolva::Report(folders.content.c_str(), "cannot enter the game's folder");
    }
    Tolva::PathBuilder::Instance()->SetPrefix(Tolva::PathKind_Document, folders.documents.c_str());
    const std::string problem = SnapmawHost::FolderProblem(folders.documents);
    if (!problem.empty()) {
        Tolva::Report(folders.documents.c_str(), "cannot be written (%s); settings will not be kept", problem.c_str());
    }
    return folders;
}

// One game frame, then a pause: at least 4 ms, and while the swaps do not
// wait for the display, up to a 60 Hz frame; while the game shows only slow
// ambient motion, up to its longer frame interval, cut short by any event
// (a touch) that arrives meanwhile.
void Idle(void *data)
{
    static int64_t frameStart = 0;
    auto *window = static_cast<SnapmawHost::MainWindow *>(data);
    const int64_t kPeriod = 1000000000 / 60;
    const int64_t kMinimumPause = 4000000;

    if (SnapmawHost::QuitSignalled()) {
        Tolva::GameManager::Instance()->Stop(); // the frame then closes the window
    }
    window->Frame();
    static bool audioQuieted = false;
    if (!audioQuieted) {
        // Before the audio libraries are first used: the sound device opens
        // after the first frame, music later still.
        audioQuieted = true;
        SnapmawHost::QuietAudioLibraries();
    }
    Tolva::GameManager *manager = Tolva::GameManager::Instance();
    g_times->AfterFrame(manager, window->IsDrawing());
    const int64_t now = Tolva::MonotonicNanoseconds();
    const float interval = manager->FrameInterval();
    const int64_t period = interval > 0.0f ? static_cast<int64_t>(interval * 1e9f) : kPeriod;
    int64_t pause = kMinimumPause;
    if (interval > 0.0f || !window->SwapsAtRefresh() || !window->IsDrawing()) {
        const int64_t left = frameStart + period - now;
        pause = left > pause ? left : pause;
        if (pause > period) {
            pause = period;
        }
    }
    auto sleep = [](int64_t nanoseconds) {
        Tolva::SleepMilliseconds(static_cast<unsigned>((nanoseconds + 999999) / 1000000));
    };
    const int64_t wake = now + pause;
    sleep(interval > 0.0f ? kMinimumPause : pause);
    // The longer pause of ambient motion keeps no touch waiting.
    while (interval > 0.0f && Fl::ready() == 0) {
        const int64_t left = wake - Tolva::MonotonicNanoseconds();
        if (left <= 0) {
            break;
        }
        sleep(std::min(left, kMinimumPause));
    }
    frameStart = Tolva::MonotonicNanoseconds();
}

} // namespace

int main(int argc, char **argv)
{
    Tolva::SetReportProgram("snapmaw");
    SnapmawHost::StartupTimes times;
    g_times = &times;
    times.Mark("main");
    const SnapmawHost::LaunchOptions options = SnapmawHost::ParseCommandLine(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "snapmaw: %s\n%s", options.error.c_str(), SnapmawHost::UsageText());
        return 2;
    }
    if (options.help) {
        std::fputs(SnapmawHost::UsageText(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("snapmaw %s\n", SNAPMAW_VERSION);
        return 0;
    }
    if (options.check) {
        // No window, GL or sound device: this runs on a build server.
        if (!options.checkFolder.empty()) {
            return Tolva::CheckContent(options.checkFolder.c_str(), Snapmaw::CodeContentNames(), stdout);
        }
        const std::string program = ProgramFolder();
        const SnapmawHost::Folders folders = SnapmawHost::ChooseFolders(
            program.empty() ? "./" : program, std::getenv("XDG_DATA_HOME"), HomeFolder(), Readable);
        if (chdir(folders.content.c_str()) != 0) {
            Tolva::Report(folders.content.c_str(), "cannot enter the game's folder");
            return Tolva::kContentUnreadable;
        }
        return Tolva::CheckContent(Tolva::PathBuilder::Instance()->Prefix(Tolva::PathKind_Resource).CStr(),
                                   Snapmaw::CodeContentNames(), stdout);
    }

    SnapmawHost::InstallQuitSignals();
    const std::string startFolder = StartFolder();
    const SnapmawHost::Folders folders = PrepareFolders();

    const char *display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == 0) {
        std::fprintf(stderr, "snapmaw: DISPLAY: is not set; there is no display to open the game window on\n");
        return 1;
    }
    Fl::fatal = ToolkitFatal;

    if (options.mute) {
        // Silent outputs that still run in real time, so the game plays as usual.
        setenv("ALSOFT_DRIVERS", "null", 1);
        Tolva::UseSongAudioSink("fakesink");
    }

    const SnapmawHost::WindowKind kind =
        options.play || folders.installed ? SnapmawHost::WindowKind_Player : SnapmawHost::WindowKind_Simulator;
    // The sound device opens once the first frame is on screen.
    Tolva::GameManager::DeferAudioStart(true);
    // The splash's first frame draws nothing (everything on it fades in):
    // the shader compiler's first run waits for the frames after it.
    Tolva::Renderer::DeferShaderCheck(true);
    SnapmawHost::MainWindow *window = new SnapmawHost::MainWindow(kind, folders.documents);
    // The players share a computer here: the texts speak of it and its mouse.
    Tolva::GameManager::Instance()->SetHostVariable(Snapmaw::kDeviceVariable, "computer");
    Tolva::GameManager::Instance()->SetDecodingThread(true);
    // A test may fix the random numbers (the biting tooth, the shuffles) so
    // that a run can be repeated exactly; players get the clock's.
    if (const char *seed = std::getenv("SNAPMAW_RANDOM_SEED"); seed != nullptr && *seed != '\0') {
        Tolva::GlobalRandom().Seed(static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)));
    }
    times.Mark("window made");
    window->ShowAndPrepare(options.fullscreen);
    times.Mark("window shown");
    // The watch names the folder and its files as the user would type them
    // where the program was started.
    const char *resources = Tolva::PathBuilder::Instance()->Prefix(Tolva::PathKind_Resource).CStr();
    SnapmawHost::ContentWatch *watch =
        options.watch ? new SnapmawHost::ContentWatch(
                            resources, SnapmawHost::ShownPath(resources, StartFolder(), startFolder).c_str(),
                            Snapmaw::CodeContentNames())
                      : nullptr;
    Fl::add_idle(Idle, window);
    const int result = Fl::run();
    Fl::remove_idle(Idle, window);
    delete watch;
    delete window; // keeps the window's place
    // The game has played its goodbye; what the player keeps is written now
    // (the settings, unless they already are). The sound device and the
    // music player are not closed one by one: with some sound servers that
    // takes seconds after the window has gone, and the system frees them.
    Tolva::Settings::Instance()->SaveIfChanged();
    std::fflush(nullptr);
    std::_Exit(result);
}
