// What the host asks of the X display directly: buffer swaps at the
// display's refresh, and whether a window manager does fullscreen.
#pragma once

class Fl_Gl_Window;

namespace SnapmawHost {

// Asks the driver to wait for the display's refresh at each swap of the
// window's (current) context; answers whether it could be asked.
bool EnableSwapAtRefresh(Fl_Gl_Window *window);

// Whether a window manager that understands fullscreen requests runs. Without
// one the toolkit would make the window anew (and lose its GL context), so
// the host then just covers the screen with the window.
bool WindowManagerDoesFullscreen();

} // namespace SnapmawHost
