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
// Makes the folder as MakeFolders does; answers why it cannot hold the
// player's files (a file where it or a parent should be, or the system's
// reason), or an empty text when it is there and writable.
std::string FolderProblem(const std::string &path);

// `path` (absolute, or relative to `current`) as the user would type it in
// the folder `startFolder` (absolute) where the program was started: relative
// to it when it lies inside, absolute otherwise.
std::string ShownPath(const std::string &path, const std::string &current, const std::string &startFolder);

// Keys that act on a press (Esc, F11): a key held down repeats its presses
// without releases, and only the first one acts until the key is released.
class HeldKeys {
public:
    // Whether this press acts: false while the key is still held.
    bool Press(int key);
    void Release(int key);
    // Forgets every key (the window lost the keyboard, so releases may be missed).
    void ReleaseAll() { m_count = 0; }
    // The keys held, for asking whether they still are.
    int Count() const { return m_count; }
    int At(int i) const { return m_keys[i]; }

private:
    int m_keys[8] = {};
    int m_count = 0;
};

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
