// How the program was asked to start: its command line, and the folders it
// reads content from and keeps the player's files in. Plain logic, no window
// system, so that it can be tested on its own.
#pragma once

#include <string>

namespace SnapmawHost {

struct LaunchOptions {
    bool help = false;
    bool version = false;
    bool play = false;       // the player's window, even when run from the build folder
    bool fullscreen = false; // start in fullscreen
    bool mute = false;       // no sound and no music for this run; the settings stay
    bool check = false;      // check the content and exit, with no window or device
    std::string checkFolder; // the content folder to check; empty for the game's own
    bool watch = false;      // reload content files as they are saved
    std::string error;       // set for an option that is not known
};

LaunchOptions ParseCommandLine(int argc, const char *const *argv);
// The text of --help (ends with a newline).
const char *UsageText();

struct Folders {
    std::string content;   // holds res/, ends with '/'
    std::string documents; // settings, high scores and the window's place, ends with '/'
    bool installed = false;
};

using ExistsFunction = bool (*)(const std::string &path);

// Run from the build folder (res/res.xml beside the program), content and
// documents lie beside the program. Installed (<prefix>/bin/snapmaw with
// <prefix>/share/snapmaw/res/res.xml), content is read from the share folder
// and documents live in $XDG_DATA_HOME/snapmaw, or ~/.local/share/snapmaw when
// XDG_DATA_HOME is unset, empty or not an absolute path. When neither layout
// is found the program's folder is used as from the build folder.
// `programFolder` ends with '/'; `xdgDataHome` and `home` may be null.
Folders ChooseFolders(const std::string &programFolder, const char *xdgDataHome, const char *home,
                      ExistsFunction exists);

// Creates the folder and its missing parents (mode 0755); true when it exists
// as a folder afterwards.
bool MakeFolders(const std::string &path);

// The place and size of the player's window, kept between runs as one line
// "x y width height" in a small text file.
struct WindowPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Reads the line; false for text that is not four numbers with a usable size
// (width and height from 64 to 16384, positions within +-32768).
bool ParseWindowPlace(const char *text, WindowPlace &place);
std::string FormatWindowPlace(const WindowPlace &place);

} // namespace SnapmawHost
