// The snapmaw program: one desktop window that imitates a phone screen.
#include "engine/app/ContentCheck.h"
#include "engine/core/Report.h"
#include "engine/core/Util.h"
#include "engine/data/FileData.h"
#include "engine/data/PathBuilder.h"
#include "game/ContentNames.h"
#include "host/ContentWatch.h"
#include "host/MainWindow.h"

#include <FL/Fl.H>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>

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
    static_cast<SnapmawHost::MainWindow *>(window)->Frame();
    Tolva::SleepMilliseconds(4);
}

} // namespace

int main(int argc, char **argv)
{
    // Content tools, before anything else: "--check [FOLDER]" checks the
    // content (by default the game's own) and exits with 0, 1 (errors) or 2
    // (unreadable folder, wrong use) without opening a window or a device;
    // "--watch" runs the game and reloads content files as they are saved.
    bool watchContent = false;
    if (argc >= 2 && std::strcmp(argv[1], "--check") == 0) {
        if (argc > 3) {
            std::fprintf(stderr, "usage: snapmaw --check [RES_FOLDER]\n");
            return Tolva::kContentUnreadable;
        }
        if (argc < 3) {
            EnterProgramFolder();
        }
        const char *folder = argc == 3 ? argv[2] : Tolva::PathBuilder::Instance()->Prefix(Tolva::PathKind_Resource).CStr();
        return Tolva::CheckContent(folder, Snapmaw::kContentNames, stdout);
    }
    if (argc >= 2 && std::strcmp(argv[1], "--watch") == 0) {
        watchContent = true;
    }

    Tolva::SetReportProgram("snapmaw");
    EnterProgramFolder();
    Tolva::MakeFolder(Tolva::PathBuilder::Instance()->Prefix(Tolva::PathKind_Document).CStr());

    const char *display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == 0) {
        std::fprintf(stderr, "snapmaw: there is no display to open the game window on\n");
        return 1;
    }
    SnapmawHost::MainWindow *window = new SnapmawHost::MainWindow();
    window->ShowAndPrepare();
    SnapmawHost::ContentWatch *watch =
        watchContent ? new SnapmawHost::ContentWatch(Tolva::PathBuilder::Instance()->Prefix(Tolva::PathKind_Resource).CStr(),
                                                     Snapmaw::kContentNames)
                     : nullptr;
    Fl::add_idle(Idle, window);
    const int result = Fl::run();
    Fl::remove_idle(Idle, window);
    delete watch;
    delete window;
    return result;
}
