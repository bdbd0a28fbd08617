// The snapmaw program: one desktop window that imitates a phone screen.
#include "engine/core/Report.h"
#include "engine/core/Util.h"
#include "engine/data/FileData.h"
#include "engine/data/PathBuilder.h"
#include "engine/app/GameManager.h"
#include "host/MainWindow.h"
#include "host/Signals.h"

#include <FL/Fl.H>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstdio>

namespace {

// Content lies beside the program, so the program's folder becomes the working folder.
void EnterProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return;
    }
    path[length] = 0;
    Tolva::StringDyn folder(path);
    Tolva::StripFileName(folder);
    if (folder.Length() > 0 && chdir(folder.CStr()) != 0) {
        std::perror("snapmaw: cannot enter the program folder");
    }
}

// The game loop: one frame whenever the window system has nothing else to do,
// then a short sleep.
void Idle(void *window)
{
    if (SnapmawHost::QuitSignalled()) {
        Tolva::GameManager::Instance()->Stop(); // the frame then closes the window
    }
    static_cast<SnapmawHost::MainWindow *>(window)->Frame();
    Tolva::SleepMilliseconds(4);
}

} // namespace

int main()
{
    Tolva::SetReportProgram("snapmaw");
    SnapmawHost::InstallQuitSignals();
    EnterProgramFolder();
    Tolva::MakeFolder(Tolva::PathBuilder::Instance()->Prefix(Tolva::PathKind_Document).CStr());

    const char *display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == 0) {
        std::fprintf(stderr, "snapmaw: there is no display to open the game window on\n");
        return 1;
    }
    SnapmawHost::MainWindow *window = new SnapmawHost::MainWindow();
    window->ShowAndPrepare();
    Fl::add_idle(Idle, window);
    const int result = Fl::run();
    Fl::remove_idle(Idle, window);
    delete window;
    return result;
}
