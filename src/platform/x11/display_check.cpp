#include "platform/x11/display_check.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace vekta {

bool DisplayCheck::prepare(std::string& why) {
    // The clock places its own windows and moves the pointer, which Wayland
    // forbids: under Wayland it runs through XWayland.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!platform && wayland && *wayland) ||
        (platform && std::string(platform).rfind("wayland", 0) == 0))
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::string(platform).rfind("xcb", 0) != 0)
        return true; // another platform plugin was asked for; Qt checks it

    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        why = "no X display: DISPLAY is not set";
        return false;
    }
    Display* connection = XOpenDisplay(display);
    if (!connection) {
        why = std::string("cannot open X display ") + display;
        return false;
    }
    // Without a window manager the program still runs; say so once.
    const Atom check = XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", True);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool managed =
        check != 0 &&
        XGetWindowProperty(connection, DefaultRootWindow(connection), check, 0, 1, False,
                           AnyPropertyType, &type, &format, &items, &after, &data) == Success &&
        items > 0;
    if (data)
        XFree(data);
    if (!managed)
        std::fprintf(stderr,
                     "vekta-dezez: no window manager found; the windows place themselves\n");
    connection_ = connection;
    return true;
}

void DisplayCheck::close() {
    if (connection_)
        XCloseDisplay(connection_);
    connection_ = nullptr;
}

} // namespace vekta
