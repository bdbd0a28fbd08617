/*
 * Turns start-up input into plain values: options from the arguments, folders from the program's
 * place and the environment, a window place from its saved line. ChooseFolders only picks paths,
 * asking about files through the function it is given, while MakeFolders and FolderProblem go to
 * the disk themselves. Failures come back as return values or texts, so nothing here prints or
 * exits. HeldKeys keeps its state from one key event to the next.
 */
#include "host/Launch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace SnapmawHost {

// Options may come in any order. Parsing stops at the first unknown one, and the flags set before
// it stay set beside the error.
LaunchOptions ParseCommandLine(int argc, const char *const *argv)
{
    LaunchOptions options;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options.help = true;
        } else if (std::strcmp(arg, "--version") == 0) {
            options.version = true;
        } else if (std::strcmp(arg, "--play") == 0) {
            options.play = true;
        } else if (std::strcmp(arg, "--fullscreen") == 0) {
            options.fullscreen = true;
        } else if (std::strcmp(arg, "--mute") == 0) {
            options.mute = true;
        } else if (std::strcmp(arg, "--watch") == 0) {
            options.watch = true;
        } else if (std::strcmp(arg, "--check") == 0) {
            options.check = true;
            // An optional folder follows.
            if (i + 1 < argc && argv[i + 1][0] != '-') {
                // Stepping i past the folder keeps the loop from reading it as an unknown option:
                // "--check res --mute" checks "res" and still mutes.
                options.checkFolder = argv[++i];
            }
        } else {
            options.error = std::string("unknown option '") + arg + "'";
            break;
        }
    }
    return options;
}

const char *UsageText()
{
    return "Usage: snapmaw [OPTION]...\n"
           "Snapmaw, a party game around a grumpy crocodile: press its teeth, one bites.\n"
           "\n"
           "  --play        open the player's window (the default when installed);\n"
           "                run from the build folder, the default is the phone\n"
           "                simulator with its size and aspect bar\n"
           "  --fullscreen  start in fullscreen (F11 toggles it)\n"
           "  --mute        no sound and no music for this run\n"
           "  --check [RES_FOLDER]\n"
           "                check the content (by default the game's own) and list\n"
           "                every problem as file:line; exits with 0 when there is\n"
           "                no error, 1 when there is one, 2 when it cannot be read\n"
           "  --watch       reload layouts, particle files, textures and sounds\n"
           "                as they are saved\n"
           "  --help        show this text and exit\n"
           "  --version     show the version and exit\n"
           "\n"
           "Keys: Esc goes back (in a game: press it twice), F11 toggles fullscreen.\n"
           "Settings and the window's place are kept in $XDG_DATA_HOME/snapmaw\n"
           "(~/.local/share/snapmaw) when installed, in docs/ beside the program\n"
           "when run from the build folder. The game keeps no score: what is won\n"
           "or lost is left to the players.\n";
}

namespace {

// An empty path becomes "/", the root, not the current folder.
std::string WithSlash(std::string path)
{
    if (path.empty() || path.back() != '/') {
        path.push_back('/');
    }
    return path;
}

} // namespace

Folders ChooseFolders(const std::string &programFolder, const char *xdgDataHome, const char *home,
                      ExistsFunction exists)
{
    Folders folders;
    const std::string program = WithSlash(programFolder);
    const std::string share = program + "../share/snapmaw/";
    // Content beside the program wins even when the share folder has some too. For "/usr/bin/" the
    // second place tried is "/usr/bin/../share/snapmaw/res/res.xml".
    if (!exists(program + "res/res.xml") && exists(share + "res/res.xml")) {
        folders.installed = true;
        folders.content = share;
        std::string data;
        if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
            data = xdgDataHome;
        } else if (home != nullptr && home[0] != 0) {
            // A home of "/home/u" leads to "/home/u/.local/share/snapmaw/" once the ending is
            // added below.
            data = WithSlash(home) + ".local/share";
        } else {
            data = "/tmp";
        }
        folders.documents = WithSlash(data) + "snapmaw/";
        return folders;
    }
    folders.content = program;
    folders.documents = program + "docs/";
    return folders;
}

// Works through the path one slash at a time, parents first, because mkdir makes a single level:
// "/a/b" tries "/a", then "/a/b". On failure errno is left for FolderProblem to read.
bool MakeFolders(const std::string &path)
{
    std::string partial;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) {
            slash = path.size();
        }
        partial = path.substr(0, slash);
        // The empty piece before a leading slash is skipped. EEXIST is the normal case for parents
        // that are already there.
        if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
        start = slash + 1;
    }
    struct stat info;
    // EEXIST is also what mkdir answers for a plain file, so the end result is checked to be a
    // folder.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string FolderProblem(const std::string &path)
{
    if (MakeFolders(path)) {
        return access(path.c_str(), W_OK) == 0 ? std::string() : std::string(std::strerror(errno));
    }
    // Kept at once, since the stat below may overwrite errno.
    const int error = errno;
    std::string bare = path; // "file/" would not name the file
    // Stops at one character, so that "/" itself survives.
    while (bare.size() > 1 && bare.back() == '/') {
        bare.pop_back();
    }
    struct stat info;
    // Asked before looking at the saved error, because a file at the path itself can leave ENOTDIR
    // just as one in a parent's place does.
    if (stat(bare.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        return "it is a file, not a folder";
    }
    if (error == ENOTDIR || error == EEXIST) {
        return "a file stands where one of its parent folders should be";
    }
    return std::strerror(error);
}

// Works on the text alone: ".." steps and symbolic links stay as they are. With `current`
// "/home/u/game" and `startFolder` "/home/u", "./res/a.xml" becomes "game/res/a.xml".
std::string ShownPath(const std::string &path, const std::string &current, const std::string &startFolder)
{
    std::string full = path;
    if (path.empty() || path[0] != '/') {
        full = current + (current.empty() || current.back() == '/' ? "" : "/") + path;
    }
    // Without "./" steps, which nobody types.
    for (size_t at = full.find("/./"); at != std::string::npos; at = full.find("/./")) {
        // Takes out "/." and leaves the second slash. Searching again from the front catches runs
        // such as "/././".
        full.erase(at, 2);
    }
    std::string start = startFolder;
    if (start.empty() || start.back() != '/') {
        // The closing slash makes the comparison end at a folder's name, so "/home/u2/x" does not
        // count as inside "/home/u".
        start += '/';
    }
    // A path equal to the start folder would be cut to an empty text, so it is shown in full.
    if (full.compare(0, start.size(), start) == 0 && full.size() > start.size()) {
        return full.substr(start.size());
    }
    return full;
}

bool HeldKeys::Press(int key)
{
    for (int i = 0; i < m_count; ++i) {
        if (m_keys[i] == key) {
            return false;
        }
    }
    if (m_count < static_cast<int>(sizeof m_keys / sizeof m_keys[0])) {
        m_keys[m_count++] = key;
    }
    return true;
}

void HeldKeys::Release(int key)
{
    for (int i = 0; i < m_count; ++i) {
        if (m_keys[i] == key) {
            // The last key fills the gap, so order is not kept: releasing A from A, B, C leaves C,
            // B. A loop that releases while walking should run from the highest index down, as
            // MainWindow::Frame does.
            m_keys[i] = m_keys[--m_count];
            return;
        }
    }
}

// `place` is written only after all four numbers pass, so a caller's value survives a failure.
// Text after the fourth number is ignored.
bool ParseWindowPlace(const char *text, WindowPlace &place)
{
    if (text == nullptr) {
        return false;
    }
    long values[4];
    const char *p = text;
    for (long &value : values) {
        char *end = nullptr;
        // strtol sets errno on overflow but never clears it, so an older error would otherwise be
        // taken for this number's.
        errno = 0;
        value = std::strtol(p, &end, 10);
        // No digits were found, as at the fourth number of "10 20 640".
        if (end == p || errno != 0) {
            return false;
        }
        p = end;
    }
    // The limits are checked on the long values, so the casts to int below cannot lose anything.
    const bool sizeOk = values[2] >= 64 && values[2] <= 16384 && values[3] >= 64 && values[3] <= 16384;
    const bool placeOk = values[0] >= -32768 && values[0] <= 32768 && values[1] >= -32768 && values[1] <= 32768;
    if (!sizeOk || !placeOk) {
        return false;
    }
    place = {static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
             static_cast<int>(values[3])};
    return true;
}

std::string FormatWindowPlace(const WindowPlace &place)
{
    // Four ints of up to 11 characters, three spaces, the newline and the final zero need 49 bytes
    // at most.
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d %d\n", place.x, place.y, place.width, place.height);
    return text;
}

} // namespace SnapmawHost
