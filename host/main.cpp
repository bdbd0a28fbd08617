// The snapmaw program. The desktop window that shows the game is not part of
// this build yet; the program prepares its folders, says so and ends.
#include "engine/core/GameManager.h"
#include "engine/data/FileData.h"
#include "engine/data/PathBuilder.h"
#include "game/Screens.h"

#include <unistd.h>

#include <climits>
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

} // namespace

int main()
{
    EnterProgramFolder();
    Tolva::MakeFolder(Tolva::PathBuilder::Instance()->Prefix(Tolva::PathKind_Document).CStr());

    Tolva::GameManager *manager = Tolva::GameManager::Instance();
    const unsigned screens = Snapmaw::RegisterScreens(manager);
    std::printf("Snapmaw: engine core ready (%u screens registered).\n"
                "The game window is not part of this build yet; nothing to play.\n",
                screens);
    return 0;
}
