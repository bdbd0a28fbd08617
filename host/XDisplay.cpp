/*
 * Answers two questions about the X display through FLTK's open connection, and says no while
 * there is none. Swap control tries three GLX extensions in turn, each needing both its advertised
 * name and its entry point. The window manager is detected from a root window property alone.
 */
#include "host/XDisplay.h"

#include <FL/Fl_Gl_Window.H>
#include <FL/x.H>
#include <GL/glx.h>
#include <X11/Xatom.h>

#include <cstring>

namespace SnapmawHost {

namespace {

bool HasExtension(const char *list, const char *name)
{
    if (list == nullptr) {
        return false;
    }
    const size_t length = std::strlen(name);
    // Only a whole space-separated word counts: in "GLX_EXT_swap_control_tear" the name
    // "GLX_EXT_swap_control" is followed by '_', so the search goes on.
    for (const char *p = std::strstr(list, name); p != nullptr; p = std::strstr(p + 1, name)) {
        const bool starts = p == list || p[-1] == ' ';
        const bool ends = p[length] == 0 || p[length] == ' ';
        if (starts && ends) {
            return true;
        }
    }
    return false;
}

template <typename Function>
Function Lookup(const char *name)
{
    return reinterpret_cast<Function>(glXGetProcAddressARB(reinterpret_cast<const GLubyte *>(name)));
}

} // namespace

bool EnableSwapAtRefresh(Fl_Gl_Window *window)
{
    if (fl_display == nullptr || window == nullptr || !window->shown()) {
        return false;
    }
    const char *extensions = glXQueryExtensionsString(fl_display, fl_screen);
    // The advertised list is asked first, because glXGetProcAddressARB may return a pointer even
    // for a function the driver does not support.
    if (HasExtension(extensions, "GLX_EXT_swap_control")) {
        using SwapIntervalEXT = void (*)(Display *, GLXDrawable, int);
        if (SwapIntervalEXT swapInterval = Lookup<SwapIntervalEXT>("glXSwapIntervalEXT")) {
            // This variant names its drawable and returns nothing, so true means only that the
            // request was made. The two below act on the current context and return 0 on success.
            swapInterval(fl_display, fl_xid(window), 1);
            return true;
        }
    }
    if (HasExtension(extensions, "GLX_MESA_swap_control")) {
        using SwapIntervalMESA = int (*)(unsigned);
        if (SwapIntervalMESA swapInterval = Lookup<SwapIntervalMESA>("glXSwapIntervalMESA")) {
            return swapInterval(1) == 0;
        }
    }
    if (HasExtension(extensions, "GLX_SGI_swap_control")) {
        using SwapIntervalSGI = int (*)(int);
        if (SwapIntervalSGI swapInterval = Lookup<SwapIntervalSGI>("glXSwapIntervalSGI")) {
            return swapInterval(1) == 0;
        }
    }
    return false;
}

bool WindowManagerDoesFullscreen()
{
    // A window manager that follows the freedesktop.org hints announces
    // itself on the root window.
    if (fl_display == nullptr) {
        return false;
    }
    // With True the atom is looked up but not created; None means no client has ever named it, so
    // the property cannot exist.
    const Atom check = XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) {
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &after, &data);
    // A missing property also gives Success, but with type None, so the type and count must be
    // checked as well.
    const bool found = status == Success && type == XA_WINDOW && count == 1;
    if (data != nullptr) {
        XFree(data);
    }
    return found;
}

} // namespace SnapmawHost
